// The last phase: the registry patch, then the client.
#pragma once

#include "context/run_context.h"

// The system's registry tool, by its full path in the system folder.
[[nodiscard]] bool FormRegistryToolPath(PathBuffer* out);

// Does nothing when the process was started with any argument. Otherwise
// imports gamepatch\reg.cfg with the system's registry tool, hidden, and
// waits for it; then starts the client through the fixed path, shown,
// without waiting. False when the client was to be started and could not
// be; whether the import ran is not told.
bool LaunchSteam(RunContext* ctx);
