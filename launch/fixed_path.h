// The one path the client is always reached through, C:\Fendragate\8007,
// a directory link to the Steam root.
#pragma once

#include "context/run_context.h"
#include "steam/steam_layout.h"

// True when the fixed path exists afterwards, found as it was or newly
// linked to the Steam root; false, with the failure logged, when it was
// missing and no link could be made.
bool EnsureFixedSteamPath(RunContext* ctx);
