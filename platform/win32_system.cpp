// The system operations of the seam over Win32: the error mode, the
// executable's path, the drives, the right to make links, the profile
// reader, the lock, the clock, random draws, the command line and
// started processes.
#include "platform/win32_support.h"

#include <sddl.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "platform/system.h"

namespace platform {

namespace {

// The error mode the process was started with, kept while ours holds.
UINT g_startup_error_mode = 0;
bool g_error_mode_changed = false;

}  // namespace

void SilenceDriveErrors() {
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  if (!g_error_mode_changed) g_startup_error_mode = previous;
  g_error_mode_changed = true;
}

void RestoreStartupErrorMode() {
  if (!g_error_mode_changed) return;
  SetErrorMode(g_startup_error_mode);
  g_error_mode_changed = false;
}

bool GetExecutablePath(PathBuffer* out) {
  // Long enough for any path the system can give, so that a truncated
  // result is never mistaken for a real one.
  constexpr DWORD kCapacity = 32768;
  static wchar_t path[kCapacity];
  DWORD length = GetModuleFileNameW(nullptr, path, kCapacity);
  if (length >= kCapacity) return false;
  return AssignWide(path, length, out);
}

uint32_t QueryDriveRoots(uint32_t length, char16_t* buffer) {
  return GetLogicalDriveStringsW(length, Wide(buffer));
}

DriveKind QueryDriveKind(const char16_t* root) {
  UINT kind = GetDriveTypeW(Wide(root));
  return kind <= DRIVE_RAMDISK ? static_cast<DriveKind>(kind)
                               : DriveKind::kUnknown;
}

struct SymlinkRight {
  ScopedWin32Handle token;
  TOKEN_PRIVILEGES previous;
};

SymlinkRight* EnableSymlinkRight() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  ScopedWin32Handle token(opened);
  TOKEN_PRIVILEGES wanted;
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  TOKEN_PRIVILEGES previous = {};
  DWORD size = sizeof(previous);
  // A token without the right is left as it is: AdjustTokenPrivileges
  // then succeeds with ERROR_NOT_ALL_ASSIGNED and changes nothing.
  bool changed = LookupPrivilegeValueW(nullptr, L"SeCreateSymbolicLinkPrivilege",
                                       &wanted.Privileges[0].Luid) &&
                 AdjustTokenPrivileges(token.get(), FALSE, &wanted,
                                       sizeof(previous), &previous, &size) &&
                 GetLastError() == ERROR_SUCCESS;
  if (!changed) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  HANDLE adjusted = token.get();
  SymlinkRight* right =
      new (std::nothrow) SymlinkRight{std::move(token), previous};
  // Without room to remember the right, it is given back at once; a
  // token that refuses is left as it is, for there is nothing else to do.
  if (right == nullptr)
    (void)AdjustTokenPrivileges(adjusted, FALSE, &previous, 0, nullptr,
                                nullptr);
  return right;
}

void RestoreSymlinkRight(SymlinkRight* right) {
  if (right == nullptr) return;
  // A token that refuses keeps the right enabled: nothing else can be done.
  (void)AdjustTokenPrivileges(right->token.get(), FALSE, &right->previous, 0,
                              nullptr, nullptr);
  delete right;
}

uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                           const char16_t* fallback, char16_t* out,
                           uint32_t size, const char16_t* path) {
  return GetPrivateProfileStringW(Wide(section), Wide(key), Wide(fallback),
                                  Wide(out), size, Wide(path));
}

struct RunLock {
  ScopedWin32Handle mutex;
};

namespace {

// Every account may wait on the lock and give it back, so that runs of
// different users and sessions take turns; no one else may change it.
constexpr wchar_t kRunLockName[] = L"Global\\Quorvel.SteamRebuild";
constexpr wchar_t kRunLockSecurity[] = L"D:(A;;0x00100001;;;WD)";

HANDLE OpenRunLockMutex() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          kRunLockSecurity, SDDL_REVISION_1, &descriptor, nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
  // An existing lock is opened with just the rights to wait and release.
  HANDLE mutex = CreateMutexExW(&attributes, kRunLockName, 0,
                                SYNCHRONIZE | MUTEX_MODIFY_STATE);
  LocalFree(descriptor);
  return mutex;
}

}  // namespace

RunLock* TakeRunLock(uint32_t wait_milliseconds, LockResult* result) {
  *result = LockResult::kUnavailable;
  ScopedWin32Handle mutex(OpenRunLockMutex());
  if (!mutex.valid()) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  DWORD waited = WaitForSingleObject(mutex.get(), wait_milliseconds);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    HANDLE taken = mutex.get();
    RunLock* lock = new (std::nothrow) RunLock{std::move(mutex)};
    if (lock != nullptr) {
      *result = LockResult::kTaken;
      return lock;
    }
    // Closing the handle gives up the lock all the same.
    (void)ReleaseMutex(taken);
  } else if (waited == WAIT_TIMEOUT) {
    *result = LockResult::kTimedOut;
    NoteFailure(WAIT_TIMEOUT);
  } else {
    NoteFailure(GetLastError());
  }
  return nullptr;
}

void ReleaseRunLock(RunLock* lock) {
  if (lock == nullptr) return;
  // Closing the handle gives up the lock all the same.
  (void)ReleaseMutex(lock->mutex.get());
  delete lock;
}

LocalTime ReadLocalTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalTime{now.wHour, now.wMinute, now.wSecond};
}

// The CNG entry points, taken from bcrypt.dll at run time.
using OpenAlgorithmFunction = LONG(WINAPI*)(void** algorithm,
                                            const wchar_t* id,
                                            const wchar_t* implementation,
                                            ULONG flags);
using GenerateFunction = LONG(WINAPI*)(void* algorithm, UCHAR* buffer,
                                       ULONG size, ULONG flags);
using CloseAlgorithmFunction = LONG(WINAPI*)(void* algorithm, ULONG flags);

// A loaded library, freed by FreeLibrary.
struct ModuleTraits {
  using Handle = HMODULE;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle module) { FreeLibrary(module); }
};

struct RandomSource {
  ScopedHandle<ModuleTraits> module;
  void* algorithm;
  GenerateFunction generate;
  CloseAlgorithmFunction close;
};

namespace {

// bcrypt.dll is not a known DLL, so it is loaded by its full path in the
// system folder: a copy planted next to the executable is never taken.
HMODULE LoadCryptographyLibrary() {
  wchar_t path[MAX_PATH + 16];
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::memcpy(path + length, L"\\bcrypt.dll", sizeof(L"\\bcrypt.dll"));
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

RandomSource* OpenRandomSource() {
  ScopedHandle<ModuleTraits> module(LoadCryptographyLibrary());
  if (!module.valid()) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  auto open = reinterpret_cast<OpenAlgorithmFunction>(
      FindEntryPoint(module.get(), "BCryptOpenAlgorithmProvider"));
  auto generate = reinterpret_cast<GenerateFunction>(
      FindEntryPoint(module.get(), "BCryptGenRandom"));
  auto close = reinterpret_cast<CloseAlgorithmFunction>(
      FindEntryPoint(module.get(), "BCryptCloseAlgorithmProvider"));
  void* algorithm = nullptr;
  LONG opened = open && generate && close ? open(&algorithm, L"RNG", nullptr, 0)
                                          : static_cast<LONG>(0xC0000139);
  if (opened < 0) {
    NoteStatus(opened);
    return nullptr;
  }
  RandomSource* source = new (std::nothrow)
      RandomSource{std::move(module), algorithm, generate, close};
  // The provider is closed before its library goes; a close that fails
  // leaves nothing to do.
  if (source == nullptr) (void)close(algorithm, 0);
  return source;
}

bool DrawRandomBytes(RandomSource* source, uint8_t bytes[8]) {
  if (source == nullptr) return false;
  UCHAR drawn[8];
  LONG status = source->generate(source->algorithm, drawn, sizeof(drawn), 0);
  if (status < 0) {
    NoteStatus(status);
    return false;
  }
  std::memcpy(bytes, drawn, sizeof(drawn));
  return true;
}

void CloseRandomSource(RandomSource* source) {
  if (source == nullptr) return;
  // A close that fails leaves nothing to do; the library goes after it.
  (void)source->close(source->algorithm, 0);
  delete source;
}

int CountCommandLineArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return 0;
  LocalFree(arguments);
  return count;
}

bool GetSystemProgramFolder(PathBuffer* out) {
  wchar_t path[MAX_PATH];
#ifdef _WIN64
  // A 64-bit build still starts the 32-bit tools, as the 32-bit build does.
  UINT length = GetSystemWow64DirectoryW(path, MAX_PATH);
#else
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
#endif
  return AssignWide(path, length, out);
}

struct Process {
  ScopedWin32Handle process;
  ScopedWin32Handle thread;
};

Process* StartProcess(const char16_t* application,
                      const char16_t* command_line,
                      const StartupRecord& startup) {
  // CreateProcessW may write into the command line, so it gets a copy.
  size_t length = wcslen(Wide(command_line));
  wchar_t* writable = new (std::nothrow) wchar_t[length + 1];
  if (writable == nullptr) return nullptr;
  std::memcpy(writable, command_line, (length + 1) * sizeof(wchar_t));

  STARTUPINFOW start;
  std::memset(&start, 0, sizeof(start));
  start.cb = sizeof(start);
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = startup.show_window;
  PROCESS_INFORMATION started;
  std::memset(&started, 0, sizeof(started));
  BOOL ok = CreateProcessW(application ? Wide(application) : nullptr,
                           writable, nullptr, nullptr, FALSE,
                           NORMAL_PRIORITY_CLASS, nullptr, nullptr, &start,
                           &started);
  delete[] writable;
  if (!ok) return nullptr;

  ScopedWin32Handle process(started.hProcess);
  ScopedWin32Handle thread(started.hThread);
  return new (std::nothrow) Process{std::move(process), std::move(thread)};
}

void WaitForProcess(Process* process) {
  if (process == nullptr) return;
  // A wait that fails has nothing to wait for.
  (void)WaitForSingleObject(process->process.get(), INFINITE);
}

void CloseProcess(Process* process) {
  delete process;
}

}  // namespace platform
