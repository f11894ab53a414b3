#include "library/mapping.h"

#include <string>

#include "app/run_log.h"
#include "platform/directory_link.h"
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
  PathBuffer pattern;
  if (!pattern.Assign(game_folder) || !pattern.Append(kCommonPrefix) ||
      !pattern.Append(kEverythingPattern))
    return false;
  platform::DirectoryEntry entry;
  platform::Listing* listing = platform::FindFirst(pattern.c_str(), &entry);
  if (!listing)
    return false;
  bool found = false;
  do {
    found = platform::IsSubfolderEntry(entry);
    if (found)
      *name = entry.name;
  } while (!found && platform::FindNext(listing, &entry));
  platform::FindClose(listing);
  return found;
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
  platform::CopyFileTo(paths.source_manifest.c_str(),
                       paths.destination_manifest.c_str(), true);
  if (!platform::MakeCheckedDirectoryLink(paths.link_path.c_str(),
                                          paths.link_target.c_str()))
    LogLine(ctx, kLogLinkFailed,
            {paths.link_path.view(), paths.link_target.view()});
  LogLine(ctx, kLogMapped,
          {paths.link_target.view(), paths.link_path.view(),
           paths.source_manifest.view()});
}
