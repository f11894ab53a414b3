// Deleting by wildcard as the shell's silent delete does, but with our
// own walk: a link is removed as itself and its target is never entered,
// which no shell implementation promises, and every folder the walk is in
// is held, so that nothing can be swapped in under it.
#pragma once

#include <cstdint>
#include <string_view>

#include "guard/held_folder.h"

namespace guard {

// Deletes every entry of the held `folder` whose long name matches
// `name_pattern` ("*.*", "*.acf"), and every matching entry in its
// subfolders at any depth; folders go with their content. Links are
// removed by name, never followed; a subfolder is entered only once it
// is held and its handle shows a real folder directly inside the one
// above. Read-only, hidden and system entries go like any other, except
// a read-only file with another name (its bit is theirs too); names a
// path cannot address stay, and so does whatever cannot be deleted.
// False when a matching entry stayed or may have: a folder on the way
// could not be listed to its end, or held. Nothing happens in a folder
// that is not held as the run's own.
[[nodiscard]] bool DeleteMatching(const HeldFolder& folder, std::u16string_view name_pattern);

// Deletes every plain file directly in the held `folder` (no folder, no
// link) whose long name `is_match` takes, through the handle the run
// makes its files through (a folder held as found may lead through a
// link), as DeleteMatching deletes. False when one stayed or may have.
// Nothing happens in a folder that is not held.
[[nodiscard]] bool DeleteMatchingFiles(const HeldFolder& folder,
                                       bool (*is_match)(std::u16string_view name));

// Deletes the entry `name` of the held `folder`, of the attributes its
// listing gave: a link as itself, a folder depth first with everything in
// it, a file. False when it is still there.
[[nodiscard]] bool DeleteEntry(const HeldFolder& folder, std::u16string_view name,
                 uint32_t attributes);

}  // namespace guard
