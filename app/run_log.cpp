/*
 * Stamps each log line with the local clock and appends it to the run's log file; while that file
 * is not open, lines are dropped without an error.
 */
#include "app/run_log.h"

#include <vector>

void OpenRunLog(RunContext* ctx) {
  if (ctx->log_path.empty())
    return;
  OpenTextFile(ctx->log_path.c_str(), TextEncoding::kUtf16Le, &ctx->run_log);
}

void LogLine(RunContext* ctx, const char16_t* message,
             std::initializer_list<FormatArg> args) {
  if (!ctx->run_log.is_open())
    return;
  platform::LocalTime now = platform::ReadLocalTime();
  std::u16string time = FormatClock(now.hour, now.minute, now.second);
  std::vector<FormatArg> all;
  // The time goes in first, so the first placeholder of a message must be a %s for it; the
  // caller's arguments fill those after it.
  all.push_back(FormatArg(time));
  all.insert(all.end(), args.begin(), args.end());
  WriteText(&ctx->run_log, FormatText(message, all));
}

void CloseRunLog(RunContext* ctx) {
  CloseTextFile(&ctx->run_log);
}
