#include "platform/directory_link.h"

#include "platform/platform.h"

namespace platform {

bool MakeCheckedDirectoryLink(const char16_t* link, const char16_t* target) {
  return MakeDirectoryLink(link, target) && PathExists(link);
}

}  // namespace platform
