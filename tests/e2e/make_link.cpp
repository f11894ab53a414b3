// make_link.exe <link> <target>: one directory link made as the run makes
// it, set on a folder made through the link's held folder; exits with 0
// when that says it made the link, 2 when something stands there, else
// with 1.
#include <windows.h>

#include "tests/by_path.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return ERROR_BAD_ARGUMENTS;
  switch (by_path::MakeLinkIn(reinterpret_cast<const char16_t*>(argv[1]),
                              reinterpret_cast<const char16_t*>(argv[2]))) {
    case platform::LinkResult::kMade:
      return 0;
    case platform::LinkResult::kTaken:
      return 2;
    default:
      return 1;
  }
}
