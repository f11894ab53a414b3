// Directory listings as the run may use them: the find handle is owned
// and closed on every path, and only entries that the run can address by
// their own name come out.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace guard {

// Every entry of a folder, as FindFirstFileW reads the pattern.
constexpr char16_t kEverythingPattern[] = u"*.*";

// False for names that a Win32 path would lead somewhere else: "." and
// "..", a name ending in a dot or a space (the path drops them and names
// a sibling), and a reserved device name such as CON, NUL, COM1 or COM¹, also
// with an extension (the path names the device).
bool IsAddressableName(std::u16string_view name);

// The entries of `folder` whose own long names match `name_pattern`
// ("*.*", "*.acf"): a short 8.3 name that matches where the long one
// does not lets nothing through. Entries that are not addressable are
// passed over.
class DirectoryListing {
 public:
  DirectoryListing(std::u16string_view folder,
                   std::u16string_view name_pattern);

  // False when the folder could not be listed or the system found no
  // match at all.
  bool opened() const { return listing_.valid(); }

  // The next entry in the file system's order; false at the end.
  [[nodiscard]] bool Next(platform::DirectoryEntry* entry);

  // After Next said false: true when the listing gave every entry, false
  // when it could not be opened or failed on the way.
  bool complete() const {
    return listing_.valid() && platform::ListedToTheEnd(listing_.get());
  }

 private:
  platform::ScopedListing listing_;
  bool first_pending_ = false;
  std::u16string name_pattern_;
  platform::DirectoryEntry first_;
};

}  // namespace guard
