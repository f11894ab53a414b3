#include "platform/directory_link.h"

#include "platform/platform.h"

namespace platform {

bool MakeCheckedDirectoryLink(const char16_t* link, const char16_t* target) {
  if (!MakeDirectoryLink(link, target))
    return false;
  // The entry itself must be a directory reparse point: a leftover real
  // folder under the same name is not the link that was asked for.
  uint32_t attributes = 0;
  return GetAttributes(link, &attributes) &&
         (attributes & kAttributeDirectory) &&
         (attributes & kAttributeReparsePoint);
}

}  // namespace platform
