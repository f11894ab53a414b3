// Finding the Steam client on whichever drive the café put it.
#pragma once

#include "context/run_context.h"

// Stores drive root + "mystream\Steam平台" of the first drive that has it,
// spelled that way whatever the case on disk; false when no drive has it.
bool FindSteamRoot(RunContext* ctx);

// Drive root immediately followed by "mystream"; false when too long.
bool FormStoreFolder(std::u16string_view drive_root, PathBuffer* out);
