// The last run's log: when it was written, its lines counted by message,
// and each failure line explained.
#pragma once

#include <string_view>

#include "check/check_state.h"

// The log is read up to this size; a run writes a few hundred bytes per
// game folder.
constexpr size_t kMaxLogBytesRead = 4 * 1024 * 1024;

void CheckLastRun(CheckState* state);

// True when `line` (a log line without its time, its tab and its line
// end) is what the log message `format` writes: its first "%s" is the
// time, every further "%s" any text.
bool MatchesLogMessage(std::u16string_view line, std::u16string_view format);
