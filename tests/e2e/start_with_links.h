// Starting a program with link_stand_in.dll (next to the starting
// executable) loaded before its own code runs, so that its directory links
// are real under Wine. Shared by with_links.exe and terminate_after.exe.
#pragma once

#include <windows.h>

#include <string>

namespace start_with_links {

// The exit codes of the starting programs when the program never ran.
constexpr DWORD kNotStarted = 125;
constexpr DWORD kNoStandIn = 126;

// The command line past its first `words` words, as given: the program's
// name is passed on just as it was written. A word ends at a blank outside
// quotes; no escapes apply to these words.
inline const wchar_t* CommandLineAfter(int words) {
  const wchar_t* at = GetCommandLineW();
  for (int word = 0; word < words; ++word) {
    bool quoted = false;
    for (; *at != L'\0'; ++at) {
      if (*at == L'"') quoted = !quoted;
      else if (!quoted && (*at == L' ' || *at == L'\t')) break;
    }
    while (*at == L' ' || *at == L'\t') ++at;
  }
  return at;
}

inline std::wstring StandInPath() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) +
         L"link_stand_in.dll";
}

// LoadLibraryW run in the process by a thread of its own; kernel32 lies
// at the same address in every process of the prefix.
inline bool LoadStandIn(HANDLE process, const std::wstring& dll) {
  SIZE_T size = (dll.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, size,
                                MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return false;
  bool loaded = false;
  auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(
          GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
  if (load != nullptr &&
      WriteProcessMemory(process, remote, dll.c_str(), size, nullptr)) {
    HANDLE thread =
        CreateRemoteThread(process, nullptr, 0, load, remote, 0, nullptr);
    if (thread != nullptr) {
      DWORD module = 0;
      loaded = WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0 &&
               GetExitCodeThread(thread, &module) && module != 0;
      CloseHandle(thread);
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return loaded;
}

// Starts `command` suspended, loads the stand-in into it and lets it run;
// 0 with `program` filled (its handles the caller's to close), or the
// exit code that says why it never ran.
inline DWORD Start(std::wstring command, PROCESS_INFORMATION* program) {
  std::wstring dll = StandInPath();
  if (command.empty() || dll.empty()) return kNotStarted;
  STARTUPINFOW start = {};
  start.cb = sizeof(start);
  *program = PROCESS_INFORMATION{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr, nullptr, &start, program))
    return kNotStarted;
  if (!LoadStandIn(program->hProcess, dll)) {
    TerminateProcess(program->hProcess, kNoStandIn);
    CloseHandle(program->hThread);
    CloseHandle(program->hProcess);
    *program = PROCESS_INFORMATION{};
    return kNoStandIn;
  }
  ResumeThread(program->hThread);
  return 0;
}

}  // namespace start_with_links
