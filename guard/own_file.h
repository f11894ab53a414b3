// Files the run writes (its log and settings, the library file and its
// copy): opened as themselves and checked on the handle that writes them,
// so that a link or a file swapped in after a look can never receive the
// bytes.
#pragma once

#include <string_view>

#include "base/path_buffer.h"
#include "guard/held_folder.h"
#include "platform/platform.h"

namespace guard {

// A plain file of the run's own: not a folder or a link, one name only
// (another name's content would change too), not read-only, hidden or
// system (kept by whoever set them), and `name` directly in the folder
// of `parent`.
bool IsOwnFileFacts(const platform::EntryFacts& facts,
                    const platform::EntryFacts& parent,
                    std::u16string_view name);

// The last component of `path` when `path` is `folder`'s own path joined
// with it; false for any other path.
bool NameInFolder(const HeldFolder& folder, const PathBuffer& path,
                  PathBuffer* name);

// Opens the file at `path`, which names an entry directly in `folder`, to
// be written from its start; with `create_only` only where nothing stands.
// It is opened by its name through the folder's handle, so a path that
// leads elsewhere by now cannot take it there. nullptr, with nothing
// written, when what is there is not the run's own.
[[nodiscard]] platform::ScopedFile OpenOwnFile(const HeldFolder& folder,
                                               const PathBuffer& path,
                                               bool create_only);

}  // namespace guard
