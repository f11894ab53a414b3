// Where things are in the café's folder convention and in a Steam
// library folder. Names are matched without regard to case, so
// "steamApps" and "steamapps" name the same folder.
#pragma once

// The store folder at the root of a drive, and the client inside one.
constexpr char16_t kStoreFolderName[] = u"mystream";
constexpr char16_t kSteamRootName[] = u"Steam平台";

// Inside a library folder (the Steam root or a game folder).
constexpr char16_t kSteamAppsName[] = u"steamapps";
constexpr char16_t kCommonName[] = u"common";
constexpr char16_t kSteamAppsSearchName[] = u"steamApps";
constexpr char16_t kSteamAppsFolder[] = u"\\steamapps";
constexpr char16_t kSteamAppsPrefix[] = u"\\steamapps\\";
constexpr char16_t kCommonFolder[] = u"\\steamapps\\common";
constexpr char16_t kCommonPrefix[] = u"\\steamapps\\common\\";
constexpr char16_t kManifestPattern[] = u"*.acf";
constexpr char16_t kEverythingPattern[] = u"*.*";

// Inside the Steam root.
constexpr char16_t kConfigName[] = u"config";
constexpr char16_t kLibraryFileName[] = u"libraryfolders.vdf";
constexpr char16_t kLibraryFileSuffix[] = u"\\config\\libraryfolders.vdf";
constexpr char16_t kLibraryFileCopySuffix[] =
    u"\\steamapps\\libraryfolders.vdf";
