#include "check/games_part.h"

#include <map>
#include <string>
#include <vector>

#include "base/text_compare.h"
#include "check/check_text.h"
#include "check/manifest_look.h"
#include "library/mapping.h"
#include "library/scan.h"
#include "steam/drive_roots.h"
#include "steam/steam_layout.h"

namespace {

constexpr char16_t kKeepOne[] =
    u"只留一份：删掉或移走其中一个游戏文件夹（手册 G2）";
constexpr char16_t kRenameGameDirectory[] =
    u"用记事本打开清单文件，看 \"installdir\" 一行，把游戏目录改成同样的名字"
    u"（手册 G3）";

// What the scan has met so far, keyed by names folded as the file system
// folds them.
struct Seen {
  std::map<std::u16string, std::u16string> link_names;
  std::map<std::u16string, std::u16string> manifest_names;
  std::map<std::u16string, std::vector<std::u16string>> folders_of_id;
  int32_t next_entry_number = 1;
};

std::u16string Folded(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded)
    c = FoldCase(c);
  return folded;
}

void Line(CheckState* state, std::u16string_view text) {
  state->report.AddLine(Part::kGames, text);
}

void GameProblem(CheckState* state, std::u16string_view game_folder,
                 std::u16string_view what, std::u16string_view todo) {
  state->report.AddProblem(
      Severity::kGamesMissing,
      std::u16string(game_folder) + u"：" + std::u16string(what), todo);
}

// A listed game becomes a library folder of its own: the client looks
// for its installdir in the game folder's own steamapps\common.
void CheckListedGame(CheckState* state, const GameFolderPlan& plan,
                     Seen* seen) {
  std::u16string folder(plan.game_folder.view());
  Line(state, u"  " + folder + u"：列表中的游戏（游戏 ID " + plan.id +
                  u"），作为第 " +
                  Decimal(static_cast<uint64_t>(seen->next_entry_number++)) +
                  u" 个库文件夹写进库文件，不映射。");
  if (!state->run.config.own())
    Line(state,
         u"    库文件写不了（见“机器”一节的 config）：客户端里不会有它。");
  ManifestLook manifest = LookAtManifest(folder, plan.manifest);
  const std::u16string* install_dir = InstallDirOf(manifest);
  if (manifest.state != ManifestState::kRead || install_dir == nullptr) {
    Line(state, u"    看不了清单文件里的 installdir：" +
                    (manifest.why.empty() ? u"没有这一项" : manifest.why) +
                    u"。");
    return;
  }
  std::u16string found;
  if (FindGameDirectory(folder, &found, *install_dir))
    return;
  GameProblem(state, folder,
              u"清单文件的 installdir 是 " + Quoted(*install_dir) +
                  u"，steamapps\\common 里却没有这个游戏目录：客户端里这个"
                  u"游戏显示“未安装”。",
              kRenameGameDirectory);
}

// Two mappings that want one link name, or one manifest name: the second
// link fails, the second copy is not made.
void CheckNames(CheckState* state, const GameFolderPlan& plan,
                const MappingPlan& mapping, Seen* seen) {
  std::u16string folder(plan.game_folder.view());
  auto link = seen->link_names.emplace(Folded(mapping.game_directory), folder);
  if (!link.second)
    GameProblem(state, folder,
                u"游戏目录 " + Quoted(mapping.game_directory) + u" 与 " +
                    link.first->second +
                    u" 的同名：后一个的链接建不成（记“影射目录失败”，读起来像"
                    u"权限问题，其实是链接位置已被前一个占用），客户端里缺它的"
                    u"游戏文件。",
                u"同一个游戏就只留一份；不同的游戏就把其中一个的 ID 写进设置"
                u"文件的 游戏ID，让它作为独立的库文件夹，不用链接（手册 G2）");
  auto copy = seen->manifest_names.emplace(Folded(plan.manifest), folder);
  if (!copy.second)
    Line(state, u"    清单文件 " + plan.manifest + u" 与 " +
                    copy.first->second +
                    u" 的同名：只复制第一个（没有提示）。");
}

void CheckInstallDir(CheckState* state, const GameFolderPlan& plan,
                     const MappingPlan& mapping, const ManifestLook& manifest) {
  std::u16string folder(plan.game_folder.view());
  const std::u16string* install_dir = InstallDirOf(manifest);
  if (manifest.state == ManifestState::kUnreadable || install_dir == nullptr) {
    GameProblem(
        state, folder,
        (manifest.why.empty() ? u"清单文件里没有 installdir" : manifest.why) +
            u"：客户端可能读不懂它，这个游戏不出现或显示“未安装”。",
        u"从原来的游戏文件夹复制一份完好的清单文件过来（手册 G3）");
    return;
  }
  if (EqualsIgnoreCase(*install_dir, mapping.game_directory))
    return;
  GameProblem(state, folder,
              u"清单文件的 installdir 是 " + Quoted(*install_dir) +
                  u"，游戏目录却叫 " + Quoted(mapping.game_directory) +
                  u"：映射记录正常、链接也建成了，但客户端里这个游戏显示"
                  u"“未安装”（链接用的是游戏目录的名字，客户端找的是 "
                  u"installdir 的名字）。",
              kRenameGameDirectory);
}

void CheckMappedGame(CheckState* state, const GameFolderPlan& plan,
                     Seen* seen) {
  std::u16string folder(plan.game_folder.view());
  MappingPlan mapping;
  if (!PlanMapping(state->run.steam_root, folder, plan.manifest, &mapping)) {
    Line(state, u"  " + folder + u"：要映射，但什么都不做，也不写日志：");
    Line(state,
         u"    steamapps\\common 不存在、是空的、只有文件，或路径太长。");
    GameProblem(state, folder,
                u"有清单文件 " + plan.manifest +
                    u"，却没有可映射的游戏目录：客户端里这个游戏显示“未安装”。",
                u"把游戏文件放进这个游戏文件夹的 steamapps\\common\\<游戏目录>"
                u"（手册 G3）");
    return;
  }
  ManifestLook manifest = LookAtManifest(folder, plan.manifest);
  if (manifest.state == ManifestState::kRefused) {
    Line(state, u"  " + folder +
                    u"：跳过，日志写“非Steam平台游戏,不作处理!”：" +
                    manifest.why + u"，不复制，也不建链接。");
    GameProblem(state, folder,
                manifest.why + u"：下次运行不映射它，客户端里没有这个游戏。",
                u"清单文件要是普通文件（不是链接、不是文件夹）、不超过 1 MiB："
                u"从原来的游戏文件夹复制一份真的清单文件过来（手册 G4）");
    return;
  }
  Line(state, u"  " + folder + u"：映射。清单文件 " + plan.manifest +
                  u"（游戏 ID " + (plan.id.empty() ? u"无" : plan.id) +
                  u"）复制到 Steam 根目录的 steamapps；游戏目录 " +
                  Quoted(mapping.game_directory) + u" 用目录符号链接接到 " +
                  std::u16string(mapping.paths.link_path.view()) + u"。");
  if (state->links_fail)
    Line(state,
         u"    这台机器上建不了链接（见“平台”一节）：会记“影射目录失败”。");
  CheckNames(state, plan, mapping, seen);
  CheckInstallDir(state, plan, mapping, manifest);
}

// A folder the scan passes over: silently, or with its log line.
void ReportPassedOver(CheckState* state, const GameFolderPlan& plan,
                      std::u16string_view drive_root,
                      std::u16string_view name) {
  std::u16string folder(plan.game_folder.view());
  if (plan.action == GameFolderAction::kPathTooLong) {
    Line(state, u"  " + std::u16string(drive_root) + u"mystream\\" +
                    std::u16string(name) +
                    u"：跳过，不写日志：名字太长，路径放不下。");
  } else if (plan.action == GameFolderAction::kBesideSteamRoot) {
    if (!EqualsIgnoreCase(folder, state->run.steam_root.view()))
      Line(state, u"  " + folder +
                      u"：跳过，不写日志：与 Steam 根目录同盘、名字以 "
                      u"Steam平台 开头（可以用这种名字存放备份）。");
  } else {
    Line(state, u"  " + folder +
                    u"：跳过，日志写“非Steam平台游戏,不作处理!”：它的 "
                    u"steamapps 里没有清单文件 (.acf)，或没有 steamapps。");
    GameProblem(state, folder,
                u"不是 Steam 游戏文件夹（没有清单文件），客户端里没有它。",
                u"是游戏的，放一份真正的清单文件；不是游戏的可以移出 "
                u"mystream，但名字是 Steam平台 的不要移（手册 G4、S1）");
  }
}

// A folder named as the client is, on a drive other than the Steam
// root's: to the scan it is a game folder like any other.
void CheckClientLikeName(CheckState* state, const GameFolderPlan& plan,
                         std::u16string_view name) {
  if (!StartsWithIgnoreCase(name, kSteamRootName) ||
      plan.action == GameFolderAction::kBesideSteamRoot ||
      plan.action == GameFolderAction::kPathTooLong)
    return;
  GameProblem(
      state, plan.game_folder.view(),
      u"名字以 Steam平台 开头，却不在 Steam 根目录所在的盘上：它被当作"
      u"一个游戏文件夹，它的第一个清单文件和 steamapps\\common 里的第一个"
      u"游戏目录被配成一对，而它们往往是两个不同的游戏。",
      u"Steam 的备份放在 mystream 以外，或放在 Steam 根目录所在的盘上、"
      u"名字以 Steam平台 开头；它若是真正的客户端，见手册 S1");
}

void CheckGameFolder(CheckState* state, std::u16string_view drive_root,
                     std::u16string_view name, Seen* seen) {
  GameFolderPlan plan = PlanGameFolder(state->run, drive_root, name);
  if (!plan.id.empty()) {
    state->game_ids.push_back(plan.id);
    seen->folders_of_id[plan.id].push_back(
        std::u16string(plan.game_folder.view()));
  }
  if (plan.action == GameFolderAction::kListed)
    CheckListedGame(state, plan, seen);
  else if (plan.action == GameFolderAction::kMapped)
    CheckMappedGame(state, plan, seen);
  else
    ReportPassedOver(state, plan, drive_root, name);
  CheckClientLikeName(state, plan, name);
}

// One app ID in two game folders: two libraries with one game, or a
// second mapping whose copy and link the first took.
void CheckRepeatedIds(CheckState* state, const Seen& seen) {
  for (const auto& [id, folders] : seen.folders_of_id) {
    if (folders.size() < 2)
      continue;
    std::u16string places;
    for (const std::u16string& folder : folders)
      places += (places.empty() ? u"" : u"、") + folder;
    state->report.AddProblem(
        Severity::kGamesMissing,
        u"同一个游戏（游戏 ID " + id + u"）放在 " + Decimal(folders.size()) +
            u" 个地方：" + places +
            u"。要映射的，后一个记“影射目录失败”、清单文件也只复制前一个的；"
            u"在列表中的，库文件里有几个“label”相同的库文件夹，客户端里分不清"
            u"。",
        kKeepOne);
  }
}

// The store folder on `drive_root`, as the scan lists it; false when it
// cannot be listed, where the run ends.
bool CheckStoreFolder(CheckState* state, std::u16string_view drive_root,
                      Seen* seen) {
  if (ForEachGameFolder(drive_root, [&](std::u16string_view name) {
        CheckGameFolder(state, drive_root, name, seen);
      }))
    return true;
  std::u16string store = std::u16string(drive_root) + kStoreFolderName;
  Line(state, u"  " + store + u"：无法列出内容，下次运行到这里就结束。");
  state->report.AddProblem(
      Severity::kClientWillNotStart,
      store +
          u" 无法列出内容（例如它是一个文件，或运行账户无权列出它）："
          u"每次运行都在这里中途结束，退出码 1，日志看起来正常，后面的盘"
          u"不再看，客户端不启动。",
      u"执行 dir " + store +
          u" 找出它并删除或改名；硬盘上用 install.cmd 预先建好加锁的 "
          u"mystream 文件夹（手册 B5）");
  return false;
}

}  // namespace

void CheckGames(CheckState* state) {
  if (!state->steam_root_found) {
    Line(state,
         u"没有 Steam 根目录：下次运行在找 Steam 根目录时就结束，不看"
         u"任何游戏文件夹。");
    return;
  }
  Line(state,
       u"按下次运行查看的顺序（先按盘符，同一个存储文件夹里按文件系统"
       u"列出的顺序）：");
  Seen seen;
  std::vector<char16_t> roots;
  FetchDriveRoots(&roots);
  for (std::u16string_view drive_root : StoreDriveRootsOf(roots)) {
    if (!CheckStoreFolder(state, drive_root, &seen)) {
      Line(state, u"  （后面的盘不再看。）");
      break;
    }
  }
  CheckRepeatedIds(state, seen);
}
