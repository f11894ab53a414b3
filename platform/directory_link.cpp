#include "platform/directory_link.h"

namespace platform {

namespace {

// The right to create symbolic links is held disabled, even in an
// elevated token, and a link's data is refused unless it is enabled:
// CreateSymbolicLinkW enables it for its own call, and so does this. The
// state found is given back, so that the programs the run starts later
// get the token as it was.
class ScopedSymlinkRight {
 public:
  ScopedSymlinkRight() : right_(EnableSymlinkRight()) {}
  ~ScopedSymlinkRight() {
    if (right_)
      RestoreSymlinkRight(right_);
  }
  ScopedSymlinkRight(const ScopedSymlinkRight&) = delete;
  ScopedSymlinkRight& operator=(const ScopedSymlinkRight&) = delete;

 private:
  SymlinkRight* right_;
};

// A token without the right, or a file system without symbolic links,
// refuses every link alike.
bool MakesNoLinks(uint32_t error) {
  return error == kErrorPrivilegeNotHeld || error == kErrorNotSupported ||
         error == kErrorInvalidFunction;
}

}  // namespace

LinkResult MakeDirectoryLink(Held* folder, const char16_t* name,
                             const char16_t* target, Held** made_link) {
  ScopedSymlinkRight right;
  uint32_t error = 0;
  LinkResult made = MakeLinkIn(folder, name, target, &error, made_link);
  if (made == LinkResult::kRefused && MakesNoLinks(error))
    return LinkResult::kUnsupported;
  return made;
}

}  // namespace platform
