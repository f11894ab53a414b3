#include "platform/directory_link.h"

#include "platform/platform.h"

namespace platform {

bool MakeCheckedDirectoryLink(const char16_t* link, const char16_t* target) {
  // CreateSymbolicLinkW refuses a path that is taken; checked first, an
  // entry left there cannot pass for the link afterwards.
  if (PathExists(link))
    return false;
  return MakeDirectoryLink(link, target) && PathExists(link);
}

}  // namespace platform
