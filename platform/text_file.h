// A text file written the way the C runtime writes a wide stream opened
// "wt" with an explicit encoding: the byte-order mark at open, then each
// write encoded with LF as CR LF. The bytes go through a buffer, so that
// a run makes a handful of writes rather than one per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/encoding.h"
#include "platform/platform.h"

// Encoded bytes are held back until this many are waiting.
constexpr size_t kTextFileBufferSize = 64 * 1024;

struct TextFile {
  platform::File* file = nullptr;
  TextEncoding encoding = TextEncoding::kUtf16Le;
  // Encoded bytes not yet written, room for a full buffer taken at open.
  std::string pending;

  bool is_open() const { return file != nullptr; }
};

// Creates or truncates the file at `path`, not shared, and writes the
// byte-order mark. False, with `out` left closed, when it cannot be opened.
bool OpenTextFile(const char16_t* path, TextEncoding encoding, TextFile* out);

// Writes `text` encoded; does nothing on a closed file. Nothing reaches
// the disk before the buffer is full or the file is closed.
void WriteText(TextFile* file, std::u16string_view text);

// Writes what is held back and closes an open file; does nothing on a
// closed one. Whoever reads the file or starts another program must
// close it first.
void CloseTextFile(TextFile* file);
