// Files the client reads appear under their names whole or not at all:
// each is made under one of the run's temporary names in the held folder
// where it ends up, written with every write checked, flushed, and then
// moved to its name by its handle, relative to the folder's handle. A run
// cut short or a full disk leaves at most a temporary file, which the
// next run's reset removes.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/path_buffer.h"
#include "platform/held_folder.h"

// What became of a file to be made whole.
enum class WholeFile {
  kWritten,
  // What stands at the name is not the run's own to replace (a link, a
  // folder, a file with a second name, a read-only, hidden or system
  // file): it is left as it is.
  kRefused,
  // It could not be made: nothing changed under the name, and no
  // temporary file is left.
  kFailed,
};

// A new file under the first free temporary name in the held
// `folder`: empty, or a copy of the held file `copy_of` of at most
// `max_size` bytes. nullptr, with nothing left, when none can be made;
// `name` then holds no name of use.
platform::File* CreateTemporaryFile(const platform::HeldFolder& folder,
                                    platform::Held* copy_of, uint64_t max_size,
                                    PathBuffer* name);

// Flushes the temporary file `file` and moves it to `name` in `folder`,
// over a file there only with `replace`, then closes it. False, with the
// temporary file gone, when a step fails.
bool MoveIntoPlace(platform::File* file, const platform::HeldFolder& folder,
                   std::u16string_view name, bool replace);

// Makes `bytes` the whole content of the file `name` in the held folder,
// replacing the file there when it is the run's own, looked at as itself
// through the folder just before.
WholeFile WriteWholeFile(const platform::HeldFolder& folder,
                         std::u16string_view name, std::string_view bytes);

// Makes `bytes` the whole content of a new file `name` in the held
// folder, only where nothing stands: false when something does (the
// move replaces nothing), or it cannot be made whole.
bool WriteNewWholeFile(const platform::HeldFolder& folder,
                       std::u16string_view name, std::string_view bytes);
