// Deleting by wildcard as the shell's silent delete does, but with our
// own walk: a link is removed as itself and its target is never entered,
// which no shell implementation promises.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Deletes every entry of `folder` whose long name matches `name_pattern`
// ("*.*", "*.acf"), and every matching entry in its subfolders at any
// depth; folders go with their content. Nothing happens when `folder`
// is itself a link. Links are removed, never followed, also while
// looking through subfolders; a folder is entered only after its path
// is confirmed to be that real folder. Read-only, hidden and system
// entries go like any other, except a read-only file with another name
// (its bit is theirs too); names a path cannot address stay, and so
// does whatever cannot be deleted. False when a matching entry stayed
// or may have: a folder on the way could not be listed to its end.
bool DeleteMatching(std::u16string_view folder, std::u16string_view name_pattern);

// Deletes one entry of the given attributes: a link as itself, a folder
// depth first with everything in it, a file. False when it is still there.
bool DeleteEntry(std::u16string_view path, uint32_t attributes);

}  // namespace platform
