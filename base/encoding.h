// Byte encoders for the text files the run writes. They give exactly the
// bytes the C runtime's text mode gives with an explicit encoding: every
// LF is stored as CR LF; the byte-order mark is written at open.
#pragma once

#include <string>
#include <string_view>

enum class TextEncoding { kUtf16Le, kUtf8 };

// The byte-order mark that opens a file of `encoding`.
std::string ByteOrderMark(TextEncoding encoding);

// UTF-16LE bytes of `text`, each LF written as CR LF.
std::string EncodeUtf16LeText(std::u16string_view text);

// UTF-8 bytes of `text`, each LF written as CR LF. A unit that is half of
// a surrogate pair without its other half becomes U+FFFD, as the
// system's converter writes it.
std::string EncodeUtf8Text(std::u16string_view text);

std::string EncodeText(TextEncoding encoding, std::u16string_view text);
