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
  GameFolderPlan plan = PlanGameFolder(*ctx, drive_root, name);
  switch (plan.action) {
    case GameFolderAction::kPathTooLong:
    case GameFolderAction::kBesideSteamRoot:
      return;
    case GameFolderAction::kNotSteamGame:
      LogLine(ctx, kLogNotSteamGame, {plan.game_folder.view()});
      return;
    case GameFolderAction::kMapped:
      if (!MapGame(ctx, plan.game_folder.view(), plan.manifest))
        LogLine(ctx, kLogNotSteamGame, {plan.game_folder.view()});
      return;
    case GameFolderAction::kListed:
      AppendLibraryEntry(ctx, ctx->next_entry_number, plan.game_folder.view(),
                         name);
      ++ctx->next_entry_number;
      LogLine(ctx, kLogListedGame, {plan.id, plan.game_folder.view()});
      return;
  }
}

}  // namespace

GameFolderPlan PlanGameFolder(const RunContext& ctx,
                              std::u16string_view drive_root,
                              std::u16string_view name) {
  // The manifest search's pattern must fit too.
  GameFolderPlan plan;
  PathBuffer steamapps;
  PathBuffer pattern;
  if (!FormGameFolderPath(drive_root, name, &plan.game_folder) ||
      !JoinPath(plan.game_folder.view(), {kSteamAppsName}, &steamapps) ||
      !JoinPath(steamapps.view(), {kManifestPattern}, &pattern))
    return plan;
  // Passes over the Steam root and, on its drive, every folder whose name
  // begins with the Steam root's own name.
  plan.action = GameFolderAction::kBesideSteamRoot;
  if (StartsWithIgnoreCase(plan.game_folder.view(), ctx.steam_root.view()))
    return plan;
  plan.action = GameFolderAction::kNotSteamGame;
  if (!FindFirstManifest(steamapps, &plan.manifest))
    return plan;
  plan.id = ReadGameId(plan.manifest);
  plan.action = IsListedGameId(ctx.game_id_list, plan.id)
                    ? GameFolderAction::kListed
                    : GameFolderAction::kMapped;
  return plan;
}

bool ForEachGameFolder(std::u16string_view drive_root,
                       const std::function<void(std::u16string_view)>& visit) {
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
      visit(entry.name);
  }
  return true;
}

bool ScanGameFolders(RunContext* ctx) {
  ctx->next_entry_number = 1;
  FetchDriveRoots(&ctx->drive_roots);
  for (std::u16string_view drive_root : StoreDriveRootsOf(ctx->drive_roots)) {
    bool listed = ForEachGameFolder(drive_root, [&](std::u16string_view name) {
      VisitGameFolder(ctx, drive_root, name);
    });
    if (!listed)
      return false;
  }
  return true;
}
