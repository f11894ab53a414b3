// The last phase: the registry patch, then the client.
#pragma once

#include "app/run_context.h"

// Does nothing when the process was started with any argument. Otherwise
// imports gamepatch\reg.cfg with the system's registry tool, hidden, and
// waits for it; then starts the client through the fixed path, shown,
// without waiting.
void LaunchSteam(RunContext* ctx);
