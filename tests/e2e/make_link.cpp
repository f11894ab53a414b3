// make_link.exe <link> <target> [remove]: one directory link made as the
// run makes it, set on a folder made through the link's held folder;
// exits with 0 when that says it made the link, 2 when something stands
// there, else with 1. With "remove", a link made is then removed as the
// reset removes one, through its folder's handle: 3 when that fails.
#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/held_folder.h"
#include "tests/by_path.h"

namespace {

// The link as itself, through the handle of the folder it is in.
bool RemoveThroughItsFolder(const wchar_t* link) {
  std::u16string path(reinterpret_cast<const char16_t*>(link));
  size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos) return false;
  std::u16string folder_path = path.substr(0, slash);
  if (folder_path.size() == 2) folder_path += u'\\';
  platform::HeldFolder folder;
  return folder.HoldFound(folder_path) &&
         platform::RemoveChild(folder.inside(),
                               path.substr(slash + 1).c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bool remove = argc == 4 && std::wcscmp(argv[3], L"remove") == 0;
  if (argc != 3 && !remove) return ERROR_BAD_ARGUMENTS;
  switch (by_path::MakeLinkIn(reinterpret_cast<const char16_t*>(argv[1]),
                              reinterpret_cast<const char16_t*>(argv[2]))) {
    case platform::LinkResult::kMade:
      return !remove || RemoveThroughItsFolder(argv[1]) ? 0 : 3;
    case platform::LinkResult::kTaken:
      return 2;
    default:
      return 1;
  }
}
