#include "library/reset.h"

#include "platform/delete_matching.h"
#include "steam/steam_layout.h"

void ResetSteamRoot(RunContext* ctx) {
  PathBuffer common = ctx->steam_root;
  if (common.Append(kCommonFolder))
    platform::DeleteMatching(common.view(), kEverythingPattern);
  PathBuffer steamapps = ctx->steam_root;
  if (steamapps.Append(kSteamAppsFolder))
    platform::DeleteMatching(steamapps.view(), kManifestPattern);
}
