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

bool FindSteamRoot(RunContext* ctx) {
  std::vector<char16_t> roots;
  FetchDriveRoots(&roots);
  for (std::u16string_view drive_root : DriveRootsOf(roots)) {
    if (DriveHasSteamRoot(drive_root, &ctx->steam_root))
      return true;
  }
  return false;
}
