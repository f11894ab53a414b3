#include "library/mapping.h"

#include <string>

#include "app/run_log.h"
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
  if (!common.Assign(game_folder) || !common.Append(kCommonFolder))
    return false;
  platform::DirectoryListing listing(common.view(), kEverythingPattern);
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
  return out->source_manifest.Assign(game_folder) &&
         out->source_manifest.Append(kSteamAppsPrefix) &&
         out->source_manifest.Append(manifest_name) &&
         out->destination_manifest.Assign(steam_root.view()) &&
         out->destination_manifest.Append(kSteamAppsFolder) &&
         out->destination_manifest.Join(manifest_name) &&
         out->link_target.Assign(game_folder) &&
         out->link_target.Append(kCommonPrefix) &&
         out->link_target.Append(game_directory) &&
         out->link_path.Assign(steam_root.view()) &&
         out->link_path.Append(kCommonPrefix) &&
         out->link_path.Append(game_directory);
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
  // Only into the Steam root's own, held folders: whatever already stands
  // at the destination, a link whose target is missing included, keeps
  // the copy from being made, so the first copy wins.
  if (ctx->steamapps.own())
    platform::CopyToNewFile(paths.source_manifest.c_str(),
                            paths.destination_manifest.c_str());
  bool linked = ctx->common.own() &&
                platform::MakeCheckedDirectoryLink(paths.link_path.c_str(),
                                                   paths.link_target.c_str());
  if (!linked)
    LogLine(ctx, kLogLinkFailed,
            {paths.link_path.view(), paths.link_target.view()});
  LogLine(ctx, kLogMapped,
          {paths.link_target.view(), paths.link_path.view(),
           paths.source_manifest.view()});
}
