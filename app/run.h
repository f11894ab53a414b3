// The run from start to end: every phase in order, and the exit code.
#pragma once

// Exit codes of the process.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;

// Runs every phase and returns the process exit code.
int RunQuorvel();
