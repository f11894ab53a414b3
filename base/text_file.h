// A text file written the way the C runtime writes a wide stream opened
// "wt" with an explicit encoding: the byte-order mark at open, then each
// write encoded with LF as CR LF.
#pragma once

#include <string_view>

#include "base/encoding.h"
#include "platform/platform.h"

struct TextFile {
  platform::File* file = nullptr;
  TextEncoding encoding = TextEncoding::kUtf16Le;

  bool is_open() const { return file != nullptr; }
};

// Creates or truncates the file at `path`, not shared, and writes the
// byte-order mark. False, with `out` left closed, when it cannot be opened.
bool OpenTextFile(const char16_t* path, TextEncoding encoding, TextFile* out);

// Writes `text` encoded; does nothing on a closed file.
void WriteText(TextFile* file, std::u16string_view text);

// Closes an open file; does nothing on a closed one.
void CloseTextFile(TextFile* file);
