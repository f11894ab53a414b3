#include "library/reset.h"

#include "platform/delete_matching.h"
#include "platform/directory_listing.h"
#include "steam/steam_layout.h"

void ResetSteamRoot(RunContext* ctx) {
  // A steamapps or common that is a link leads into someone else's
  // folder: nothing is deleted there, and as it is not held as the run's
  // own, later phases write nothing into it either.
  if (!ctx->steamapps.HoldOwn(ctx->steam_root_folder, kSteamAppsName,
                              platform::HoldFor::kKeeping))
    return;
  if (ctx->common.HoldOwn(ctx->steamapps, kCommonName,
                          platform::HoldFor::kKeeping))
    platform::DeleteMatching(ctx->common, platform::kEverythingPattern);
  platform::DeleteMatching(ctx->steamapps, kManifestPattern);
}
