// The platform part: each operation the run relies on, tried for real in
// a scratch folder of the check's own inside the Steam root's
// steamapps\common, which the run empties anyway, made and removed while
// the run lock is held.
#pragma once

#include "check/check_state.h"

// The name of the scratch folder; a number is added when it is taken.
constexpr char16_t kScratchFolderPrefix[] = u"~QuorvelCheck-";

// Tries the random source, the registry tool's path, the right to create
// links, then everything in the scratch folder, one report line each.
// Needs the Steam root found and its steamapps and common held as the
// run's own; what cannot be tried without them is said so.
void CheckPlatform(CheckState* state);

// One line for the lock, taken or not, and a problem when it was not.
void ReportLock(CheckState* state, bool taken, bool timed_out, uint32_t error);
