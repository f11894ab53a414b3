// Byte encoders for the text files the run writes. They give exactly the
// bytes the C runtime's text mode gives with an explicit encoding: every
// LF is stored as CR LF; the byte-order mark is written at open.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TextEncoding { kUtf16Le, kUtf8 };

// The byte-order mark that opens a file of `encoding`.
std::string ByteOrderMark(TextEncoding encoding);

// Appends to `out` the bytes of as much of `text` as fits in `room`
// bytes, each LF written as CR LF; returns the units taken. A surrogate
// pair is taken whole or not at all. In UTF-8 a unit that is half of a
// pair without its other half becomes U+FFFD, as the system's converter
// writes it.
size_t AppendEncodedText(TextEncoding encoding, std::u16string_view text,
                         size_t room, std::string* out);
