// The report of the machine check: a line list for each of its four parts
// and the problems found, each with what to do, most serious first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How much a problem costs the café, the worst first.
enum class Severity {
  // The client will not start, or the run ends before it rebuilds.
  kClientWillNotStart,
  // Games will be missing from the client or shown as not installed.
  kGamesMissing,
  // Someone with fewer rights can change what the run uses.
  kOthersMayChange,
  // The last run's log tells of a failure.
  kLastRunFailed,
  // Something works worse than it could, without costing a game.
  kMinor,
};

enum class Part { kPlatform, kMachine, kGames, kLastRun };

struct Problem {
  Severity severity;
  // What was found, and one line of what to do.
  std::u16string what;
  std::u16string todo;
};

class Report {
 public:
  void AddLine(Part part, std::u16string_view text);
  void AddProblem(Severity severity, std::u16string_view what,
                  std::u16string_view todo);
  // The check could not be made; the report says why, first.
  void CouldNotCheck(std::u16string_view why);

  bool could_not_check() const { return !could_not_check_.empty(); }
  const std::vector<Problem>& problems() const { return problems_; }
  const std::vector<std::u16string>& lines(Part part) const;

  // The whole text, with the summary at the top; lines end in "\n".
  std::u16string Render(std::u16string_view heading) const;
  // 2 when it could not check, 1 when it found a problem, else 0.
  int ExitCode() const;

 private:
  std::u16string Summary() const;

  std::vector<std::u16string> parts_[4];
  std::vector<Problem> problems_;
  std::u16string could_not_check_;
};

// Exit codes of QuorvelCheck.exe.
constexpr int kCheckFoundNothing = 0;
constexpr int kCheckFoundProblems = 1;
constexpr int kCheckCouldNotCheck = 2;
