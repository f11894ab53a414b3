#include "library/mapping.h"

#include <string>

#include "context/run_log.h"
#include "platform/directory_link.h"
#include "platform/directory_listing.h"
#include "steam/steam_layout.h"

namespace {

// The paths of one mapping; any that would pass 259 units skips the game.
struct MappingPaths {
  PathBuffer source_manifest;
  PathBuffer destination_manifest;
  PathBuffer link_target;
  PathBuffer link_path;
};

// Only the first directory of steamapps\common is linked.
bool FindGameDirectory(std::u16string_view game_folder, std::u16string* name) {
  PathBuffer common;
  if (!JoinPath(game_folder, {kSteamAppsName, kCommonName}, &common))
    return false;
  platform::DirectoryListing listing(common.view(),
                                     platform::kEverythingPattern);
  platform::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    if (platform::IsSubfolderEntry(entry)) {
      *name = entry.name;
      return true;
    }
  }
  return false;
}

bool FormMappingPaths(const PathBuffer& steam_root,
                      std::u16string_view game_folder,
                      std::u16string_view manifest_name,
                      std::u16string_view game_directory, MappingPaths* out) {
  return JoinPath(game_folder, {kSteamAppsName, manifest_name},
                  &out->source_manifest) &&
         JoinPath(steam_root.view(), {kSteamAppsName, manifest_name},
                  &out->destination_manifest) &&
         JoinPath(game_folder, {kSteamAppsName, kCommonName, game_directory},
                  &out->link_target) &&
         JoinPath(steam_root.view(),
                  {kSteamAppsName, kCommonName, game_directory},
                  &out->link_path);
}

}  // namespace

void MapGame(RunContext* ctx, std::u16string_view game_folder,
             std::u16string_view manifest_name) {
  std::u16string game_directory;
  if (!FindGameDirectory(game_folder, &game_directory))
    return;
  MappingPaths paths;
  if (!FormMappingPaths(ctx->steam_root, game_folder, manifest_name,
                        game_directory, &paths))
    return;
  // Only into the Steam root's own, held folders, made through their
  // handles: whatever already stands at the destination, a link whose
  // target is missing included, keeps the copy from being made, so the
  // first copy wins.
  PathBuffer manifest;
  manifest.Assign(manifest_name);
  if (ctx->steamapps.own())
    platform::CopyToNewFile(paths.source_manifest.c_str(),
                            ctx->steamapps.handle(), manifest.c_str());
  bool linked = false;
  if (ctx->common.own() && !ctx->links_unsupported) {
    platform::LinkResult made = platform::MakeDirectoryLink(
        ctx->common.handle(), game_directory.c_str(),
        paths.link_target.c_str());
    linked = made == platform::LinkResult::kMade;
    // Without the right to create links, each further try would only
    // make a folder and take it back again.
    ctx->links_unsupported = made == platform::LinkResult::kUnsupported;
  }
  if (!linked)
    LogLine(ctx, kLogLinkFailed,
            {paths.link_path.view(), paths.link_target.view()});
  LogLine(ctx, kLogMapped,
          {paths.link_target.view(), paths.link_path.view(),
           paths.source_manifest.view()});
}
