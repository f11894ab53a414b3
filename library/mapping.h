// Making an unlisted game look installed in the Steam root: a copy of its
// manifest and a directory link to its game directory.
#pragma once

#include <string>
#include <string_view>

#include "base/path_buffer.h"
#include "context/run_context.h"

// The paths of one mapping; any that would pass 259 units skips the game.
struct MappingPaths {
  PathBuffer source_manifest;
  PathBuffer destination_manifest;
  PathBuffer link_target;
  PathBuffer link_path;
};

struct MappingPlan {
  // The first directory of the game folder's steamapps\common, which
  // gives the link its name.
  std::u16string game_directory;
  MappingPaths paths;
};

// The first directory of the game folder's steamapps\common in listing
// order, or with `named` the first so named without regard to case: the
// one a mapping links, or the one a library folder's client looks for.
bool FindGameDirectory(std::u16string_view game_folder, std::u16string* name,
                       std::u16string_view named = {});

// What a mapping of `game_folder` with the manifest `manifest_name` will
// link and copy, with nothing done yet; false when the game is skipped
// without a log line (no game directory, or a path that does not fit).
bool PlanMapping(const PathBuffer& steam_root, std::u16string_view game_folder,
                 std::u16string_view manifest_name, MappingPlan* plan);

// Maps the game folder `game_folder` whose manifest is named
// `manifest_name`. Outcomes are reported only through the run log.
void MapGame(RunContext* ctx, std::u16string_view game_folder,
             std::u16string_view manifest_name);
