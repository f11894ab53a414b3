#include "library/reset.h"

#include "platform/delete_matching.h"
#include "platform/directory_listing.h"
#include "steam/steam_layout.h"

void ResetSteamRoot(RunContext* ctx) {
  // A steamapps or common that is a link leads into someone else's
  // folder: nothing is deleted there, and later phases write nothing
  // into it either.
  PathBuffer steamapps = ctx->steam_root;
  PathBuffer common = ctx->steam_root;
  ctx->steamapps_is_own = steamapps.Append(kSteamAppsFolder) &&
                          platform::IsRealFolder(steamapps.c_str());
  ctx->common_is_own = ctx->steamapps_is_own && common.Append(kCommonFolder) &&
                       platform::IsRealFolder(common.c_str());
  ctx->manifest_left = false;
  if (!ctx->steamapps_is_own)
    return;
  if (ctx->common_is_own)
    platform::DeleteMatching(common.view(), kEverythingPattern);
  ctx->manifest_left =
      !platform::DeleteMatching(steamapps.view(), kManifestPattern);
}
