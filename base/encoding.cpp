/*
 * Turns UTF-16 text into the bytes of a file within a byte budget. AppendEncodedText picks the
 * encoder, and each encoder measures its next step before writing it and stops at the first that
 * does not fit. The count returned is in UTF-16 units, not bytes, so a caller can resume from
 * there. The byte-order mark is made separately and takes nothing from the budget.
 */
#include "base/encoding.h"

#include <cstdint>
#include <limits>

std::string ByteOrderMark(TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf16Le)
    return std::string("\xFF\xFE", 2);
  return std::string("\xEF\xBB\xBF", 3);
}

static void PutUtf16Unit(std::string* out, char16_t unit) {
  out->push_back(static_cast<char>(unit & 0xFF));
  out->push_back(static_cast<char>(unit >> 8));
}

static size_t AppendUtf16LeText(std::u16string_view text, size_t room,
                                std::string* out) {
  size_t taken = 0;
  for (char16_t unit : text) {
    // A line feed becomes two units, hence 4 bytes. With room for 5, "a\n" writes only the "a": 3
    // bytes are left, and the CR is not written without its LF.
    size_t bytes = unit == u'\n' ? 4 : 2;
    if (bytes > room)
      break;
    room -= bytes;
    if (unit == u'\n')
      PutUtf16Unit(out, u'\r');
    PutUtf16Unit(out, unit);
    ++taken;
  }
  return taken;
}

// Must agree with PutUtf8 on every range, as the room is reduced by this length and not by what
// was written.
static size_t Utf8Length(uint32_t code_point) {
  if (code_point < 0x80)
    return 1;
  if (code_point < 0x800)
    return 2;
  return code_point < 0x10000 ? 3 : 4;
}

// The lead byte carries the top bits and each later byte six more: U+5E73 becomes E5 B9 B3.
static void PutUtf8(std::string* out, uint32_t code_point) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

static bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
static bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

static size_t AppendUtf8Text(std::u16string_view text, size_t room,
                             std::string* out) {
  size_t i = 0;
  while (i < text.size()) {
    char16_t unit = text[i];
    size_t units = 1;
    uint32_t code_point = unit;
    // A high half at the very end of the text counts as unpaired, so a caller that feeds text in
    // pieces must not cut between the halves.
    if (IsHighSurrogate(unit) && i + 1 < text.size() &&
        IsLowSurrogate(text[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      code_point = 0x10000u + ((unit - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
      units = 2;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      code_point = 0xFFFD;
    }
    size_t bytes = unit == u'\n' ? 2 : Utf8Length(code_point);
    if (bytes > room)
      break;
    room -= bytes;
    if (unit == u'\n')
      out->append("\r\n");
    else
      PutUtf8(out, code_point);
    i += units;
  }
  return i;
}

size_t AppendEncodedText(TextEncoding encoding, std::u16string_view text,
                         size_t room, std::string* out) {
  if (encoding == TextEncoding::kUtf16Le)
    return AppendUtf16LeText(text, room, out);
  return AppendUtf8Text(text, room, out);
}


