// QuorvelCheck.exe from start to end: the four parts under the run lock,
// the report next to the executable, Notepad, and the exit code.
#pragma once

#include <cstdint>

// The report, next to the executable.
constexpr char16_t kReportFileName[] = u"QuorvelCheck.txt";

// How long the check waits for a run that holds the lock: a run takes
// seconds, and an operator waits for the check at the machine.
constexpr uint32_t kCheckLockWaitMilliseconds = 60 * 1000;

// Runs the check and returns the exit code: 0 when it found no problem,
// 1 when it found one, 2 when it could not check (or write its report).
int RunCheck();
