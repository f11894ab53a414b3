// drive_type.exe <root>: exits with GetDriveTypeW of the root ("D:\"), so
// that a suite can see which kind of drive Wine made of a letter.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 255;
  return static_cast<int>(GetDriveTypeW(argv[1]));
}
