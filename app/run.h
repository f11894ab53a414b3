// The run from start to end: every phase in order, and the exit code.
#pragma once

// Exit codes of the process: the run did its work (and started the
// client unless it was given arguments); it failed; it rebuilt, but the
// client could not be started. A failure is told before a client that
// did not start.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitClientNotStarted = 2;

// Runs every phase and returns the process exit code.
int RunQuorvel();
