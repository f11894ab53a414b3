// The run from start to end: every phase in order, and the exit code.
#pragma once

// Exit codes of the process: the run did its work (and started the
// client unless it was given arguments); it failed; it rebuilt, but the
// client could not be started. A failure is told before a client that
// did not start.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitClientNotStarted = 2;

#include "context/run_context.h"

// Runs every phase and returns the process exit code.
int RunQuorvel();

// The first phase: the executable's folder held as found, and the log's
// and the settings' paths next to the executable. False when the
// executable's path does not fit a path buffer.
[[nodiscard]] bool FormRunPaths(RunContext* ctx);

// Frees what the run still holds: its folders, the drive list, the
// random source and the log, whose last lines are written out.
void ReleaseRun(RunContext* ctx);
