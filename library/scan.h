// Visiting every game folder on every drive and sorting it: not a Steam
// game, a listed game (its own library entry), or a game to map.
#pragma once

#include "context/run_context.h"

// False when a store folder exists but cannot be listed; the run must
// then end.
bool ScanGameFolders(RunContext* ctx);
