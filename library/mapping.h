// Making an unlisted game look installed in the Steam root: a copy of its
// manifest and a directory link to its game directory.
#pragma once

#include <string>
#include <string_view>

#include "base/path_buffer.h"
#include "context/run_context.h"
#include "platform/held_folder.h"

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

// The manifest at `path` (`manifest_name` in the game folder's
// steamapps) opened as itself into `manifest`: true when it is one to
// copy, a plain file of one name, no link or other reparse point, in
// place, and no larger than a manifest is. What a game folder holds is
// read only so; on false `manifest` may still hold what was opened.
bool HoldManifest(std::u16string_view game_folder,
                  std::u16string_view manifest_name, const PathBuffer& path,
                  platform::ScopedHold* manifest);

// Maps the game folder `game_folder` whose manifest is named
// `manifest_name`. Outcomes are reported only through the run log. False,
// with nothing copied or linked, when the manifest is not one to copy (a
// link or other reparse point, not a plain file of one name, not where its
// path says, or larger than a manifest is): the folder is then no Steam
// game to the run.
bool MapGame(RunContext* ctx, std::u16string_view game_folder,
             std::u16string_view manifest_name);
