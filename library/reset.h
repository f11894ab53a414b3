// Clearing what the previous run placed in the Steam root's library.
#pragma once

#include "context/run_context.h"

// Deletes everything in steamapps\common, then every *.acf in steamapps
// and its subfolders, then the files a run cut short left under the run's
// temporary names in steamapps and config. Links go as links; their
// targets are never touched. A steamapps, common or config that is itself
// a link is left whole; those that are real folders stay held in `ctx`
// for the later phases. Nothing is reported; what cannot be deleted
// stays.
void ResetSteamRoot(RunContext* ctx);
