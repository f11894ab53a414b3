#include "base/encoding.h"

#include <cstdint>

std::string ByteOrderMark(TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf16Le)
    return std::string("\xFF\xFE", 2);
  return std::string("\xEF\xBB\xBF", 3);
}

static void PutUtf16Unit(std::string* out, char16_t unit) {
  out->push_back(static_cast<char>(unit & 0xFF));
  out->push_back(static_cast<char>(unit >> 8));
}

std::string EncodeUtf16LeText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) {
    if (unit == u'\n')
      PutUtf16Unit(&out, u'\r');
    PutUtf16Unit(&out, unit);
  }
  return out;
}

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

std::string EncodeUtf8Text(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit == u'\n') {
      out.append("\r\n");
    } else if (IsHighSurrogate(unit) && i + 1 < text.size() &&
               IsLowSurrogate(text[i + 1])) {
      uint32_t high = unit - 0xD800u;
      uint32_t low = text[++i] - 0xDC00u;
      PutUtf8(&out, 0x10000u + (high << 10) + low);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      PutUtf8(&out, 0xFFFD);
    } else {
      PutUtf8(&out, unit);
    }
  }
  return out;
}

std::string EncodeText(TextEncoding encoding, std::u16string_view text) {
  if (encoding == TextEncoding::kUtf16Le)
    return EncodeUtf16LeText(text);
  return EncodeUtf8Text(text);
}
