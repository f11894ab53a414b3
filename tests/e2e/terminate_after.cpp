// terminate_after.exe <microseconds> <file> <program> [arguments]: runs
// the program as with_links.exe does and, once <file> exists and that
// many microseconds more have passed, ends it with TerminateProcess, as a
// task's time limit, a shutdown or a crash ends a run. Prints
// "terminated after_us=<n>" when it cut the program short, or
// "ended=<exit code> after_us=<n>" when the program ended first, the time
// counted from the moment the file was seen (0 when it never was). Exits
// with 0, or 125 when the program could not be started and 126 when the
// stand-in could not take the place of the system's call.
#include <windows.h>

#include <cwchar>
#include <string>

#include "start_with_links.h"

namespace {

constexpr UINT kTerminatedCode = 0xdead;

void Print(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(),
            static_cast<DWORD>(text.size()), &written, nullptr);
}

long long Microseconds() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return count.QuadPart * 1000000 / frequency.QuadPart;
}

bool Exists(const wchar_t* path) {
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Waits for `file` to appear, woken by changes of names in its folder;
// false when the program ended first.
bool AwaitFile(HANDLE program, const wchar_t* file) {
  std::wstring folder(file);
  folder.resize(folder.find_last_of(L'\\') + 1);
  HANDLE changes = FindFirstChangeNotificationW(folder.c_str(), FALSE,
                                                FILE_NOTIFY_CHANGE_FILE_NAME);
  bool seen = false;
  for (;;) {
    if (Exists(file)) {
      seen = true;
      break;
    }
    HANDLE waits[] = {program, changes};
    DWORD count = changes == INVALID_HANDLE_VALUE ? 1 : 2;
    // The timeout covers a change the notification missed.
    if (WaitForMultipleObjects(count, waits, FALSE, 5) == WAIT_OBJECT_0) break;
    if (count == 2) FindNextChangeNotification(changes);
  }
  if (changes != INVALID_HANDLE_VALUE) FindCloseChangeNotification(changes);
  return seen;
}

// Waits `delay` microseconds from `start`, the last stretch without
// sleeping; false when the program ended first.
bool AwaitDelay(HANDLE program, long long start, long long delay) {
  for (;;) {
    long long left = start + delay - Microseconds();
    if (left <= 0) return true;
    DWORD wait = left > 2000 ? static_cast<DWORD>(left / 1000 - 1) : 0;
    if (WaitForSingleObject(program, wait) == WAIT_OBJECT_0) return false;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return static_cast<int>(start_with_links::kNotStarted);
  long long delay = std::wcstoll(argv[1], nullptr, 10);
  const wchar_t* file = argv[2];
  PROCESS_INFORMATION program;
  DWORD failure =
      start_with_links::Start(start_with_links::CommandLineAfter(3), &program);
  if (failure != 0) return static_cast<int>(failure);
  long long seen = 0;
  bool cut = false;
  if (AwaitFile(program.hProcess, file)) {
    seen = Microseconds();
    cut = AwaitDelay(program.hProcess, seen, delay) &&
          TerminateProcess(program.hProcess, kTerminatedCode);
  }
  long long elapsed = seen == 0 ? 0 : Microseconds() - seen;
  WaitForSingleObject(program.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(program.hProcess, &exit_code);
  CloseHandle(program.hThread);
  CloseHandle(program.hProcess);
  Print((cut ? std::string("terminated")
             : "ended=" + std::to_string(exit_code)) +
        " after_us=" + std::to_string(elapsed) + "\n");
  return 0;
}
