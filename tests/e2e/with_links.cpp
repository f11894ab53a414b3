// with_links.exe <program> [arguments]: runs the program with
// link_stand_in.dll (next to this executable) loaded before its own code
// runs, so that its directory links are real under Wine; gives back its
// exit code, or 125 when it could not be started and 126 when the
// stand-in could not take the place of the system's call.
#include <windows.h>

#include "start_with_links.h"

int wmain() {
  PROCESS_INFORMATION program;
  DWORD exit_code =
      start_with_links::Start(start_with_links::CommandLineAfter(1), &program);
  if (exit_code != 0) return static_cast<int>(exit_code);
  if (WaitForSingleObject(program.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(program.hProcess, &exit_code))
    exit_code = start_with_links::kNotStarted;
  CloseHandle(program.hThread);
  CloseHandle(program.hProcess);
  return static_cast<int>(exit_code);
}
