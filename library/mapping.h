// Making an unlisted game look installed in the Steam root: a copy of its
// manifest and a directory link to its game directory.
#pragma once

#include <string_view>

#include "context/run_context.h"

// Maps the game folder `game_folder` whose manifest is named
// `manifest_name`. Outcomes are reported only through the run log. False,
// with nothing copied or linked, when the manifest is not one to copy (a
// link or other reparse point, not a plain file of one name, not where its
// path says, or larger than a manifest is): the folder is then no Steam
// game to the run.
bool MapGame(RunContext* ctx, std::u16string_view game_folder,
             std::u16string_view manifest_name);
