#include "context/run_log.h"

#include <iterator>

namespace {

// No message takes more arguments after the time.
constexpr size_t kMaxMessageArguments = 3;

}  // namespace

void OpenRunLog(RunContext* ctx) {
  if (ctx->log_path.empty())
    return;
  // A log that cannot be opened stays closed: the run goes on without.
  (void)guard::OpenTextFile(ctx->executable_folder, ctx->log_path,
                            TextEncoding::kUtf16Le, &ctx->run_log);
}

// A line allocates once: the time and the arguments stay on the stack,
// the formatted text is sized once, and its bytes are encoded straight
// into the log's buffer.
void LogLine(RunContext* ctx, const char16_t* message,
             std::initializer_list<FormatArg> args) {
  if (!ctx->run_log.is_open())
    return;
  platform::LocalTime now = platform::ReadLocalTime();
  char16_t clock[kClockLength];
  FormatClockInto(now.hour, now.minute, now.second, clock);
  FormatArg all[kMaxMessageArguments + 1];
  size_t count = 0;
  all[count++] = FormatArg(std::u16string_view(clock, kClockLength));
  for (const FormatArg& arg : args) {
    if (count < std::size(all))
      all[count++] = arg;
  }
  guard::WriteText(&ctx->run_log,
                   FormatText(message, std::span<const FormatArg>(all, count)));
}

// A log that cannot be written has no one to report to; it only stops
// taking lines.
void WriteOutRunLog(RunContext* ctx) {
  if (ctx->run_log.is_open())
    (void)guard::WriteOutText(&ctx->run_log);
}

// As with WriteOutRunLog, a log that could not be written is known to
// no one but itself.
void CloseRunLog(RunContext* ctx) {
  if (ctx->run_log.is_open())
    (void)guard::CloseTextFile(&ctx->run_log);
}
