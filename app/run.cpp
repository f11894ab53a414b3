#include "app/run.h"

#include "context/run_log.h"
#include "platform/platform.h"
#include "app/settings.h"
#include "launch/fixed_path.h"
#include "launch/launch_steam.h"
#include "library/library_file.h"
#include "library/random_id.h"
#include "library/reset.h"
#include "library/scan.h"
#include "steam/steam_root.h"

namespace {

// How the phases before the launch ended.
enum class RunEnd { kLaunch, kExitFailure };

// Long enough for any other run's rebuild to end, even one that deletes
// a game of tens of thousands of files; a run still going after that is
// stuck, and waiting on would help no one.
constexpr uint32_t kRunLockWaitMilliseconds = 10 * 60 * 1000;

}  // namespace

// The log and the settings live next to the executable. A name that
// does not fit after the folder leaves its path empty: that file then
// cannot be opened, and the run goes on without it.
bool FormRunPaths(RunContext* ctx) {
  PathBuffer folder;
  if (!platform::GetExecutablePath(&folder))
    return false;
  folder.RemoveLastComponent();
  ctx->executable_folder.HoldFound(folder.view());
  ctx->log_path = folder;
  if (!ctx->log_path.Join(kLogFileName))
    ctx->log_path.Clear();
  ctx->settings_path = folder;
  if (!ctx->settings_path.Join(kSettingsFileName))
    ctx->settings_path.Clear();
  return true;
}

namespace {

// The phases up to the fixed Steam path, stopping at the first that ends
// the run. The log is written out as each phase ends.
RunEnd RunPhases(RunContext* ctx) {
  if (!FormRunPaths(ctx))
    return RunEnd::kExitFailure;
  LoadSettings(ctx);
  OpenRunLog(ctx);
  WriteOutRunLog(ctx);
  OpenRandomSource(ctx);
  if (!FindSteamRoot(ctx)) {
    LogLine(ctx, kLogNoSteamRoot, {});
    return RunEnd::kExitFailure;
  }
  ResetSteamRoot(ctx);
  BeginLibraryFile(ctx);
  // Nothing is opened through the Steam root any more. Windows renames
  // or removes no folder while anything inside it is open: steamapps,
  // common and config, held until the release phase, keep the Steam
  // root's folder where it was found; with none of them held, nothing is
  // made or written in it.
  ctx->steam_root_folder.Release();
  if (!ScanGameFolders(ctx)) {
    WriteOutRunLog(ctx);
    SealLibraryFile(ctx);
    return RunEnd::kExitFailure;
  }
  WriteOutRunLog(ctx);
  FinishLibraryFile(ctx);
  WriteOutRunLog(ctx);
  // The client cannot be reached without the fixed path: that is a
  // failure, not a run that succeeded.
  if (!EnsureFixedSteamPath(ctx))
    return RunEnd::kExitFailure;
  return RunEnd::kLaunch;
}

// Frees what the run still holds. On an early end this stands for the
// process exit, which would close the same things. It comes before the
// launch: the log's last lines wait in its buffer until it is closed, and
// they must be on disk before anything is started.
void ReleaseRun(RunContext* ctx) {
  ctx->config.Release();
  ctx->common.Release();
  ctx->steamapps.Release();
  ctx->steam_root_folder.Release();
  ctx->executable_folder.Release();
  ctx->drive_roots.clear();
  ctx->drive_roots.shrink_to_fit();
  CloseRandomSource(ctx);
  CloseRunLog(ctx);
}

// The rebuild of one machine is one run's at a time: a second run that
// started meanwhile would act on listings the first has made stale. The
// lock is given up before anything is started, so a hanging import or
// client holds nobody up. A run that cannot have it touches nothing.
class ScopedRunLock {
 public:
  ScopedRunLock() {
    platform::LockResult result;
    lock_ = platform::TakeRunLock(kRunLockWaitMilliseconds, &result);
  }
  ~ScopedRunLock() { Release(); }
  ScopedRunLock(const ScopedRunLock&) = delete;
  ScopedRunLock& operator=(const ScopedRunLock&) = delete;

  bool taken() const { return lock_ != nullptr; }
  void Release() {
    if (lock_)
      platform::ReleaseRunLock(lock_);
    lock_ = nullptr;
  }

 private:
  platform::RunLock* lock_ = nullptr;
};

}  // namespace

int RunQuorvel() {
  ScopedRunLock lock;
  if (!lock.taken())
    return kExitFailure;
  // A drive without media must fail existence tests silently, never with
  // a system dialog; the started programs get the mode we were given.
  platform::SilenceDriveErrors();
  RunContext ctx;
  RunEnd end = RunPhases(&ctx);
  // The last phase's lines, an early end's among them, before anything
  // is given up.
  WriteOutRunLog(&ctx);
  ReleaseRun(&ctx);
  lock.Release();
  platform::RestoreStartupErrorMode();
  if (end == RunEnd::kExitFailure)
    return kExitFailure;
  // Nothing is logged any more: the exit code alone tells that the
  // client, which reads the rebuilt library, is not running. A library
  // file not rewritten is the failure that is told first; the client then
  // starts from the old library, which is whole.
  bool started = LaunchSteam(&ctx);
  if (ctx.library_file_kept)
    return kExitFailure;
  return started ? kExitSuccess : kExitClientNotStarted;
}
