// Directory links as CreateSymbolicLinkW makes them, but through a held
// folder: the right to create symbolic links enabled for the call and
// given back after it, and a refusal that means the system makes no
// links at all told from one that concerns this link alone.
#pragma once

#include "platform/platform.h"

namespace guard {

// Makes `name` in the held folder a directory symbolic link to the
// absolute path `target` (MakeLinkIn), with the right to create symbolic
// links enabled for the call. kUnsupported when the token holds no such
// right or the file system sets no link's data. With `made_link`, a link
// made is handed out still open as it was made (see MakeLinkIn).
[[nodiscard]] platform::LinkResult MakeDirectoryLink(platform::Held* folder,
                                       const char16_t* name,
                                       const char16_t* target,
                                       platform::ScopedHeld* made_link = nullptr);

}  // namespace guard
