#include "library/reset.h"

#include "platform/delete_matching.h"
#include "platform/directory_listing.h"
#include "steam/steam_layout.h"

namespace {

// A steamapps or common that is a link leads into someone else's
// folder: nothing is deleted there, and as it is not held as the run's
// own, later phases write nothing into it either.
void ResetSteamApps(RunContext* ctx) {
  if (!ctx->steamapps.HoldOwn(ctx->steam_root_folder, kSteamAppsName,
                              platform::HoldFor::kKeeping))
    return;
  if (ctx->common.HoldOwn(ctx->steamapps, kCommonName,
                          platform::HoldFor::kKeeping))
    platform::DeleteMatching(ctx->common, platform::kEverythingPattern);
  platform::DeleteMatching(ctx->steamapps, kManifestPattern);
  platform::DeleteMatchingFiles(ctx->steamapps, IsRunTemporaryName);
}

}  // namespace

// What a run cut short left under the run's own temporary names goes
// from where the run makes files whole: steamapps and config.
void ResetSteamRoot(RunContext* ctx) {
  ResetSteamApps(ctx);
  if (ctx->config.HoldOwn(ctx->steam_root_folder, kConfigName,
                          platform::HoldFor::kKeeping))
    platform::DeleteMatchingFiles(ctx->config, IsRunTemporaryName);
}
