// make_link.exe [--in-folder] <link> <target>: one directory link made as
// the run makes it. Plain, one CreateSymbolicLinkW call (the fixed path's
// link); exits with 0 when the call said it made the link, else with the
// error the call left. With --in-folder, the link's folder is held and the
// link set on a folder made through it (the mapping's links); exits with
// 0 when that says it made the link, else with 1.
#include <windows.h>

#include <cwchar>

#include "tests/by_path.h"

int wmain(int argc, wchar_t** argv) {
  bool in_folder = argc == 4 && std::wcscmp(argv[1], L"--in-folder") == 0;
  if (argc != 3 && !in_folder) return ERROR_BAD_ARGUMENTS;
  const wchar_t* link = argv[argc - 2];
  const wchar_t* target = argv[argc - 1];
  if (in_folder)
    return by_path::MakeLinkIn(reinterpret_cast<const char16_t*>(link),
                               reinterpret_cast<const char16_t*>(target))
               ? 0
               : 1;
  SetLastError(ERROR_SUCCESS);
  if (CreateSymbolicLinkW(link, target, SYMBOLIC_LINK_FLAG_DIRECTORY))
    return 0;
  DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? static_cast<int>(error) : -1;
}
