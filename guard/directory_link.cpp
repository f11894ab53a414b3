#include "guard/directory_link.h"

namespace guard {

namespace {

// A token without the right, or a file system without symbolic links,
// refuses every link alike.
bool MakesNoLinks(uint32_t error) {
  return error == platform::kErrorPrivilegeNotHeld ||
         error == platform::kErrorNotSupported ||
         error == platform::kErrorInvalidFunction;
}

}  // namespace

platform::LinkResult MakeDirectoryLink(platform::Held* folder,
                                       const char16_t* name,
                                       const char16_t* target,
                                       platform::ScopedHeld* made_link) {
  // The right to create symbolic links is held disabled, even in an
  // elevated token, and a link's data is refused unless it is enabled:
  // CreateSymbolicLinkW enables it for its own call, and so does this.
  // The state found is given back, so that the programs the run starts
  // later get the token as it was.
  platform::ScopedSymlinkRight right(platform::EnableSymlinkRight());
  uint32_t error = 0;
  platform::Held* link = nullptr;
  platform::LinkResult made = platform::MakeLinkIn(
      folder, name, target, &error, made_link ? &link : nullptr);
  if (made_link) made_link->Reset(link);
  if (made == platform::LinkResult::kRefused && MakesNoLinks(error))
    return platform::LinkResult::kUnsupported;
  return made;
}

}  // namespace guard
