// The run from start to end: every phase in order, and the exit code.
#pragma once

#include "context/run_context.h"

// Exit codes of the process: the run did its work (and started the
// client unless it was given arguments); it failed; it rebuilt, but the
// client could not be started. A failure is told before a client that
// did not start.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitClientNotStarted = 2;

// The two files next to the executable.
constexpr char16_t kLogFileName[] = u"Quorvel.log";
constexpr char16_t kSettingsFileName[] = u"steam_config.ini";

// Holds the executable's folder in `ctx` and forms the paths of the log
// and the settings in it; false when the executable's own path does not
// fit a path buffer.
bool FormRunPaths(RunContext* ctx);

// Runs every phase and returns the process exit code.
int RunQuorvel();
