// Where things are in the café's folder convention, in a Steam library
// folder and in the client's own folder. Names are matched without regard
// to case, so "steamApps" and "steamapps" name the same folder. One
// constant per name: paths are built by joining them.
#pragma once

// The store folder at the root of a drive, and the client inside one.
constexpr char16_t kStoreFolderName[] = u"mystream";
constexpr char16_t kSteamRootName[] = u"Steam平台";

// Inside a library folder (the Steam root or a game folder): steamapps
// holds the manifests, steamapps\common the game directories.
constexpr char16_t kSteamAppsName[] = u"steamapps";
constexpr char16_t kCommonName[] = u"common";
constexpr char16_t kManifestPattern[] = u"*.acf";

// Inside the Steam root: the client's list of library folders lives in
// config, and a copy of it in steamapps.
constexpr char16_t kConfigName[] = u"config";
constexpr char16_t kLibraryFileName[] = u"libraryfolders.vdf";

// The one path the client is always reached through: a directory link to
// the Steam root, named in the library file and in the client's command.
constexpr char16_t kFixedSteamPath[] = u"C:\\Fendragate\\8007";
