// A text file written the way the C runtime writes a wide stream opened
// "wt" with an explicit encoding: the byte-order mark at open, then each
// write encoded with LF as CR LF. The bytes go through a buffer, so that
// a run makes a handful of writes rather than one per line; every write
// is checked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/encoding.h"
#include "base/path_buffer.h"
#include "guard/held_folder.h"
#include "platform/platform.h"

namespace guard {

// Encoded bytes are held back until this many are waiting.
constexpr size_t kTextFileBufferSize = 64 * 1024;

struct TextFile {
  platform::ScopedFile file;
  TextEncoding encoding = TextEncoding::kUtf16Le;
  // Encoded bytes not yet written, room for a full buffer taken at open.
  std::string pending;
  // A write did not go through: what the file holds is not what was
  // written to it, and nothing more is written.
  bool failed = false;

  bool is_open() const { return file.valid(); }
};

// Opens the file at `path`, directly in `folder`, from its start, not
// shared, and writes the byte-order mark; with `create_only`, only where
// nothing stands. False, with `out` left closed, when it cannot be opened
// or is not the run's own to write (see guard/own_file.h).
[[nodiscard]] bool OpenTextFile(const guard::HeldFolder& folder, const PathBuffer& path,
                  TextEncoding encoding, TextFile* out,
                  bool create_only = false);

// Writes `text` encoded; does nothing on a closed or failed file. A text
// goes out whole: when it does not fit the room left in the buffer, what
// is held back is written first, so a file cut short after any write
// ends at the end of a text, unless one text is larger than the buffer.
void WriteText(TextFile* file, std::u16string_view text);

// Writes what is held back; false when this or an earlier write failed.
[[nodiscard]] bool WriteOutText(TextFile* file);

// Writes what is held back and closes an open file; does nothing on a
// closed one. False when a write failed. Whoever reads the file or
// starts another program must close it first.
bool CloseTextFile(TextFile* file);

}  // namespace guard
