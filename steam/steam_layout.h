// Where things are in the café's folder convention, in a Steam library
// folder and in the client's own folder. Names are matched without regard
// to case, so "steamApps" and "steamapps" name the same folder. One
// constant per name: paths are built by joining them.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/path_buffer.h"

// The store folder at the root of a drive, and the client inside one.
constexpr char16_t kStoreFolderName[] = u"mystream";
constexpr char16_t kSteamRootName[] = u"Steam平台";

// Inside a library folder (the Steam root or a game folder): steamapps
// holds the manifests, steamapps\common the game directories.
constexpr char16_t kSteamAppsName[] = u"steamapps";
constexpr char16_t kCommonName[] = u"common";
constexpr char16_t kManifestPattern[] = u"*.acf";
// A manifest is a few kilobytes; a larger file is none the run copies.
constexpr uint64_t kMaxManifestSize = 1024 * 1024;

// Inside the Steam root: the client's list of library folders lives in
// config, and a copy of it in steamapps.
constexpr char16_t kConfigName[] = u"config";
constexpr char16_t kLibraryFileName[] = u"libraryfolders.vdf";

// The one path the client is always reached through: a directory link to
// the Steam root, named in the library file and in the client's command.
constexpr char16_t kFixedSteamPath[] = u"C:\\Fendragate\\8007";

// Next to the executable: the run's log and its settings.
constexpr char16_t kLogFileName[] = u"Quorvel.log";
constexpr char16_t kSettingsFileName[] = u"steam_config.ini";

// Command lines of the two programs the run starts: the registry patch
// in the Steam root's gamepatch folder, imported by the system's
// registry tool, and the client through the fixed path.
constexpr char16_t kRegistryToolName[] = u"reg.exe";
constexpr char16_t kRegistryImportCommand[] =
    u"reg.exe import %s\\gamepatch\\reg.cfg";
constexpr char16_t kClientCommand[] = u"%s\\steam.exe -noverifyfiles";

// What a run writes whole or not at all (the library file, its copy, a
// manifest copy, the fixed path's link) is first made under a name of
// its own, "~Quorvel-<n>.tmp" with n from 1 to 9999 counting up in a run,
// inside the folder where it ends up, and then moved to its final name.
// No game, manifest or client file is so named, and the 8.3 name such a
// name gets, ~QUORV~1.TMP, matches no manifest pattern either.
constexpr char16_t kTemporaryNamePrefix[] = u"~Quorvel-";
constexpr char16_t kTemporaryNameSuffix[] = u".tmp";
constexpr int kFirstTemporaryNumber = 1;
constexpr int kLastTemporaryNumber = 9999;

// True when `name` is one the run gives what it is making, spelled as
// the run spells it: a leftover of a run cut short is its own to remove.
bool IsRunTemporaryName(std::u16string_view name);

// The temporary name with number `number`; false outside 1 to 9999.
bool FormTemporaryName(int number, PathBuffer* out);
