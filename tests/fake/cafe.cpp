#include "tests/fake/cafe.h"

#include <cstdint>
#include <optional>

#include "steam/steam_layout.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fake {

// Splits at the last backslash, so `path` must contain one. For "D:\mystream" the parent is cut to
// "D:", which gets its backslash back to name the drive's root.
OwnFolder::OwnFolder(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  std::u16string parent_path(path.substr(0, slash));
  if (parent_path.size() == 2)
    parent_path += u'\\';
  parent.HoldFound(parent_path);
  folder.HoldOwn(parent, path.substr(slash + 1), platform::HoldFor::kKeeping);
}

void TakeSteamRoot(RunContext* ctx, std::u16string_view root) {
  ctx->steam_root.Assign(root);
  ctx->steam_root_folder.HoldFound(root);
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

void ResetCafeWithPaths(RunContext* ctx) {
  // Holds on the machine that goes must not outlive it.
  for (platform::HeldFolder* held :
       {&ctx->executable_folder, &ctx->steam_root_folder,
        &ctx->steamapps, &ctx->common, &ctx->config})
    held->Release();
  // Nor what a run learned of it.
  ctx->links_unsupported = false;
  ResetCafe();
  ctx->executable_folder.HoldFound(u"C:\\Cafe");
  ctx->log_path.Assign(kLogPath);
  ctx->settings_path.Assign(kSettingsPath);
}

void ResetCafeWithSteamRoot(RunContext* ctx) {
  ResetCafeWithPaths(ctx);
  AddDrive(u'D');
  AddDrive(u'E');
  TakeSteamRoot(ctx, AddSteamRoot(u"D:"));
  // The new café's steamapps, common and config, empty, held as the
  // reset leaves them held.
  ctx->steamapps.HoldOwn(ctx->steam_root_folder, kSteamAppsName,
                         platform::HoldFor::kKeeping);
  ctx->common.HoldOwn(ctx->steamapps, kCommonName, platform::HoldFor::kKeeping);
  ctx->config.HoldOwn(ctx->steam_root_folder, kConfigName,
                      platform::HoldFor::kKeeping);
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
  // An empty `manifest` leaves steamapps without one; otherwise the folder's name goes into the
  // text, so games in different folders have different manifests.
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
  // A log shorter than two bytes compares unequal too, so the substr below stays in range.
  if (!bytes || bytes->compare(0, 2, "\xFF\xFE") != 0)
    return lines;
  std::u16string text = FromUtf16Le(bytes->substr(2));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    // Moves past the LF, or to the end of the text when the last line has none: "a\r\nb" gives
    // "a\r\n" and "b".
    end = end == std::u16string::npos ? text.size() : end + 1;
    std::u16string line = text.substr(start, end - start);
    // Only the eight clock units are replaced; a line without a clock stays as it is and shows up
    // in a comparison.
    if (StartsWithClock(Utf8(line.substr(0, 9))))
      line.replace(0, 8, u"TT:TT:TT");
    lines.push_back(line);
    start = end;
  }
  return lines;
}

// Tells a log holding just its mark from a missing one, which LogLines reports alike as no lines.
bool LogIsEmpty() {
  std::optional<std::string> bytes = ReadFile(kLogPath);
  return bytes && *bytes == "\xFF\xFE";
}

}  // namespace fake
