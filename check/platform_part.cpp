#include "check/platform_part.h"

#include <string>
#include <vector>

#include "check/check_text.h"
#include "guard/delete_matching.h"
#include "guard/directory_link.h"
#include "guard/held_folder.h"
#include "guard/own_file.h"
#include "launch/launch_steam.h"
#include "library/random_id.h"
#include "platform/machine_reads.h"
#include "platform/platform.h"

namespace {

constexpr int kScratchNames = 99;
constexpr char16_t kTargetName[] = u"target";
constexpr char16_t kLinkName[] = u"link";
constexpr char16_t kProbeFileName[] = u"probe.txt";
constexpr char kProbeBytes[] = "QuorvelCheck probe\r\n";

constexpr char16_t kStartLikeQuorvel[] =
    u"用启动 Quorvel 的同一个账户、同样的方式（例如同一个计划任务，或以管理员"
    u"身份）运行本检查，它量的才是 Quorvel 的权限";
constexpr char16_t kGiveSymlinkRight[] =
    u"给运行 Quorvel 的账户“创建符号链接”这项用户权限"
    u"（SeCreateSymbolicLinkPrivilege），或用 deploy\\install.cmd 安装“使用最高"
    u"权限运行”的计划任务，再以同样的方式运行本检查（手册 B3、G1）";
constexpr char16_t kUseLocalNtfs[] =
    u"把 Steam 根目录放在本地 NTFS 硬盘上（FAT32、exFAT、网络驱动器和某些虚拟盘"
    u"不支持；手册 G1）";
constexpr char16_t kRepairWindows[] =
    u"这是 Windows 本身的问题：修复系统文件，例如以管理员身份运行 sfc /scannow";
constexpr char16_t kGiveFolderRights[] =
    u"让运行 Quorvel 的账户能修改 Steam 根目录（见说明里的文件夹权限一节），"
    u"或以管理员身份运行（手册 G1）";

void Passed(CheckState* state, std::u16string_view name,
            std::u16string_view detail) {
  state->report.AddLine(Part::kPlatform, u"[通过] " + std::u16string(name) +
                                             u"：" + std::u16string(detail));
}

void NotTried(CheckState* state, std::u16string_view name,
              std::u16string_view why) {
  state->report.AddLine(Part::kPlatform, u"[未做] " + std::u16string(name) +
                                             u"：" + std::u16string(why));
}

// A failed step: its line with the error and what it means for the café,
// and the problem it is.
void Failed(CheckState* state, std::u16string_view name, uint32_t error,
            std::u16string_view meaning, Severity severity,
            std::u16string_view todo) {
  std::u16string failure = std::u16string(name) + u"：" + ErrorText(error) +
                           u"。" + std::u16string(meaning);
  state->report.AddLine(Part::kPlatform, u"[失败] " + failure);
  state->report.AddProblem(severity, u"平台：" + failure, todo);
}

constexpr char16_t kRandomStep[] = u"系统的随机数来源（CNG 的 RNG）";

void CheckRandomSource(CheckState* state) {
  OpenRandomSource(&state->run);
  uint8_t bytes[8];
  bool drawn =
      state->run.random_source.valid() &&
      platform::DrawRandomBytes(state->run.random_source.get(), bytes);
  uint32_t error = platform::LastFailureCode();
  CloseRandomSource(&state->run);
  if (drawn) {
    Passed(state, kRandomStep, u"打开并取到了 8 个字节。");
    return;
  }
  Failed(state, kRandomStep, error,
         u"库文件里的随机编号（contentid）都会是 0；客户端照样能用。",
         Severity::kMinor, kRepairWindows);
}

constexpr char16_t kRegistryStep[] = u"系统文件夹里的 reg.exe";

void CheckRegistryTool(CheckState* state) {
  PathBuffer tool;
  guard::ScopedHold held;
  bool found = FormRegistryToolPath(&tool) &&
               held.Hold(tool.c_str(), false, platform::HoldFor::kKeeping);
  if (found && !(held.facts().attributes & platform::kAttributeDirectory)) {
    Passed(state, kRegistryStep, tool.view());
    return;
  }
  uint32_t error = found ? 5 : platform::LastFailureCode();
  Failed(
      state, kRegistryStep, error,
      u"启动客户端前导入不了 gamepatch\\reg.cfg（没有提示），客户端照样启动。",
      Severity::kMinor, kRepairWindows);
}

constexpr char16_t kRightStep[] = u"“创建符号链接”这项用户权限";

// Enabled for a moment and given back, as each link's call does.
void CheckSymlinkRight(CheckState* state) {
  platform::ScopedSymlinkRight right(platform::EnableSymlinkRight());
  uint32_t error = platform::LastFailureCode();
  bool enabled = right.valid();
  right.Reset();
  if (enabled) {
    Passed(state, kRightStep,
           u"这个进程有这项权限，并已为一次调用启用（用完恢复原状）。");
    return;
  }
  state->links_fail = true;
  Failed(state, kRightStep, error,
         u"Quorvel 建不了任何目录符号链接：每个要映射的游戏都会记"
         u"“影射目录失败”，固定路径不存在时也建不成。",
         Severity::kGamesMissing, kGiveSymlinkRight);
}

}  // namespace

void ReportLock(CheckState* state, bool taken, bool timed_out, uint32_t error) {
  constexpr char16_t kStep[] = u"全机范围的锁（Global\\Quorvel.SteamRebuild）";
  if (taken) {
    Passed(state, kStep, u"拿到了；检查期间没有别的运行在重建。");
    return;
  }
  if (timed_out) {
    state->report.AddLine(Part::kPlatform,
                          u"[失败] " + std::u16string(kStep) + u"：" +
                              ErrorText(error) +
                              u"。一分钟内没有拿到：另一次 Quorvel 运行正在"
                              u"进行，或别的程序占着它。");
    state->report.CouldNotCheck(
        u"一分钟内没有拿到全机范围的锁：等正在进行的 Quorvel 运行结束（或"
        u"注销占着锁的程序所在的会话）后，再运行一次检查。");
    return;
  }
  Failed(state, kStep, error,
         u"打不开这个锁：Quorvel 每次运行都会以退出码 1 结束，什么都不做，"
         u"客户端不启动。",
         Severity::kClientWillNotStart,
         u"重启电脑；还是这样，就是别的程序建了同名的锁，请找出并卸载它");
  state->report.CouldNotCheck(
      u"打不开全机范围的锁，检查不能在 Steam 根目录里动手，其余各项也没有看。");
}

namespace {

// The folders of the tries: the scratch folder in common, the folder the
// link leads to, and the scratch folder's name.
struct Scratch {
  guard::HeldFolder folder;
  guard::HeldFolder target;
  std::u16string name;
  bool linked = false;
};

constexpr char16_t kMakeStep[] = u"通过保持打开的 steamapps\\common 新建文件夹";
constexpr char16_t kFinalPathStep[] =
    u"句柄的最终路径（GetFinalPathNameByHandleW）";
constexpr char16_t kWriteStep[] = u"通过保持打开的文件夹新建并写入文件";
constexpr char16_t kLinkStep[] =
    u"把新建的文件夹变成目录符号链接（FSCTL_SET_REPARSE_POINT）";
constexpr char16_t kFollowStep[] = u"通过这个链接读文件";
constexpr char16_t kListStep[] = u"通过句柄列出文件夹的内容";
constexpr char16_t kRemoveLinkStep[] = u"通过句柄删除链接本身";
constexpr char16_t kRemoveStep[] =
    u"通过句柄删除文件和文件夹（检查用的文件夹）";

bool MakeScratchFolder(CheckState* state, Scratch* scratch) {
  for (int n = 1; n <= kScratchNames; ++n) {
    scratch->name = kScratchFolderPrefix + Decimal(static_cast<uint64_t>(n));
    if (scratch->folder.MakeIn(state->run.common, scratch->name)) {
      Passed(state, kMakeStep, scratch->folder.path().view());
      return true;
    }
    // A name taken already (a check cut short left it) tries the next.
    if (platform::LastFailureCode() != 183 && platform::LastFailureCode() != 80)
      break;
  }
  Failed(state, kMakeStep, platform::LastFailureCode(),
         u"Quorvel 在这里建不了链接，也建不了 C:\\Fendragate。",
         Severity::kGamesMissing, kGiveFolderRights);
  return false;
}

bool CheckFinalPath(CheckState* state, const Scratch& scratch) {
  const platform::EntryFacts& facts = scratch.folder.facts();
  if (guard::IsRealFolderFacts(facts) &&
      guard::IsNamedInside(facts, state->run.common.leads_to(),
                              scratch.name)) {
    Passed(state, kFinalPathStep,
           facts.named ? facts.final_path.view()
                       : u"这个文件系统不给最终路径，Quorvel 就按句柄的其他"
                         u"信息判断。");
    return true;
  }
  Failed(state, kFinalPathStep, 0,
         u"句柄说不出刚建的文件夹在 steamapps\\common 里：Quorvel 认不出自己的"
         u"文件夹，在 Steam 根目录里什么都不会删、不会建、不会写。",
         Severity::kGamesMissing, kUseLocalNtfs);
  return false;
}

bool WriteProbeFile(CheckState* state, Scratch* scratch) {
  PathBuffer file_path;
  platform::ScopedFile file;
  bool written =
      scratch->target.MakeIn(scratch->folder, kTargetName) &&
      JoinPath(scratch->target.path().view(), {kProbeFileName}, &file_path) &&
      (file = guard::OpenOwnFile(scratch->target, file_path, true)).valid() &&
      platform::WriteToFile(file.get(), kProbeBytes, sizeof(kProbeBytes) - 1);
  uint32_t error = platform::LastFailureCode();
  file.Reset();
  if (written) {
    Passed(state, kWriteStep, file_path.view());
    return true;
  }
  Failed(state, kWriteStep, error, u"Quorvel 写不了库文件和日志这样的文件。",
         Severity::kGamesMissing, kGiveFolderRights);
  return false;
}

void CheckLink(CheckState* state, Scratch* scratch) {
  platform::LinkResult made = guard::MakeDirectoryLink(
      scratch->folder.inside(), kLinkName, scratch->target.path().c_str());
  scratch->linked = made == platform::LinkResult::kMade;
  if (scratch->linked) {
    Passed(state, kLinkStep,
           u"链接指向 " + std::u16string(scratch->target.path().view()));
    return;
  }
  state->links_fail = true;
  bool unsupported = made == platform::LinkResult::kUnsupported;
  Failed(state, kLinkStep, platform::LastFailureCode(),
         u"Quorvel 建不了任何目录符号链接：每个要映射的游戏都会记"
         u"“影射目录失败”，固定路径不存在时也建不成。",
         Severity::kGamesMissing,
         unsupported ? std::u16string(kGiveSymlinkRight) + u"；" + kUseLocalNtfs
                     : std::u16string(kStartLikeQuorvel));
}

void CheckFollowLink(CheckState* state, const Scratch& scratch) {
  if (!scratch.linked) {
    NotTried(state, kFollowStep, u"链接没有建成。");
    return;
  }
  PathBuffer through;
  guard::ScopedHold file;
  std::string bytes;
  bool read = JoinPath(scratch.folder.path().view(),
                       {kLinkName, kProbeFileName}, &through) &&
              file.Hold(through.c_str(), false, platform::HoldFor::kKeeping) &&
              platform::ReadHeldFile(file.get(), 4096, &bytes) &&
              bytes == kProbeBytes;
  if (read) {
    Passed(state, kFollowStep, through.view());
    return;
  }
  state->links_fail = true;
  Failed(state, kFollowStep, platform::LastFailureCode(),
         u"链接建成了却走不通：客户端在映射的游戏里找不到游戏文件。",
         Severity::kGamesMissing, kUseLocalNtfs);
}

bool Lists(const std::vector<platform::DirectoryEntry>& entries,
           std::u16string_view name, uint32_t bits) {
  for (const platform::DirectoryEntry& entry : entries) {
    if (name == entry.name && (entry.attributes & bits) == bits)
      return true;
  }
  return false;
}

void CheckListing(CheckState* state, const Scratch& scratch) {
  std::vector<platform::DirectoryEntry> entries;
  bool listed = platform::ListHeld(scratch.folder.handle(), &entries);
  uint32_t error = platform::LastFailureCode();
  bool complete = listed &&
                  Lists(entries, kTargetName, platform::kAttributeDirectory) &&
                  (!scratch.linked ||
                   Lists(entries, kLinkName, platform::kAttributeReparsePoint));
  if (complete) {
    Passed(state, kListStep,
           scratch.linked ? u"列出了文件夹，也列出了链接（带重新分析点属性）。"
                          : u"列出了文件夹。");
    return;
  }
  Failed(state, kListStep, listed ? 0 : error,
         u"清理 Steam 根目录时看不全 steamapps\\common 里有什么：上次的链接删"
         u"不掉，之后同名的链接建不成。",
         Severity::kGamesMissing, kUseLocalNtfs);
}

}  // namespace

namespace {

void CheckRemoveLink(CheckState* state, Scratch* scratch) {
  if (!scratch->linked) {
    NotTried(state, kRemoveLinkStep, u"链接没有建成。");
    return;
  }
  bool removed = platform::RemoveChild(scratch->folder.handle(), kLinkName);
  uint32_t error = platform::LastFailureCode();
  std::vector<platform::DirectoryEntry> left;
  std::vector<platform::DirectoryEntry> kept;
  bool gone = removed && platform::ListHeld(scratch->folder.handle(), &left) &&
              !Lists(left, kLinkName, 0);
  bool target_whole = platform::ListHeld(scratch->target.handle(), &kept) &&
                      Lists(kept, kProbeFileName, 0);
  scratch->linked = !gone;
  if (gone && target_whole) {
    Passed(state, kRemoveLinkStep, u"链接没了，它指向的文件夹里的文件还在。");
    return;
  }
  Failed(state, kRemoveLinkStep, removed ? 0 : error,
         target_whole ? u"上次运行建的链接删不掉：之后同名的链接建不成"
                        u"（“影射目录失败”）。"
                      : u"删除链接时动了它指向的文件：游戏文件有危险。",
         Severity::kGamesMissing, kUseLocalNtfs);
}

// Everything the tries made goes, through the run's own delete walk: the
// folder the link led to with its file, then the scratch folder, whatever
// step failed before.
void RemoveScratch(CheckState* state, Scratch* scratch) {
  scratch->target.Release();
  bool removed = guard::DeleteEntry(scratch->folder, kTargetName,
                                       platform::kAttributeDirectory);
  PathBuffer path = scratch->folder.path();
  scratch->folder.Release();
  removed = guard::DeleteEntry(state->run.common, scratch->name,
                                  platform::kAttributeDirectory) &&
            removed;
  uint32_t error = platform::LastFailureCode();
  guard::ScopedHold left;
  if (removed && !left.HoldChild(state->run.common.inside(), scratch->name,
                                 true, platform::HoldFor::kKeeping)) {
    Passed(state, kRemoveStep, u"检查用的文件夹已删除，什么都没留下。");
    return;
  }
  Failed(state, kRemoveStep, error,
         u"检查用的文件夹 " + std::u16string(path.view()) +
             u" 没能删掉：Quorvel 清理 steamapps\\common 时同样删不掉东西；"
             u"下次运行会再试着删它。",
         Severity::kGamesMissing, kGiveFolderRights);
}

void TryInScratchFolder(CheckState* state) {
  Scratch scratch;
  if (!MakeScratchFolder(state, &scratch))
    return;
  if (CheckFinalPath(state, scratch) && WriteProbeFile(state, &scratch)) {
    CheckLink(state, &scratch);
    CheckFollowLink(state, scratch);
    CheckListing(state, scratch);
    CheckRemoveLink(state, &scratch);
  }
  RemoveScratch(state, &scratch);
}

}  // namespace

void CheckPlatform(CheckState* state) {
  CheckRandomSource(state);
  CheckRegistryTool(state);
  CheckSymlinkRight(state);
  if (!state->steam_root_found) {
    NotTried(state, u"在 Steam 根目录里建文件夹、链接，列出、删除",
             u"没有找到 Steam 根目录（见“机器”一节）。");
    return;
  }
  if (!state->run.common.own()) {
    NotTried(state, u"在 Steam 根目录里建文件夹、链接，列出、删除",
             u"Steam 根目录的 steamapps\\common 不是真实的文件夹（见“机器”"
             u"一节）。");
    return;
  }
  TryInScratchFolder(state);
}
