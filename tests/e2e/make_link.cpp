// make_link.exe <link> <target>: one CreateSymbolicLinkW call for a
// directory link, as the run makes it; exits with 0 when the call said
// it made the link, else with the error the call left.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return ERROR_BAD_ARGUMENTS;
  SetLastError(ERROR_SUCCESS);
  if (CreateSymbolicLinkW(argv[1], argv[2], SYMBOLIC_LINK_FLAG_DIRECTORY))
    return 0;
  DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? static_cast<int>(error) : -1;
}
