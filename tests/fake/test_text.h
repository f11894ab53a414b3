// Text as the tests see it: UTF-8 and UTF-16LE both ways, names folded as
// the file system compares them, and the clock at the start of a log
// line. Written apart from base/ on purpose: a check that shared the
// product's encoder or case rule would agree with it on every fault.
#pragma once

#include <string>
#include <string_view>

namespace fake {

// UTF-8 bytes of `text`, a half surrogate pair as U+FFFD: for dumps,
// messages and expected file contents.
std::string Utf8(std::u16string_view text);

// UTF-16 of UTF-8 `bytes`; false when they are not well-formed UTF-8
// (shortest forms only, no surrogates, nothing past U+10FFFF).
bool DecodeUtf8(std::string_view bytes, std::u16string* out);

// `text` with every half of a surrogate pair replaced by U+FFFD, as it
// comes back from its UTF-8.
std::u16string WithHalvesReplaced(std::u16string_view text);

// UTF-16LE bytes (no BOM) of `text`, and back; an odd last byte is
// dropped.
std::string Utf16Le(std::u16string_view text);
std::u16string FromUtf16Le(std::string_view bytes);

// The upper case the file system compares names in: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic; other units stay as they are.
char16_t FoldUnit(char16_t c);
std::u16string Fold(std::u16string_view text);

// Whole-name equality without regard to case.
bool SameFolded(std::u16string_view a, std::u16string_view b);

// Lower-case hex of `bytes`, and back; false for text that is not pairs
// of hex digits.
std::string Hex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string* out);

// True when `line` (UTF-8, or any text whose ASCII is ASCII) starts with
// "HH:MM:SS\t", hours below 24 and minutes and seconds below 60.
bool StartsWithClock(std::string_view line);

}  // namespace fake
