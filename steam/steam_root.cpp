#include "steam/steam_root.h"

#include "steam/drive_roots.h"
#include "steam/steam_layout.h"

bool FormStoreFolder(std::u16string_view drive_root, PathBuffer* out) {
  return out->Assign(drive_root) && out->Append(kStoreFolderName);
}

// Existence is all that counts; a drive without media fails it silently.
static bool DriveHasSteamRoot(std::u16string_view drive_root, PathBuffer* root) {
  PathBuffer store;
  if (!FormStoreFolder(drive_root, &store) ||
      !platform::PathExists(store.c_str()))
    return false;
  PathBuffer candidate = store;
  if (!candidate.Join(kSteamRootName) ||
      !platform::PathExists(candidate.c_str()))
    return false;
  *root = candidate;
  return true;
}

// From here on the store folder and the Steam root are what the run
// works in: they are held as found, so that neither can be moved away or
// replaced before the run is done, the Steam root through the store
// folder's handle. One that cannot be held leaves the run nothing to
// change inside it.
static void HoldSteamRoot(RunContext* ctx) {
  PathBuffer store = ctx->steam_root;
  store.RemoveLastComponent();
  if (ctx->store_folder.HoldFound(store.view()))
    ctx->steam_root_folder.HoldFoundIn(ctx->store_folder, kSteamRootName);
}

bool FindSteamRoot(RunContext* ctx) {
  std::vector<char16_t> roots;
  FetchDriveRoots(&roots);
  for (std::u16string_view drive_root : StoreDriveRootsOf(roots)) {
    if (DriveHasSteamRoot(drive_root, &ctx->steam_root)) {
      HoldSteamRoot(ctx);
      return true;
    }
  }
  return false;
}
