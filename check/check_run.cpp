#include "check/check_run.h"

#include <cstdint>
#include <string>

#include "app/run.h"
#include "check/check_state.h"
#include "check/check_text.h"
#include "check/games_part.h"
#include "check/last_run.h"
#include "check/machine_part.h"
#include "check/platform_part.h"
#include "platform/machine_reads.h"
#include "platform/platform.h"
#include "base/encoding.h"
#include "library/whole_file.h"

namespace {

constexpr char16_t kNotepadName[] = u"notepad.exe";

// The version the build gives the program, as its version record has it.
constexpr char16_t kCheckVersion[] = u"" QUORVEL_VERSION_TEXT;

// The run lock for as long as the check works in the run's ground.
class ScopedCheckLock {
 public:
  explicit ScopedCheckLock(CheckState* state) {
    platform::LockResult result;
    lock_.Reset(platform::TakeRunLock(kCheckLockWaitMilliseconds, &result));
    ReportLock(state, lock_.valid(), result == platform::LockResult::kTimedOut,
               platform::LastFailureCode());
  }

  bool taken() const { return lock_.valid(); }

 private:
  platform::ScopedRunLock lock_;
};

// Every part, the run's own folders held as the run holds them until the
// end; the scratch folder is gone before the lock is given up.
void CheckUnderLock(CheckState* state) {
  ScopedCheckLock lock(state);
  if (!lock.taken())
    return;
  FindTheSteamRoot(state);
  ReadTheGameIdList(state);
  CheckPlatform(state);
  CheckMachine(state);
  CheckGames(state);
  CheckSettings(state);
  CheckLastRun(state);
  RunContext& run = state->run;
  for (guard::HeldFolder* held :
       {&run.config, &run.common, &run.steamapps, &run.steam_root_folder})
    held->Release();
}

std::u16string Heading(const CheckState& state) {
  return u"Quorvel 机器检查报告 QuorvelCheck.txt（QuorvelCheck.exe " +
         std::u16string(kCheckVersion) + u"）\n检查时间：" +
         DateTimeText(platform::ReadLocalDateTime()) + u"\n检查的文件夹：" +
         std::u16string(state.run.executable_folder.path().view()) +
         u"\n本检查用启动它的账户的权限运行：要量 Quorvel 的权限，就用启动 "
         u"Quorvel 的同一个账户、同样的方式启动它。它只读不改，只在 Steam 根"
         u"目录的 steamapps\\common 里建一个检查用的文件夹，做完就删。\n";
}

// The report appears whole or not at all, as the run's library file
// does: a management system that collects it never reads one cut short,
// and a report that is not the check's own to replace is left as it is.
bool WriteReport(CheckState* state) {
  std::string bytes = ByteOrderMark(TextEncoding::kUtf16Le);
  AppendEncodedText(TextEncoding::kUtf16Le, state->report.Render(Heading(*state)),
                    SIZE_MAX, &bytes);
  return WriteWholeFile(state->run.executable_folder, kReportFileName,
                        bytes) == WholeFile::kWritten;
}

// The system's own Notepad, by its full path: a notepad.exe next to the
// check or in the current folder is never started.
void OpenInNotepad(const PathBuffer& report) {
  PathBuffer notepad;
  if (!platform::GetSystemProgramFolder(&notepad) ||
      !notepad.Join(kNotepadName))
    return;
  std::u16string command = u"\"" + std::u16string(notepad.view()) + u"\" \"" +
                           std::u16string(report.view()) + u"\"";
  // Notepad goes on by itself: its handles are closed at once.
  platform::ScopedProcess process(
      platform::StartProcess(notepad.c_str(), command.c_str(),
                             platform::StartupRecord{platform::kShowWindow}));
}

}  // namespace

int RunCheck() {
  platform::SilenceDriveErrors();
  CheckState state;
  PathBuffer report;
  bool paths = FormRunPaths(&state.run) &&
               JoinPath(state.run.executable_folder.path().view(),
                        {kReportFileName}, &report);
  if (!paths) {
    platform::RestoreStartupErrorMode();
    return kCheckCouldNotCheck;
  }
  CheckUnderLock(&state);
  platform::RestoreStartupErrorMode();
  if (!WriteReport(&state))
    return kCheckCouldNotCheck;
  if (platform::CountCommandLineArguments() < 2)
    OpenInNotepad(report);
  return state.report.ExitCode();
}
