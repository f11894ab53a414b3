// The Windows entry: no window, no message loop, just the run.
#include <windows.h>

#include "app/run.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return RunQuorvel();
}
