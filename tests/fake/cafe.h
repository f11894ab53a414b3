// Building blocks for café machines in the in-memory tests, and readers
// for what a run leaves behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "context/run_context.h"
#include "tests/fake/fake_machine.h"

namespace fake {

// Where the tests put the executable and its two files.
constexpr char16_t kExecutablePath[] = u"C:\\Cafe\\Quorvel.exe";
constexpr char16_t kLogPath[] = u"C:\\Cafe\\Quorvel.log";
constexpr char16_t kSettingsPath[] = u"C:\\Cafe\\steam_config.ini";
// The system's registry tool.
constexpr char16_t kRegistryToolPath[] = u"C:\\Windows\\system32\\reg.exe";

// `path` held as one of the run's own folders, the way the reset holds
// steamapps and common, from its parent held as found.
struct OwnFolder {
  explicit OwnFolder(std::u16string_view path);
  guard::HeldFolder parent;
  guard::HeldFolder folder;
};

// Discovery (FindSteamRoot) run on the café; true when it found and
// holds the Steam root `root`.
[[nodiscard]] bool TakeSteamRoot(RunContext* ctx, std::u16string_view root);

// A fresh machine with drive C: holding C:\Cafe and the executable, and
// the system's registry tool.
void ResetCafe();

// A fresh café with the empty drives named in `letters` ("DE") besides C:.
void ResetCafeWithDrives(std::u16string_view letters);

// A fresh café and `ctx` as the paths phase (FormRunPaths) leaves it,
// after the release phase (ReleaseRun) let go of the café before: C:\Cafe
// held, the log and the settings next to the executable. False when the
// phase did not leave it so.
[[nodiscard]] bool ResetCafeWithPaths(RunContext* ctx);

// A fresh café with drives D: and E:, the Steam root on D:, and `ctx` as
// the paths phase, discovery (FindSteamRoot) and the reset
// (ResetSteamRoot) leave it, steamapps, common and config held. False
// when they did not.
[[nodiscard]] bool ResetCafeWithSteamRoot(RunContext* ctx);

// `drive` + "\mystream\Steam平台" with steamapps\common, config, gamepatch
// and steam.exe; returns the Steam root's path.
std::u16string AddSteamRoot(std::u16string_view drive);

// A game folder `drive`\mystream\`folder` with the manifest
// steamapps\`manifest` and, unless `game_directory` is empty, the game
// directory steamapps\common\`game_directory` with one file in it.
// Returns the game folder's path.
std::u16string AddGame(std::u16string_view drive, std::u16string_view folder,
                       std::u16string_view manifest,
                       std::u16string_view game_directory);

// Writes steam_config.ini next to the executable as UTF-16LE with BOM.
void WriteSettings(std::u16string_view text);

// The run log decoded: BOM checked and dropped, lines split after each
// LF with their ends kept, the time at the start of each line checked as
// HH:MM:SS and replaced by "TT:TT:TT". Empty when the log is missing or
// has no BOM.
std::vector<std::u16string> LogLines();

// True when the run log exists and holds only the UTF-16LE BOM.
bool LogIsEmpty();

}  // namespace fake
