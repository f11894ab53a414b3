// The platform's operations inside a held folder, reached by a path as a
// test names the entry: the folder the path ends in is held as found,
// links followed, for the one call. The run itself never works so: it
// opens its entries through the folders it holds for the whole run.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace by_path {

platform::File* OpenFileForWriting(const char16_t* path, bool create_only,
                                   platform::EntryFacts* facts);

// The file at `from`, held with links followed, copied to a new file of
// at most `max_size` bytes.
bool CopyToNewFile(const char16_t* from, const char16_t* to,
                   uint64_t max_size = UINT64_MAX);

// As the run makes a link: the right to create symbolic links enabled
// for the call (MakeDirectoryLink).
platform::LinkResult MakeLinkIn(const char16_t* link, const char16_t* target);

// MakeLinkIn of the platform alone, with the token as it is, and the
// error that refused the link's data.
platform::LinkResult MakeLinkData(const char16_t* link, const char16_t* target,
                                  uint32_t* error);

}  // namespace by_path
