// The Windows entry: no window, no message loop, just the run.
#include <windows.h>

#include "app/run.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A drive without media must fail existence tests silently, never with
  // a system dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  return RunQuorvel();
}
