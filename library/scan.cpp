#include "library/scan.h"

#include <string>

#include "context/run_log.h"
#include "library/game_id.h"
#include "library/library_file.h"
#include "base/text_compare.h"
#include "library/mapping.h"
#include "platform/directory_listing.h"
#include "steam/drive_roots.h"
#include "steam/steam_layout.h"
#include "steam/steam_root.h"

namespace {

// Drive root + "mystream\" + name: the folder of a game, or the Steam
// root itself.
bool FormGameFolderPath(std::u16string_view drive_root,
                        std::u16string_view name, PathBuffer* out) {
  return FormStoreFolder(drive_root, out) && out->Join(name);
}

// Name of the first entry whose own name matches the manifest pattern;
// false when there is none or the folder cannot be searched. Further
// manifests are ignored.
bool FindFirstManifest(const PathBuffer& steamapps, std::u16string* name) {
  platform::DirectoryListing listing(steamapps.view(), kManifestPattern);
  platform::DirectoryEntry entry;
  if (!listing.Next(&entry))
    return false;
  *name = entry.name;
  return true;
}

void VisitGameFolder(RunContext* ctx, std::u16string_view drive_root,
                     std::u16string_view name) {
  // The manifest search's pattern must fit too.
  PathBuffer game_folder;
  PathBuffer steamapps;
  PathBuffer pattern;
  if (!FormGameFolderPath(drive_root, name, &game_folder) ||
      !JoinPath(game_folder.view(), {kSteamAppsName}, &steamapps) ||
      !JoinPath(steamapps.view(), {kManifestPattern}, &pattern))
    return;
  // Passes over the Steam root and, on its drive, every folder whose name
  // begins with the Steam root's own name.
  if (StartsWithIgnoreCase(game_folder.view(), ctx->steam_root.view()))
    return;
  std::u16string manifest;
  if (!FindFirstManifest(steamapps, &manifest)) {
    LogLine(ctx, kLogNotSteamGame, {game_folder.view()});
    return;
  }
  std::u16string id = ReadGameId(manifest);
  if (!IsListedGameId(ctx->game_id_list, id)) {
    if (!MapGame(ctx, game_folder.view(), manifest))
      LogLine(ctx, kLogNotSteamGame, {game_folder.view()});
    return;
  }
  AppendLibraryEntry(ctx, ctx->next_entry_number, game_folder.view(), name);
  ++ctx->next_entry_number;
  LogLine(ctx, kLogListedGame, {id, game_folder.view()});
}

// False when the store folder exists and cannot be listed.
bool ScanStoreFolder(RunContext* ctx, std::u16string_view drive_root) {
  PathBuffer store;
  if (!FormStoreFolder(drive_root, &store) ||
      !platform::PathExists(store.c_str()))
    return true;
  platform::DirectoryListing listing(store.view(), platform::kEverythingPattern);
  if (!listing.opened())
    return false;
  platform::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    if (platform::IsSubfolderEntry(entry))
      VisitGameFolder(ctx, drive_root, entry.name);
  }
  return true;
}

}  // namespace

bool ScanGameFolders(RunContext* ctx) {
  ctx->next_entry_number = 1;
  FetchDriveRoots(&ctx->drive_roots);
  for (std::u16string_view drive_root : StoreDriveRootsOf(ctx->drive_roots)) {
    if (!ScanStoreFolder(ctx, drive_root))
      return false;
  }
  return true;
}
