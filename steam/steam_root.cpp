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

// From here on the Steam root is what the run works in: it is held as
// found, through the handle of the store folder held as found, so that
// it cannot be moved away or replaced before the run has opened what it
// works in there. One that cannot be held leaves the run nothing to
// change inside it. The store folder's hold ends here: Windows renames
// or removes no folder while anything inside it is open, so the Steam
// root held inside keeps a real store folder where it was found, and one
// that is a link may go or lead elsewhere without leading the run
// anywhere, as nothing is opened through it again.
static void HoldSteamRoot(RunContext* ctx) {
  PathBuffer path = ctx->steam_root;
  path.RemoveLastComponent();
  guard::HeldFolder store;
  // A Steam root not held is one nothing is done in (see held()).
  if (store.HoldFound(path.view()))
    (void)ctx->steam_root_folder.HoldFoundIn(store, kSteamRootName);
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
