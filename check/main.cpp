// The Windows entry of QuorvelCheck.exe: no window of its own, just the
// check; the report opens in Notepad.
#include <windows.h>

#include "check/check_run.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return RunCheck();
}
