// The run log next to the executable: the only report of what a run did.
#pragma once

#include <initializer_list>

#include "context/log_messages.h"
#include "context/run_context.h"
#include "base/format.h"

// Rewrites the log as UTF-16LE with byte-order mark, not shared. When it
// cannot be opened the run goes on without a log.
void OpenRunLog(RunContext* ctx);

// Writes the local time as HH:MM:SS and `message` formatted with `args`
// (the message's first "%s" takes the time).
void LogLine(RunContext* ctx, const char16_t* message,
             std::initializer_list<FormatArg> args);

// Writes out what the log holds back: called at the end of every phase,
// so that a run cut short keeps the lines of the phases it finished.
void WriteOutRunLog(RunContext* ctx);

void CloseRunLog(RunContext* ctx);
