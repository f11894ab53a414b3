#include "tests/fake/cafe.h"

#include <cstdint>
#include <optional>

#include "app/run.h"
#include "library/reset.h"
#include "steam/steam_layout.h"
#include "steam/steam_root.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fake {

OwnFolder::OwnFolder(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  std::u16string parent_path(path.substr(0, slash));
  if (parent_path.size() == 2)
    parent_path += u'\\';
  // What is not held shows in folder.own(), which the tests look at.
  (void)parent.HoldFound(parent_path);
  (void)folder.HoldOwn(parent, path.substr(slash + 1),
                       platform::HoldFor::kKeeping);
}

bool TakeSteamRoot(RunContext* ctx, std::u16string_view root) {
  return FindSteamRoot(ctx) && ctx->steam_root.view() == root &&
         ctx->steam_root_folder.held();
}

void ResetCafe() {
  Reset();
  AddDrive(u'C');
  AddDirectory(u"C:\\Cafe");
  AddFile(kExecutablePath, "MZ");
  SetExecutablePath(kExecutablePath);
  AddFile(kRegistryToolPath, "MZ");
}

void ResetCafeWithDrives(std::u16string_view letters) {
  ResetCafe();
  for (char16_t letter : letters)
    AddDrive(letter);
}

bool ResetCafeWithPaths(RunContext* ctx) {
  // What the run holds on the machine that goes must not outlive it, nor
  // what it learned of it, or the names it gave.
  ReleaseRun(ctx);
  ctx->links_unsupported = false;
  ResetCafe();
  return FormRunPaths(ctx) && ctx->executable_folder.held() &&
         ctx->log_path.view() == kLogPath &&
         ctx->settings_path.view() == kSettingsPath;
}

bool ResetCafeWithSteamRoot(RunContext* ctx) {
  bool paths = ResetCafeWithPaths(ctx);
  AddDrive(u'D');
  AddDrive(u'E');
  std::u16string root = AddSteamRoot(u"D:");
  if (!paths || !TakeSteamRoot(ctx, root))
    return false;
  // The new café's steamapps, common and config, empty, held by the
  // reset.
  ResetSteamRoot(ctx);
  return ctx->steamapps.own() && ctx->common.own() && ctx->config.own();
}

std::u16string AddSteamRoot(std::u16string_view drive) {
  std::u16string root = std::u16string(drive) + u"\\mystream\\Steam平台";
  AddDirectory(root + u"\\steamapps\\common");
  AddDirectory(root + u"\\config");
  AddFile(root + u"\\gamepatch\\reg.cfg", "REGEDIT4\r\n");
  AddFile(root + u"\\steam.exe", "MZ");
  return root;
}

std::u16string AddGame(std::u16string_view drive, std::u16string_view folder,
                       std::u16string_view manifest,
                       std::u16string_view game_directory) {
  std::u16string game = std::u16string(drive) + u"\\mystream\\" +
                        std::u16string(folder);
  AddDirectory(game + u"\\steamapps");
  if (!manifest.empty())
    AddFile(game + u"\\steamapps\\" + std::u16string(manifest),
            "\"AppState\" " + Utf8(folder));
  if (!game_directory.empty())
    AddFile(game + u"\\steamapps\\common\\" + std::u16string(game_directory) +
                u"\\game.exe",
            "game " + Utf8(game_directory));
  return game;
}

void WriteSettings(std::u16string_view text) {
  AddFile(kSettingsPath, "\xFF\xFE" + Utf16Le(text));
}

std::vector<std::u16string> LogLines() {
  std::vector<std::u16string> lines;
  std::optional<std::string> bytes = ReadFile(kLogPath);
  if (!bytes || bytes->compare(0, 2, "\xFF\xFE") != 0)
    return lines;
  std::u16string text = FromUtf16Le(bytes->substr(2));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    end = end == std::u16string::npos ? text.size() : end + 1;
    std::u16string line = text.substr(start, end - start);
    if (StartsWithClock(Utf8(line.substr(0, 9))))
      line.replace(0, 8, u"TT:TT:TT");
    lines.push_back(line);
    start = end;
  }
  return lines;
}

bool LogIsEmpty() {
  std::optional<std::string> bytes = ReadFile(kLogPath);
  return bytes && *bytes == "\xFF\xFE";
}

}  // namespace fake
