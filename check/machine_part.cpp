#include "check/machine_part.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/settings.h"
#include "base/text_compare.h"
#include "check/check_text.h"
#include "check/entry_look.h"
#include "check/folder_rights.h"
#include "guard/own_file.h"
#include "steam/drive_roots.h"
#include "steam/steam_layout.h"
#include "steam/steam_root.h"

namespace {

constexpr char16_t kLockFolders[] =
    u"以管理员身份运行 deploy\\install.cmd（它锁好每个硬盘的 mystream、"
    u"C:\\Fendragate 和程序所在的文件夹），或按说明里文件夹权限一节的 icacls "
    u"命令手工设置（手册“文件夹权限：别让顾客插手”）";
constexpr char16_t kMakeRealFolder[] =
    u"在 Steam 根目录里建一个真实的文件夹（不要用链接或目录联接；手册 G1）";
constexpr char16_t kRemoveFixedPath[] =
    u"以管理员身份删除链接本身：rmdir C:\\Fendragate\\8007（不会动目标里的"
    u"文件；手册 C1），下次运行会重新建立指向当前 Steam 根目录的链接；也可以"
    u"手工建：mklink /D C:\\Fendragate\\8007 ";

void Line(CheckState* state, std::u16string_view text) {
  state->report.AddLine(Part::kMachine, text);
}

std::u16string Joined(std::u16string_view folder, std::u16string_view name) {
  PathBuffer path;
  return JoinPath(folder, {name}, &path) ? std::u16string(path.view())
                                         : std::u16string();
}

// One of the Steam root's folders the run deletes or writes in, held as
// the run's own or not.
void ReportRootFolder(CheckState* state, std::u16string_view relative, bool own,
                      std::u16string_view consequence) {
  std::u16string path = Joined(state->run.steam_root.view(), relative);
  if (own) {
    Line(state, u"  " + std::u16string(relative) + u"：真实文件夹");
    return;
  }
  std::u16string found = DescribeEntry(LookAt(path));
  Line(state, u"  " + std::u16string(relative) + u"：" + found);
  state->report.AddProblem(Severity::kGamesMissing,
                           path + u" " + found + u"，不是真实的文件夹：" +
                               std::u16string(consequence),
                           kMakeRealFolder);
}

// A file the run writes anew in a folder it holds as its own: whether
// what stands there is the run's to replace.
void ReportRewrittenFile(CheckState* state, const guard::HeldFolder& folder,
                         std::u16string_view relative, std::u16string_view name,
                         Severity severity, std::u16string_view consequence) {
  if (!folder.held())
    return;
  guard::ScopedHold file;
  if (!file.HoldChild(folder.inside(), name, true,
                      platform::HoldFor::kKeeping)) {
    Line(state, u"  " + std::u16string(relative) + u"：不存在，下次运行新建。");
    return;
  }
  if (guard::IsOwnFileFacts(file.facts(), folder.leads_to(), name)) {
    Line(state, u"  " + std::u16string(relative) + u"：文件，下次运行重写。");
    return;
  }
  std::u16string why = WhyNoPlainFile(
      file.facts(),
      platform::kAttributeReadOnly | platform::kAttributeHidden |
          platform::kAttributeSystem,
      UINT64_MAX);
  std::u16string path = Joined(folder.path().view(), name);
  Line(state, u"  " + std::u16string(relative) + u"：" + why +
                  u"，下次运行不重写它。");
  state->report.AddProblem(
      severity, path + u" " + why + u"：" + std::u16string(consequence),
      u"attrib " + path + u" 显示 R、H、S 的，用 attrib -r -h -s " + path +
          u" 去掉；是链接、硬链接或文件夹的，看清是什么后删掉它，下次运行"
          u"重新写（手册 G7）");
}

// A client file of the Steam root; false when it is missing.
bool ReportRootFile(CheckState* state, std::u16string_view relative) {
  std::u16string path = Joined(state->run.steam_root.view(), relative);
  EntryLook look = LookAt(path);
  Line(state, u"  " + std::u16string(relative) + u"：" + DescribeEntry(look));
  return IsUsableFile(look);
}

}  // namespace

void FindTheSteamRoot(CheckState* state) {
  RunContext& run = state->run;
  state->steam_root_found = FindSteamRoot(&run);
  if (!state->steam_root_found)
    return;
  // A folder that is not held is reported as not the run's own.
  if (run.steamapps.HoldOwn(run.steam_root_folder, kSteamAppsName,
                            platform::HoldFor::kKeeping))
    (void)run.common.HoldOwn(run.steamapps, kCommonName,
                             platform::HoldFor::kKeeping);
  (void)run.config.HoldOwn(run.steam_root_folder, kConfigName,
                           platform::HoldFor::kKeeping);
}

namespace {

// The Steam root and the folders and files of it the run relies on; true
// when it holds the client.
bool ReportSteamRoot(CheckState* state) {
  const RunContext& run = state->run;
  Line(state, u"Steam 根目录：" + std::u16string(run.steam_root.view()) +
                  u"（" + DescribeEntry(LookAt(run.steam_root.view())) +
                  u"），按盘符顺序第一个有 mystream\\Steam平台 的盘。");
  ReportRootFolder(state, kSteamAppsName, run.steamapps.own(),
                   u"清单文件不复制、链接不建，每个要映射的游戏都记"
                   u"“影射目录失败”。");
  ReportRootFolder(state, u"steamapps\\common", run.common.own(),
                   u"不清理，链接不建，每个要映射的游戏都记“影射目录失败”。");
  ReportRootFolder(state, kConfigName, run.config.own(),
                   u"库文件不写：列表中的游戏不会出现在客户端里，没有提示。");
  if (run.config.own())
    ReportRewrittenFile(
        state, run.config, u"config\\libraryfolders.vdf", kLibraryFileName,
        Severity::kGamesMissing,
        u"库配置文件不重写，它的副本也不写，旧文件原样保留，日志里"
        u"没有提示，退出码不变：客户端用旧的库配置文件，列表中的游戏"
        u"可能不全。");
  if (run.steamapps.own())
    ReportRewrittenFile(state, run.steamapps, u"steamapps\\libraryfolders.vdf",
                        kLibraryFileName, Severity::kGamesMissing,
                        u"库配置文件的副本不重写，旧文件原样保留，日志里没有"
                        u"提示，退出码不变。");
  bool client = ReportRootFile(state, u"steam.exe");
  if (!ReportRootFile(state, u"gamepatch\\reg.cfg"))
    state->report.AddProblem(
        Severity::kMinor,
        Joined(run.steam_root.view(), u"gamepatch\\reg.cfg") +
            u" 不存在：启动客户端前导入不了注册表补丁（没有提示）。",
        u"把客户端的 gamepatch\\reg.cfg 放回 Steam 根目录");
  return client;
}

std::u16string_view KindName(std::u16string_view drive_root) {
  PathBuffer root;
  // A drive root from the system's list fits.
  (void)root.Assign(drive_root);
  switch (platform::QueryDriveKind(root.c_str())) {
    case platform::DriveKind::kRemovable:
      return u"可移动的盘";
    case platform::DriveKind::kFixed:
      return u"硬盘";
    case platform::DriveKind::kRemote:
      return u"网络驱动器";
    case platform::DriveKind::kCdRom:
      return u"光驱";
    case platform::DriveKind::kRamDisk:
      return u"内存盘";
    case platform::DriveKind::kNoRoot:
    case platform::DriveKind::kUnknown:
      break;
  }
  return u"类型不明";
}

bool IsStoreDrive(std::u16string_view drive_root,
                  const std::vector<std::u16string_view>& store_drives) {
  for (std::u16string_view store_drive : store_drives) {
    if (store_drive == drive_root)
      return true;
  }
  return false;
}

// What one drive holds of the convention, and whether it is the one
// discovery took; collects the places of further Steam roots. A guest's
// medium is passed over as the run passes it over.
void ReportDrive(CheckState* state, std::u16string_view drive_root,
                 bool store_drive, std::vector<std::u16string>* other_roots) {
  PathBuffer store;
  if (!FormStoreFolder(drive_root, &store))
    return;
  std::u16string line = u"  " + std::u16string(drive_root) + u"（" +
                        std::u16string(KindName(drive_root)) + u"）";
  if (!store_drive) {
    Line(state, line +
                    u"：跳过，不看它的 mystream：可移动的盘和光驱上的东西"
                    u"都是顾客带来的，一概不用，不写日志。");
    return;
  }
  EntryLook look = LookAt(store.view());
  line += u"  mystream：" + DescribeEntry(look);
  if (IsUsableFolder(look)) {
    std::u16string root = Joined(store.view(), kSteamRootName);
    EntryLook candidate = LookAt(root);
    bool found_here = state->steam_root_found &&
                      EqualsIgnoreCase(root, state->run.steam_root.view());
    if (candidate.kind == EntryKind::kNothing)
      line += u"；里面没有 Steam平台。";
    else if (found_here)
      line += u"；Steam平台：" + DescribeEntry(candidate) +
              u"，就是 Steam 根目录。";
    else
      line += u"；Steam平台：" + DescribeEntry(candidate) +
              u"，但 Steam 根目录已在前面的盘找到：这个不用，它被当作普通游戏"
              u"文件夹。";
    if (candidate.kind != EntryKind::kNothing && !found_here)
      other_roots->push_back(root);
  } else {
    line += u"。";
  }
  Line(state, line);
}

// A Steam root without the client: a stray one that won by its letter
// when another drive holds the client, else a client that is gone.
void ReportRootWithoutClient(CheckState* state,
                             const std::vector<std::u16string>& other_roots) {
  std::u16string root(state->run.steam_root.view());
  std::u16string clients;
  for (const std::u16string& other : other_roots) {
    if (IsUsableFile(LookAt(Joined(other, u"steam.exe"))))
      clients += (clients.empty() ? u"" : u"、") + other;
  }
  if (clients.empty()) {
    state->report.AddProblem(
        Severity::kClientWillNotStart,
        u"Steam 根目录 " + root + u" 里没有 steam.exe：客户端启动不了。",
        u"把 Steam 客户端放回 " + root +
            u"；它若在别的文件夹，就把那个文件夹改名为 mystream\\Steam平台"
            u"（手册 C4）");
    return;
  }
  std::u16string what = u"Steam 根目录 " + root +
                        u" 里没有 steam.exe：它可能是多余的一个，因为排在"
                        u"前面的盘上而抢先了。真正的客户端可能是 " +
                        clients + u"。";
  state->report.AddProblem(
      Severity::kClientWillNotStart, what,
      u"先看清 " + root +
          u" 里是什么、是谁建的；不是客户端就把它删掉或移出 mystream，**不要**"
          u"移走真正的 Steam平台；再锁好各个盘的 mystream（手册 S1）");
}

}  // namespace

namespace {

// Who may create in or change `folder`; `missing` names the folder not
// there yet that whoever may create in `folder` could make first.
void ReportRights(CheckState* state, std::u16string_view folder,
                  std::u16string_view missing,
                  std::u16string_view why_it_matters) {
  PathBuffer path;
  if (!path.Assign(folder))
    return;
  bool create_only = !missing.empty();
  RightsFinding finding = FindOrdinaryWriters(
      path.c_str(), create_only ? kCreateFolderRights : kChangeRights);
  std::u16string line = u"  " + std::u16string(folder) + u"：";
  if (create_only)
    line = u"  " + std::u16string(missing) + u" 不存在，" +
           std::u16string(folder) + u" 的权限：";
  if (!finding.readable) {
    Line(state, line + u"读不了它的权限（" + ErrorText(finding.error) + u"）");
    return;
  }
  if (finding.grants.empty()) {
    Line(state, line + u"普通用户的组不能" +
                    (create_only ? u"在这里新建文件夹。" : u"创建或修改。"));
    return;
  }
  std::u16string grants;
  for (const std::u16string& grant : finding.grants)
    grants += (grants.empty() ? u"" : u"；") + grant;
  Line(state, line + grants);
  state->report.AddProblem(Severity::kOthersMayChange,
                           std::u16string(folder) + u" 的权限允许普通用户" +
                               (create_only ? u"新建文件夹" : u"创建或修改") +
                               u"（" + grants + u"）：" +
                               std::u16string(why_it_matters),
                           kLockFolders);
}

void ReportDriveRights(CheckState* state, std::u16string_view drive_root) {
  PathBuffer store;
  if (!FormStoreFolder(drive_root, &store))
    return;
  EntryLook look = LookAt(store.view());
  if (look.kind != EntryKind::kNothing) {
    ReportRights(state, store.view(), u"",
                 u"别人可以在里面放一个 Steam平台 或游戏文件夹，它的 reg.cfg "
                 u"以 Quorvel 的权限导入，steam.exe 以 Quorvel 的权限启动。");
    return;
  }
  if (IsUsableFolder(LookAt(drive_root)))
    ReportRights(state, drive_root, store.view(),
                 u"别人可以抢先建出 mystream\\Steam平台：按盘符排在前面时它就"
                 u"成了 Steam 根目录。每个盘上都建一个空的、锁好的 mystream。");
}

void ReportAllRights(CheckState* state,
                     const std::vector<std::u16string_view>& store_drives) {
  Line(state, u"谁能创建或修改 Quorvel 信任的文件夹（按它们的安全描述符）：");
  for (std::u16string_view drive_root : store_drives)
    ReportDriveRights(state, drive_root);
  std::u16string parent(kFixedSteamPath);
  parent.resize(parent.rfind(u'\\'));
  bool parent_there = LookAt(parent).kind != EntryKind::kNothing;
  ReportRights(state, parent_there ? parent : std::u16string(u"C:\\"),
               parent_there ? std::u16string() : parent,
               u"别人可以在 C:\\Fendragate 里放一个 8007：客户端就从那里以 "
               u"Quorvel 的权限启动。");
  ReportRights(state, state->run.executable_folder.path().view(), u"",
               u"别人可以替换 Quorvel.exe 本身，或改它的设置文件。");
}

}  // namespace

namespace {

constexpr char16_t kFixedPathLabel[] = u"固定路径 C:\\Fendragate\\8007：";

// Nothing at the fixed path yet: the next run makes it, if it can.
void ReportMissingFixedPath(CheckState* state) {
  std::u16string parent(kFixedSteamPath);
  parent.resize(parent.rfind(u'\\'));
  EntryLook folder = LookAt(parent);
  Line(state, std::u16string(kFixedPathLabel) +
                  u"不存在；下次运行会建一个指向 Steam 根目录的目录符号链接。" +
                  u"C:\\Fendragate：" + DescribeEntry(folder) + u"。");
  bool parent_unusable =
      folder.kind != EntryKind::kNothing && !IsUsableFolder(folder);
  if (!parent_unusable && !state->links_fail)
    return;
  std::u16string why = parent_unusable
                           ? u"C:\\Fendragate 是" + DescribeEntry(folder)
                           : u"这台机器上建不了链接（见“平台”一节）";
  state->report.AddProblem(
      Severity::kClientWillNotStart,
      u"固定路径 C:\\Fendragate\\8007 不存在，下次运行也建不成（" + why +
          u"）：日志最后一行是“影射Steam目录失败!”，退出码 1，客户端不启动。",
      parent_unusable
          ? u"看清 C:\\Fendragate 是什么，把它移走，再运行一次 Quorvel（手册 "
            u"B3）"
          : u"给运行账户“创建符号链接”这项用户权限，或由管理员手工建好这个"
            u"链接：mklink /D C:\\Fendragate\\8007 " +
                std::u16string(state->run.steam_root.view()) + u"（手册 B3）");
}

constexpr char16_t kEmptyFixedFolder[] =
    u"dir C:\\Fendragate\\8007 看里面有什么；空的就 rmdir "
    u"C:\\Fendragate\\8007，不空就先把东西移走；再运行一次 Quorvel"
    u"（手册 C3）";

// Where an existing fixed path leads, and whether the client is there; a
// Steam root without it is told of once, with the root.
void ReportExistingFixedPath(CheckState* state, const EntryLook& fixed,
                             bool root_has_client) {
  std::u16string root(state->run.steam_root.view());
  Line(state, std::u16string(kFixedPathLabel) + DescribeEntry(fixed) + u"。");
  if (fixed.kind == EntryKind::kUnreadable) {
    state->report.AddProblem(
        Severity::kClientWillNotStart,
        u"C:\\Fendragate\\8007 打不开（" + ErrorText(fixed.error) +
            u"）：Quorvel 把它当作已有的固定路径原样不动，客户端多半也启动"
            u"不了。",
        u"以管理员身份 dir C:\\Fendragate "
        u"看看它是什么，必要时删掉它，再运行一次"
        u" Quorvel（手册 C1、C3）");
    return;
  }
  if (!fixed.leads_somewhere) {
    state->report.AddProblem(
        Severity::kClientWillNotStart,
        u"C:\\Fendragate\\8007 指向已不存在的地方：Quorvel 原样不动它，客户端"
        u"启动不了。",
        kRemoveFixedPath + root);
    return;
  }
  const PathBuffer& found = state->run.steam_root_folder.leads_to().final_path;
  bool same_root = state->steam_root_found && !found.empty() &&
                   EqualsIgnoreCase(fixed.leads_to.view(), found.view());
  bool client =
      IsUsableFile(LookAt(std::u16string(kFixedSteamPath) + u"\\steam.exe"));
  bool plain = fixed.kind == EntryKind::kFolder;
  Line(state, u"  " + std::u16string(same_root ? u"就是" : u"不是") +
                  u"这次找到的 Steam 根目录；" +
                  (client ? u"里面有 steam.exe。" : u"里面没有 steam.exe。"));
  std::u16string todo =
      plain ? std::u16string(kEmptyFixedFolder) : kRemoveFixedPath + root;
  std::u16string what = plain
                            ? u"C:\\Fendragate\\8007 是一个普通文件夹，不是链接"
                            : u"C:\\Fendragate\\8007 通向 " +
                                  std::u16string(fixed.leads_to.view());
  if (!client && (!same_root || root_has_client))
    state->report.AddProblem(Severity::kClientWillNotStart,
                             what + u"，里面没有 steam.exe：客户端启动不了。",
                             todo);
  else if (!same_root && state->steam_root_found)
    state->report.AddProblem(Severity::kGamesMissing,
                             what + u"，不是这次找到的 Steam 根目录 " + root +
                                 u"：客户端从那里启动，看不到 Quorvel "
                                 u"重建的库，映射的游戏都不出现。",
                             todo);
}

void ReportFixedPath(CheckState* state, bool root_has_client) {
  EntryLook fixed = LookAt(kFixedSteamPath);
  if (fixed.kind == EntryKind::kNothing)
    ReportMissingFixedPath(state);
  else
    ReportExistingFixedPath(state, fixed, root_has_client);
}

// The check reads the settings and the log of its own folder: it must be
// Quorvel's.
void ReportExecutableFolder(CheckState* state) {
  std::u16string folder(state->run.executable_folder.path().view());
  bool quorvel = IsUsableFile(LookAt(Joined(folder, u"Quorvel.exe")));
  Line(state,
       u"程序所在的文件夹：" + folder +
           (quorvel ? u"，Quorvel.exe 在这里。" : u"，这里没有 Quorvel.exe。"));
  ReportRewrittenFile(state, state->run.executable_folder, kLogFileName,
                      kLogFileName, Severity::kMinor,
                      u"日志写不了：每次运行都没有日志，旧文件留着。");
  if (!quorvel)
    state->report.CouldNotCheck(
        u"QuorvelCheck.exe 不在 Quorvel.exe 所在的文件夹里：设置文件和日志"
        u"要从那个文件夹读。把 QuorvelCheck.exe 复制到 Quorvel.exe 旁边再"
        u"运行。");
}

}  // namespace

void CheckMachine(CheckState* state) {
  std::vector<std::u16string> other_roots;
  std::vector<char16_t> roots;
  FetchDriveRoots(&roots);
  std::vector<std::u16string_view> drive_roots = DriveRootsOf(roots);
  std::vector<std::u16string_view> store_drives = StoreDriveRootsOf(roots);
  if (!state->steam_root_found) {
    Line(state,
         u"Steam 根目录：没有找到。所有盘上都没有 mystream\\Steam平台。");
    state->report.AddProblem(
        Severity::kClientWillNotStart,
        u"没有找到 Steam "
        u"根目录：下次运行日志写“未找到steam平台目录,程序终止!”，"
        u"退出码 1，什么都不改，客户端不启动。",
        u"检查 Steam 根目录所在的盘在启动时是否已接上（U 盘、网络驱动器、慢速"
        u"硬盘）、名字是否写对：X:\\mystream\\Steam平台（手册 B2）");
  }
  bool client = state->steam_root_found && ReportSteamRoot(state);
  Line(state, u"各个盘（按盘符顺序）：");
  for (std::u16string_view drive_root : drive_roots)
    ReportDrive(state, drive_root, IsStoreDrive(drive_root, store_drives),
                &other_roots);
  if (state->steam_root_found && !client)
    ReportRootWithoutClient(state, other_roots);
  ReportFixedPath(state, client);
  ReportAllRights(state, store_drives);
  ReportExecutableFolder(state);
}

namespace {

constexpr size_t kSettingsBytesLooked = 64 * 1024;

enum class SettingsEncoding { kUtf16Le, kUtf8WithMark, kAnsi };

SettingsEncoding EncodingOf(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE"))
    return SettingsEncoding::kUtf16Le;
  if (bytes.starts_with("\xEF\xBB\xBF"))
    return SettingsEncoding::kUtf8WithMark;
  return SettingsEncoding::kAnsi;
}

// The settings file as itself, directly in the executable's folder: its
// first bytes tell the encoding the profile reader goes by. False, with
// `what` saying why, when it is no plain file there.
bool ReadSettingsStart(CheckState* state, std::string* bytes,
                       std::u16string* what) {
  guard::ScopedHold file;
  if (!file.HoldChild(state->run.executable_folder.inside(), kSettingsFileName,
                      true, platform::HoldFor::kKeeping)) {
    *what = u"不存在";
    return false;
  }
  if (file.facts().attributes &
      (platform::kAttributeDirectory | platform::kAttributeReparsePoint)) {
    *what = DescribeEntry(LookAt(state->run.settings_path.view()));
    return false;
  }
  if (!platform::ReadHeldFile(file.get(), kSettingsBytesLooked, bytes)) {
    *what = u"读不了（" + ErrorText(platform::LastFailureCode()) + u"）";
    return false;
  }
  return true;
}

// The IDs the list names: its runs of decimal digits, each of which the
// run counts as listed.
std::vector<std::u16string> ListedIds(std::u16string_view list) {
  std::vector<std::u16string> ids;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = at;
    while (end < list.size() && list[end] >= u'0' && list[end] <= u'9')
      ++end;
    if (end > at)
      ids.emplace_back(list.substr(at, end - at));
    at = end == at ? at + 1 : end;
  }
  return ids;
}

// The value the default settings text gives the game-ID list.
std::u16string DefaultList() {
  std::u16string_view text(kDefaultSettingsText);
  return std::u16string(text.substr(text.find(u'=') + 1));
}

void ReportEncoding(CheckState* state, SettingsEncoding encoding) {
  if (encoding == SettingsEncoding::kUtf16Le) {
    Line(state, u"  编码：UTF-16 LE（带 BOM）。");
    return;
  }
  std::u16string what =
      encoding == SettingsEncoding::kUtf8WithMark
          ? u"UTF-8（带 BOM）：Wine 下能读到，Windows 上未实测"
          : u"没有 UTF-16 LE 的 BOM：按系统的 ANSI 代码页读，另存为 UTF-8 的"
            u"文件中文节名对不上，列表就是空的";
  Line(state, u"  编码：" + what + u"。");
  state->report.AddProblem(
      Severity::kMinor,
      u"设置文件 " + std::u16string(state->run.settings_path.view()) +
          u" 的编码是 " + what + u"。",
      u"用记事本“另存为”，在对话框下方的“编码”里选 UTF-16 LE（较早的记事本"
      u"叫“Unicode”；手册“设置文件 steam_config.ini”）");
}

void ReportListedIds(CheckState* state, std::u16string_view list) {
  std::u16string missing;
  for (const std::u16string& id : ListedIds(list)) {
    bool had = false;
    for (const std::u16string& seen : state->game_ids)
      had = had || seen == id;
    if (!had)
      missing += (missing.empty() ? u"" : u"、") + id;
  }
  if (list.empty())
    Line(state, u"  列表为空：所有游戏都被映射。");
  else if (!missing.empty())
    Line(state, u"  列表里有、但没有哪个游戏文件夹是这个 ID 的：" + missing +
                    u"（不要紧）。");
}

}  // namespace

void ReadTheGameIdList(CheckState* state) {
  RunContext& run = state->run;
  ReadGameIdList(&run);
  if (run.settings_path.empty() ||
      LookAt(run.settings_path.view()).kind != EntryKind::kNothing)
    return;
  std::u16string list = DefaultList();
  list.copy(run.game_id_list, kGameIdListCapacity - 1);
  run.game_id_list[std::min(list.size(), kGameIdListCapacity - 1)] = 0;
}

void CheckSettings(CheckState* state) {
  std::u16string path(state->run.settings_path.view());
  std::u16string list(state->run.game_id_list);
  Line(state, u"设置文件 " + path + u"：");
  std::string bytes;
  std::u16string what;
  if (ReadSettingsStart(state, &bytes, &what))
    ReportEncoding(state, EncodingOf(bytes));
  else if (what == u"不存在")
    Line(state, u"  不存在：下次运行按默认内容建一个。");
  else
    Line(state, u"  " + what + u"：不建文件，列表为空，所有游戏都被映射。");
  Line(state, u"  列表（按 Windows 的读取方式读到的）：" + Quoted(list));
  ReportListedIds(state, list);
}
