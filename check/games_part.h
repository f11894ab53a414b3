// The games part: what the next run will do with every game folder, in
// the scan's order and by the scan's own rules, and the layouts that
// surprise, each with what the operator sees in the client and what to do.
#pragma once

#include "check/check_state.h"

// Needs the Steam root found and the game-ID list read into state->run;
// collects every game folder's ID into state->game_ids.
void CheckGames(CheckState* state);
