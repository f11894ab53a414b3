// What the tests and fuzzers do by path, as a test names the entry. The
// run itself never works so: it opens its entries through the folders it
// holds for the whole run.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace by_path {

// The platform's operations inside a held folder: the folder the path
// ends in is held as found, links followed, for the one call.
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

// How the tests and fuzzers change or remove an entry on either machine
// as another program would, by path with Win32's rules; the executable
// has no such calls. Win32's side is tests/by_path_win32.cpp, the
// in-memory machine's is in tests/fake/fake_files.cpp.

// SetFileAttributesW.
bool SetAttributes(const char16_t* path, uint32_t attributes);

// RemoveDirectoryW: removes an empty folder, or a directory link as
// itself without entering its target.
bool RemoveEmptyDirectory(const char16_t* path);

// DeleteFileW: removes a file, or a file link as itself.
bool RemoveFile(const char16_t* path);

}  // namespace by_path
