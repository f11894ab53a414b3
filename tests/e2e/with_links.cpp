// with_links.exe <program> [arguments]: runs the program with
// link_stand_in.dll (next to this executable) loaded before its own code
// runs, so that its directory links are real under Wine; gives back its
// exit code, or 125 when it could not be started and 126 when the
// stand-in could not take the place of the system's call.
#include <windows.h>

#include <string>

namespace {

constexpr DWORD kNotStarted = 125;
constexpr DWORD kNoStandIn = 126;

// The command line past our own name, as given: the program's name is
// passed on just as it was written.
const wchar_t* ProgramCommandLine() {
  const wchar_t* at = GetCommandLineW();
  // The first word ends at a blank outside quotes; no escapes apply to it.
  bool quoted = false;
  for (; *at != L'\0'; ++at) {
    if (*at == L'"') quoted = !quoted;
    else if (!quoted && (*at == L' ' || *at == L'\t')) break;
  }
  while (*at == L' ' || *at == L'\t') ++at;
  return at;
}

std::wstring StandInPath() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) +
         L"link_stand_in.dll";
}

// LoadLibraryW run in the process by a thread of its own; kernel32 lies
// at the same address in every process of the prefix.
bool LoadStandIn(HANDLE process, const std::wstring& dll) {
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

}  // namespace

int wmain() {
  std::wstring command = ProgramCommandLine();
  std::wstring dll = StandInPath();
  if (command.empty() || dll.empty()) return kNotStarted;
  STARTUPINFOW start = {};
  start.cb = sizeof(start);
  PROCESS_INFORMATION program = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr, nullptr, &start, &program))
    return kNotStarted;
  DWORD exit_code = kNoStandIn;
  if (LoadStandIn(program.hProcess, dll)) {
    ResumeThread(program.hThread);
    if (WaitForSingleObject(program.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(program.hProcess, &exit_code))
      exit_code = kNotStarted;
  } else {
    TerminateProcess(program.hProcess, kNoStandIn);
  }
  CloseHandle(program.hThread);
  CloseHandle(program.hProcess);
  return static_cast<int>(exit_code);
}
