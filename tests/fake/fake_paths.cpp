// How the in-memory machine reads a path, as Win32 and NTFS read it.
//
// A Win32 path loses trailing dots and spaces the way Wine 8 and Windows
// drop them (measured under Wine): the last name loses all of them
// ("lib. " opens "lib"), a name before a separator loses one trailing
// dot and keeps its spaces ("lib.\x" opens "lib\x", "Dots...\x" opens
// "Dots..\x", "G3 \x" stays "G3 \x"), and a name that ends up empty is
// dropped. Its last name, if it is a DOS device (CON, nul.txt, ...),
// names the device and no entry. A "\\?\" path is taken literally:
// backslashes only, no "." or "..", no trimming, no devices, up to
// 32767 units.
#include "tests/fake/fake_machine.h"
#include "tests/fake/machine_state.h"

namespace fake {
namespace {

constexpr std::u16string_view kLiteralPrefix = u"\\\\?\\";

// NTFS holds at most 255 units in one name.
constexpr size_t kMaxNameLength = 255;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "X:" and a separator (only a backslash in a literal path).
bool ParseDrive(std::u16string_view text, bool literal, char16_t* drive) {
  if (text.size() < 3 || text[1] != u':' ||
      !(literal ? text[2] == u'\\' : IsSeparator(text[2])))
    return false;
  char16_t letter = FoldUnit(text[0]);
  if (letter < u'A' || letter > u'Z')
    return false;
  *drive = letter;
  return true;
}

// One name of a Win32 path; `last` when nothing follows it, not even a
// separator.
bool AddComponent(std::u16string_view piece, bool last, ParsedPath* out) {
  if (piece.empty() || piece == u".")
    return true;
  if (piece == u"..") {
    if (!out->parts.empty())
      out->parts.pop_back();
    return true;
  }
  if (last)
    piece = TrimLastComponent(piece);
  else if (piece.back() == u'.')
    piece.remove_suffix(1);
  if (piece.empty()) {
    out->trailing_separator = last && !out->parts.empty();
    return true;
  }
  // "..." loses a dot but is not taken back: no entry can be named "..".
  if (piece == u".." || !IsValidName(piece) || (last && IsDeviceName(piece)))
    return false;
  out->parts.emplace_back(piece);
  return true;
}

bool ParseLiteral(std::u16string_view text, ParsedPath* out) {
  *out = ParsedPath();
  if (text.size() > kMaxLiteralPathLength || !ParseDrive(text, true, &out->drive))
    return false;
  size_t start = 3;
  while (start < text.size()) {
    size_t end = text.find(u'\\', start);
    if (end == std::u16string_view::npos)
      end = text.size();
    std::u16string_view piece = text.substr(start, end - start);
    if (!IsValidName(piece) || piece == u"." || piece == u"..")
      return false;
    out->parts.emplace_back(piece);
    start = end + 1;
  }
  out->trailing_separator = !out->parts.empty() && text.back() == u'\\';
  return true;
}

// The names of a Win32 path from `start` on, appended to `out`.
bool AddWin32Components(std::u16string_view text, size_t start,
                        ParsedPath* out) {
  out->trailing_separator = false;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end]))
      ++end;
    if (!AddComponent(text.substr(start, end - start), end == text.size(),
                      out))
      return false;
    start = end + 1;
  }
  if (!out->parts.empty() && IsSeparator(text.back()))
    out->trailing_separator = true;
  return true;
}

}  // namespace

bool IsLiteralPath(std::u16string_view text) {
  return text.starts_with(kLiteralPrefix);
}

std::u16string_view TrimLastComponent(std::u16string_view name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' '))
    name.remove_suffix(1);
  return name;
}

bool IsDeviceName(std::u16string_view name) {
  std::u16string base = Fold(name.substr(0, name.find(u'.')));
  while (!base.empty() && base.back() == u' ')
    base.pop_back();
  if (base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL")
    return true;
  if (base.size() != 4 || !(base.starts_with(u"COM") || base.starts_with(u"LPT")))
    return false;
  // Windows counts the superscripts 1, 2 and 3 as digits here too.
  char16_t digit = base[3];
  return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' ||
         digit == u'\u00B2' || digit == u'\u00B3';
}

namespace {

// ParsePath without the 259-unit limit of a Win32 path.
bool ParseAtAnyLength(std::u16string_view text, ParsedPath* out) {
  if (IsLiteralPath(text))
    return ParseLiteral(text.substr(kLiteralPrefix.size()), out);
  *out = ParsedPath();
  return ParseDrive(text, false, &out->drive) &&
         AddWin32Components(text, 3, out);
}

}  // namespace

bool ParsePath(std::u16string_view text, ParsedPath* out) {
  if (!IsLiteralPath(text) && text.size() > kMaxPathLength)
    return false;
  return ParseAtAnyLength(text, out);
}

std::vector<std::u16string> PathNames(std::u16string_view path) {
  ParsedPath parsed;
  if (!ParseAtAnyLength(path, &parsed))
    return {};
  std::vector<std::u16string> names = {{parsed.drive, u':'}};
  names.insert(names.end(), parsed.parts.begin(), parsed.parts.end());
  return names;
}

bool ParseStoredPath(std::u16string_view text, ParsedPath* out) {
  if (IsLiteralPath(text))
    text.remove_prefix(kLiteralPrefix.size());
  return ParseLiteral(text, out);
}

std::u16string PathKey(const ParsedPath& path) {
  std::u16string key = {path.drive, u':', u'\\'};
  for (size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0)
      key += u'\\';
    key += Fold(path.parts[i]);
  }
  return key;
}

bool IsValidName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameLength)
    return false;
  for (char16_t c : name) {
    if (c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) !=
                        std::u16string_view::npos)
      return false;
  }
  return true;
}

}  // namespace fake
