// What the run needs from the operating system besides files: the error
// mode, the executable's path, the drives, the lock, the clock, random
// draws, the profile reader, the command line, the right to make links
// and started processes. The executable links the Win32 implementation
// (win32_system.cpp); the unit tests link an in-memory machine instead.
// Every call reports failure by its result and never throws.
#pragma once

#include <cstdint>

#include "base/path_buffer.h"
#include "base/scoped_handle.h"

namespace platform {

// Window states for a started process.
constexpr uint16_t kShowHidden = 0;  // SW_HIDE
constexpr uint16_t kShowWindow = 5;  // SW_SHOW: shown and activated as it is

// Drive errors (a drive without media) fail silently instead of asking
// the user; the mode the process was started with is kept.
void SilenceDriveErrors();

// Gives the process back the error mode it was started with, so that the
// programs it starts inherit that one and not ours.
void RestoreStartupErrorMode();

// Full path of the running executable; false when it is longer than a
// path buffer holds.
[[nodiscard]] bool GetExecutablePath(PathBuffer* out);

// The drive roots, as GetLogicalDriveStringsW gives them: with a large enough buffer, fills it with the
// drive roots ("C:\" NUL "D:\" NUL NUL) and returns the units written
// without the final NUL; with a small one, fills nothing and returns the
// units needed, final NUL included; 0 on failure.
[[nodiscard]] uint32_t QueryDriveRoots(uint32_t length, char16_t* buffer);

// What kind of drive a root ("X:\") is, as GetDriveTypeW tells; the
// values are Windows' own. A drive keeps its kind without media.
enum class DriveKind : uint32_t {
  kUnknown = 0,
  kNoRoot = 1,  // not a drive root
  kRemovable = 2,
  kFixed = 3,
  kRemote = 4,
  kCdRom = 5,
  kRamDisk = 6,
};

[[nodiscard]] DriveKind QueryDriveKind(const char16_t* root);

// The right to create symbolic links as the process's token had it
// before it was enabled.
struct SymlinkRight;

// Enables the right to create symbolic links in the process's token: an
// elevated token holds it disabled, a standard one not at all. nullptr,
// with the token unchanged, when it does not hold the right or cannot be
// changed.
[[nodiscard]] SymlinkRight* EnableSymlinkRight();

// Gives the token the right back as it was, so that the programs the run
// starts later get the token they would have got.
void RestoreSymlinkRight(SymlinkRight* right);

// The Windows error code of the last operation of the seam that failed
// (GetLastError, or the NTSTATUS of an open made through a folder's handle
// as the error it stands for); 0 while none has.
[[nodiscard]] uint32_t LastFailureCode();

// GetPrivateProfileStringW: the value of `key` in `section` of the INI
// file at `path`, cut to `size` - 1 units, or `fallback`; returns the
// units copied.
[[nodiscard]] uint32_t ReadProfileString(const char16_t* section,
                                         const char16_t* key,
                                         const char16_t* fallback,
                                         char16_t* out, uint32_t size,
                                         const char16_t* path);

// The lock that lets one run at a time rebuild the machine: a named
// mutex in the global namespace, shared by every account and session.
struct RunLock;

enum class LockResult { kTaken, kTimedOut, kUnavailable };

// Waits at most `wait_milliseconds` for the lock. A lock left by a run
// that ended without giving it up is taken too. nullptr unless taken.
[[nodiscard]] RunLock* TakeRunLock(uint32_t wait_milliseconds,
                                   LockResult* result);

void ReleaseRunLock(RunLock* lock);

// The local wall-clock time.
struct LocalTime {
  int hour;
  int minute;
  int second;
};
[[nodiscard]] LocalTime ReadLocalTime();

// The system's cryptographic random generator ("RNG" of CNG).
struct RandomSource;

// nullptr when the generator cannot be opened.
[[nodiscard]] RandomSource* OpenRandomSource();

// Fills `bytes` with 8 random bytes; false (and `bytes` untouched) on
// failure.
[[nodiscard]] bool DrawRandomBytes(RandomSource* source, uint8_t bytes[8]);

void CloseRandomSource(RandomSource* source);

// The number of pieces of this process's full command line, split with
// the shell's rules, the program's own name included; 0 when the line
// cannot be split.
[[nodiscard]] int CountCommandLineArguments();

// The folder of the 32-bit system programs, for example
// C:\Windows\system32 for a 32-bit process.
[[nodiscard]] bool GetSystemProgramFolder(PathBuffer* out);

// What a started process is given: every start-up field is zero except
// the window state, which is set through STARTF_USESHOWWINDOW.
struct StartupRecord {
  uint16_t show_window;
};

// A started process.
struct Process;

// CreateProcessW with no handle inheritance, NORMAL_PRIORITY_CLASS only,
// and this process's environment and current folder. `application` may
// be nullptr: the first word of `command_line` then names the program.
// nullptr when the process could not be started.
[[nodiscard]] Process* StartProcess(const char16_t* application,
                                    const char16_t* command_line,
                                    const StartupRecord& startup);

// Waits without a time limit until the process has ended.
void WaitForProcess(Process* process);

// Closes the process and thread handles.
void CloseProcess(Process* process);

// The owners of what the calls above hand out, each closing its handle
// on every path (base/scoped_handle.h).
struct SymlinkRightTraits {
  using Handle = SymlinkRight*;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle right) { RestoreSymlinkRight(right); }
};
using ScopedSymlinkRight = ScopedHandle<SymlinkRightTraits>;

struct RunLockTraits {
  using Handle = RunLock*;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle lock) { ReleaseRunLock(lock); }
};
using ScopedRunLock = ScopedHandle<RunLockTraits>;

struct RandomSourceTraits {
  using Handle = RandomSource*;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle source) { CloseRandomSource(source); }
};
using ScopedRandomSource = ScopedHandle<RandomSourceTraits>;

struct ProcessTraits {
  using Handle = Process*;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle process) { CloseProcess(process); }
};
using ScopedProcess = ScopedHandle<ProcessTraits>;

}  // namespace platform
