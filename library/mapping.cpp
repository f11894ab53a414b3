#include "library/mapping.h"

#include <string>

#include "base/text_compare.h"
#include "context/run_log.h"
#include "library/whole_file.h"
#include "platform/directory_link.h"
#include "platform/directory_listing.h"
#include "steam/steam_layout.h"

namespace {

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

// Where the manifest is, as its handle tells: the path it was opened by,
// or, where the store folder or the game folder is an operator's link,
// the game folder's own place with nothing but a real steamapps and the
// manifest below it. A file system that names none of its objects leaves
// the handle's other facts to tell.
bool IsManifestInPlace(const platform::EntryFacts& facts,
                       std::u16string_view game_folder,
                       std::u16string_view manifest_name,
                       const PathBuffer& path) {
  if (!facts.named)
    return true;
  if (facts.final_path.empty())
    return false;
  if (EqualsIgnoreCase(facts.final_path.view(), path.view()))
    return true;
  platform::ScopedHold folder;
  PathBuffer folder_path;
  PathBuffer expected;
  return folder_path.Assign(game_folder) &&
         folder.Hold(folder_path.c_str(), false, platform::HoldFor::kKeeping) &&
         JoinPath(folder.facts().final_path.view(),
                  {kSteamAppsName, manifest_name}, &expected) &&
         EqualsIgnoreCase(facts.final_path.view(), expected.view());
}

}  // namespace

bool HoldManifest(std::u16string_view game_folder,
                  std::u16string_view manifest_name, const PathBuffer& path,
                  platform::ScopedHold* manifest) {
  if (!manifest->Hold(path.c_str(), true, platform::HoldFor::kKeeping))
    return false;
  const platform::EntryFacts& facts = manifest->facts();
  constexpr uint32_t kNotPlain = platform::kAttributeDirectory |
                                 platform::kAttributeReparsePoint |
                                 platform::kAttributeDevice;
  return !(facts.attributes & kNotPlain) && facts.names == 1 &&
         facts.size <= kMaxManifestSize &&
         IsManifestInPlace(facts, game_folder, manifest_name, path);
}

namespace {

// A copy whole under its name or none: made under a temporary name in
// the held steamapps, then moved without replacing, so that the first
// copy of a name wins.
void CopyManifest(RunContext* ctx, platform::Held* manifest,
                  std::u16string_view manifest_name) {
  PathBuffer temporary;
  platform::File* copy = CreateTemporaryFile(ctx->steamapps, manifest,
                                             kMaxManifestSize, &temporary);
  // A copy that could not be made whole is gone again; the mapping goes
  // on without it, as it does when the first copy of the name won.
  if (copy)
    MoveIntoPlace(copy, ctx->steamapps, manifest_name, false);
}

}  // namespace

// Only the first directory of steamapps\common is linked.
bool FindGameDirectory(std::u16string_view game_folder, std::u16string* name,
                       std::u16string_view named) {
  PathBuffer common;
  if (!JoinPath(game_folder, {kSteamAppsName, kCommonName}, &common))
    return false;
  platform::DirectoryListing listing(common.view(),
                                     platform::kEverythingPattern);
  platform::DirectoryEntry entry;
  while (listing.Next(&entry)) {
    if (platform::IsSubfolderEntry(entry) &&
        (named.empty() || EqualsIgnoreCase(entry.name, named))) {
      *name = entry.name;
      return true;
    }
  }
  return false;
}

bool PlanMapping(const PathBuffer& steam_root, std::u16string_view game_folder,
                 std::u16string_view manifest_name, MappingPlan* plan) {
  return FindGameDirectory(game_folder, &plan->game_directory) &&
         FormMappingPaths(steam_root, game_folder, manifest_name,
                          plan->game_directory, &plan->paths);
}

bool MapGame(RunContext* ctx, std::u16string_view game_folder,
             std::u16string_view manifest_name) {
  MappingPlan plan;
  if (!PlanMapping(ctx->steam_root, game_folder, manifest_name, &plan))
    return true;
  const std::u16string& game_directory = plan.game_directory;
  const MappingPaths& paths = plan.paths;
  platform::ScopedHold manifest;
  if (!HoldManifest(game_folder, manifest_name, paths.source_manifest,
                    &manifest))
    return false;
  // Only into the Steam root's own, held folders, made through their
  // handles.
  if (ctx->steamapps.own())
    CopyManifest(ctx, manifest.get(), manifest_name);
  manifest.Release();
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
  return true;
}
