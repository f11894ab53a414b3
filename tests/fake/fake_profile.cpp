// GetPrivateProfileStringW on the machine's files: UTF-16LE after the
// FF FE mark, else 8-bit text in Windows-1252; first matching section and first
// matching key win; names are compared without regard to case, and
// blanks around lines, names (inside the brackets too) and values go.
#include <algorithm>

#include "tests/fake/machine_state.h"
#include "tests/fake/test_text.h"

namespace fake {
namespace {

// The reader's blanks: space, tab to CR, and ^Z (DOS end of file).
bool IsBlank(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x1A;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// An 8-bit profile is read in the ANSI code page, Windows-1252 on the
// machines the tests run on: Latin-1 but for 0x80-0x9F.
char16_t AnsiUnit(uint8_t byte) {
  static const char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

std::u16string DecodeProfile(const std::string& bytes) {
  std::u16string text;
  bool utf16 = bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
               static_cast<uint8_t>(bytes[1]) == 0xFE;
  if (!utf16) {
    for (char byte : bytes)
      text += AnsiUnit(static_cast<uint8_t>(byte));
    return text;
  }
  return FromUtf16Le(std::string_view(bytes).substr(2));
}

// Lines end in CR LF, LF or a lone CR.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
      ++end;
    start = end + 1;
  }
  return lines;
}

// An empty name never matches, so keys above the first section are out
// of reach.
bool SameName(std::u16string_view stored, std::u16string_view wanted) {
  return !wanted.empty() && SameFolded(stored, wanted);
}

// A "[name]" line: the name runs to the line's last "]".
bool SectionName(std::u16string_view line, std::u16string_view* name) {
  size_t close = line.rfind(u']');
  if (line.empty() || line.front() != u'[' ||
      close == std::u16string_view::npos)
    return false;
  *name = TrimBlanks(line.substr(1, close - 1));
  return true;
}

std::u16string_view StripQuotes(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The value of the first `key` in the first `section`; false when there is
// none, or the first such key has no "=".
bool FindValue(std::u16string_view text, std::u16string_view section,
               std::u16string_view key, std::u16string* value) {
  bool in_section = false;
  bool section_seen = false;
  for (std::u16string_view line : SplitLines(text)) {
    line = TrimBlanks(line);
    std::u16string_view name;
    if (SectionName(line, &name)) {
      if (section_seen)
        return false;
      in_section = SameName(name, section);
      section_seen = in_section;
      continue;
    }
    if (!in_section)
      continue;
    size_t equals = line.find(u'=');
    if (!SameName(TrimBlanks(line.substr(0, equals)), key))
      continue;
    if (equals == std::u16string_view::npos)
      return false;
    *value = std::u16string(StripQuotes(TrimBlanks(line.substr(equals + 1))));
    return true;
  }
  return false;
}

uint32_t CopyCut(std::u16string_view text, char16_t* out, uint32_t size) {
  size_t length = std::min<size_t>(text.size(), size - 1);
  std::copy_n(text.data(), length, out);
  out[length] = 0;
  return static_cast<uint32_t>(length);
}

// The profile reader drops trailing spaces from the fallback.
std::u16string_view TrimFallback(std::u16string_view fallback) {
  while (!fallback.empty() && fallback.back() == u' ')
    fallback.remove_suffix(1);
  return fallback;
}

}  // namespace
}  // namespace fake

namespace platform {

uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                           const char16_t* fallback, char16_t* out,
                           uint32_t size, const char16_t* path) {
  bool answered = fake::Count("ReadProfileString");
  if (size == 0 || !out)
    return 0;
  if (!answered) {
    out[0] = 0;
    return 0;
  }
  fake::Location where;
  std::u16string value;
  if (fake::LocateText(fake::TextOf(path), true, &where) && where.node &&
      where.node->kind == fake::NodeKind::kFile && !where.node->open &&
      fake::FindValue(fake::DecodeProfile(where.node->bytes),
                      fake::TrimBlanks(fake::TextOf(section)),
                      fake::TrimBlanks(fake::TextOf(key)), &value))
    return fake::CopyCut(value, out, size);
  return fake::CopyCut(fake::TrimFallback(fake::TextOf(fallback)), out, size);
}

}  // namespace platform
