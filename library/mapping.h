// Making an unlisted game look installed in the Steam root: a copy of its
// manifest and a directory link to its game directory.
#pragma once

#include <string_view>

#include "context/run_context.h"

// Maps the game folder `game_folder` whose manifest is named
// `manifest_name`. Outcomes are reported only through the run log.
void MapGame(RunContext* ctx, std::u16string_view game_folder,
             std::u16string_view manifest_name);
