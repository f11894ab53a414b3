/*
 * Converts UTF-16 text to UTF-8, UTF-16LE bytes and back, turns bytes into hex and back, folds
 * case and recognises a leading clock. The UTF-8 pair goes through whole code points: Utf8 joins
 * surrogates before AppendUtf8 splits the value into bytes, and DecodeUtf8 gathers the bits before
 * AppendUnits splits them into units again. Folding maps one unit to one unit through a table of
 * runs. Nothing is shared between calls but constant tables.
 */
#include "tests/fake/test_text.h"

#include <cstdint>

namespace fake {
namespace {

bool IsHighHalf(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowHalf(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHalf(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendUnits(uint32_t c, std::u16string* out) {
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
    return;
  }
  // U+1F600 becomes 0xF600 here; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
  // give 0xDE00.
  c -= 0x10000;
  out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// Length of the sequence a lead byte opens and the bits it carries; 0
// for a byte that cannot lead.
int SequenceLength(uint8_t lead, uint32_t* bits) {
  if (lead < 0x80) {
    *bits = lead;
    return 1;
  }
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only open an overlong one, so
  // two-byte leads start at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    *bits = lead & 0x1F;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    *bits = lead & 0x0F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    *bits = lead & 0x07;
    return 4;
  }
  return 0;
}

// Runs of lower-case units and how far their upper case lies from them;
// a step of 2 takes every other unit from `first`.
struct CaseRun {
  char16_t first;
  char16_t last;
  int step;
  int shift;
};

// The runs do not overlap, so their order does not matter. Units in the gaps stay as they are,
// such as U+00F7, the division sign.
constexpr CaseRun kCaseRuns[] = {
    {0x0061, 0x007A, 1, -0x20},  // a..z
    {0x00E0, 0x00F6, 1, -0x20},  // à..ö
    {0x00F8, 0x00FE, 1, -0x20},  // ø..þ
    {0x00FF, 0x00FF, 1, 0x79},   // ÿ to Ÿ
    {0x0101, 0x012F, 2, -1},     // ā..į
    {0x0133, 0x0137, 2, -1},     // ĳ..ķ
    {0x013A, 0x0148, 2, -1},     // ĺ..ň
    {0x014B, 0x0177, 2, -1},     // ŋ..ŷ
    {0x017A, 0x017E, 2, -1},     // ź..ž
    {0x03B1, 0x03C1, 1, -0x20},  // α..ρ
    {0x03C2, 0x03C2, 1, -0x1F},  // final ς to Σ
    {0x03C3, 0x03C9, 1, -0x20},  // σ..ω
    {0x0430, 0x044F, 1, -0x20},  // а..я
    {0x0450, 0x045F, 1, -0x50},  // ѐ..џ
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i consumes the low half, so
    // the loop does not meet it again as a lone one.
    if (IsHighHalf(c) && i + 1 < text.size() && IsLowHalf(text[i + 1]))
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (IsHalf(c))
      c = 0xFFFD;
    AppendUtf8(c, &out);
  }
  return out;
}

// On failure `out` keeps what was decoded before the bad sequence, so callers must go by the
// result.
bool DecodeUtf8(std::string_view bytes, std::u16string* out) {
  // Smallest value that needs a sequence of each length, indexed by that length: E0 80 80 decodes
  // to 0, below 0x800, and is refused as overlong.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  out->clear();
  size_t i = 0;
  while (i < bytes.size()) {
    uint32_t c = 0;
    int length = SequenceLength(static_cast<uint8_t>(bytes[i]), &c);
    if (length == 0 || i + length > bytes.size())
      return false;
    for (int k = 1; k < length; ++k) {
      uint8_t next = static_cast<uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < kSmallest[length] || c > 0x10FFFF || IsHalf(c))
      return false;
    AppendUnits(c, out);
    i += length;
  }
  return true;
}

// Pairs halves by the same rule as Utf8, so decoding what Utf8 wrote gives exactly this text.
std::u16string WithHalvesReplaced(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsHighHalf(c) && i + 1 < text.size() && IsLowHalf(text[i + 1])) {
      out.push_back(c);
      out.push_back(text[++i]);
    } else {
      out.push_back(IsHalf(c) ? u'\uFFFD' : c);
    }
  }
  return out;
}

std::string Utf16Le(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

std::u16string FromUtf16Le(std::string_view bytes) {
  std::u16string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The casts come first because char may be signed: a low byte of 0xFF would otherwise widen to
    // -1 and overwrite the high byte.
    out.push_back(static_cast<char16_t>(
        static_cast<uint8_t>(bytes[i]) |
        (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return out;
}

char16_t FoldUnit(char16_t c) {
  for (const CaseRun& run : kCaseRuns) {
    // In the run from 0x0101 by 2, 0x0103 folds to 0x0102, while 0x0102 itself lies at an odd
    // distance and stays.
    if (c >= run.first && c <= run.last && (c - run.first) % run.step == 0)
      return static_cast<char16_t>(c + run.shift);
  }
  return c;
}

std::u16string Fold(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded)
    c = FoldUnit(c);
  return folded;
}

bool SameFolded(std::u16string_view a, std::u16string_view b) {
  // Folding never changes the length, so texts of different sizes can be told apart without it.
  return a.size() == b.size() && Fold(a) == Fold(b);
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xF]);
  }
  return out;
}

bool FromHex(std::string_view hex, std::string* out) {
  out->clear();
  if (hex.size() % 2 != 0)
    return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0)
      return false;
    out->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

bool StartsWithClock(std::string_view line) {
  // The size test must come first, as the fixed positions up to line[8] are read after it.
  if (line.size() < 9 || line[2] != ':' || line[5] != ':' || line[8] != '\t')
    return false;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!IsDigit(line[i]))
      return false;
  }
  // Hours need both digits, since 19 passes and 24 does not; for minutes and seconds a tens digit
  // below 6 is enough.
  int hours = (line[0] - '0') * 10 + (line[1] - '0');
  return hours < 24 && line[3] < '6' && line[6] < '6';
}

}  // namespace fake
