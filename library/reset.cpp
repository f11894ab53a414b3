#include "library/reset.h"

#include "guard/delete_matching.h"
#include "guard/directory_listing.h"
#include "steam/steam_layout.h"

namespace {

// A steamapps or common that is a link leads into someone else's
// folder: nothing is deleted there, and as it is not held as the run's
// own, later phases write nothing into it either.
void ResetSteamApps(RunContext* ctx) {
  if (!ctx->steamapps.HoldOwn(ctx->steam_root_folder, kSteamAppsName,
                              platform::HoldFor::kKeeping))
    return;
  // What cannot be deleted stays, and the run goes on: a game left in
  // common or a manifest left in steamapps is the client's to find, and a
  // temporary file is never read.
  if (ctx->common.HoldOwn(ctx->steamapps, kCommonName,
                          platform::HoldFor::kKeeping))
    (void)guard::DeleteMatching(ctx->common, guard::kEverythingPattern);
  (void)guard::DeleteMatching(ctx->steamapps, kManifestPattern);
  (void)guard::DeleteMatchingFiles(ctx->steamapps, IsRunTemporaryName);
}

}  // namespace

// What a run cut short left under the run's own temporary names goes
// from where the run makes files whole: steamapps and config.
void ResetSteamRoot(RunContext* ctx) {
  ResetSteamApps(ctx);
  if (ctx->config.HoldOwn(ctx->steam_root_folder, kConfigName,
                          platform::HoldFor::kKeeping))
    // One that stays is passed over: a temporary name is never read.
    (void)guard::DeleteMatchingFiles(ctx->config, IsRunTemporaryName);
}
