// The tests' own text helpers: every check of encoded files and folded
// names rests on them, so a slip here would hide the same slip in the
// product.
#include "tests/fake/test_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TestTextTest, Utf8DecodesOnlyWellFormedText) {
  struct Case {
    std::string bytes;
    bool ok;
    std::u16string text;
  } cases[] = {
      {"", true, u""},
      {"a\xC3\xA9\xE6\xB8\xB8", true, u"aé游"},
      {"\xF0\x9F\x98\x80", true, u"\U0001F600"},
      {"\xC0\xAF", false, u""},              // overlong
      {"\xE0\x80\xAF", false, u""},          // overlong
      {"\xED\xA0\x80", false, u""},          // a surrogate half
      {"\xF4\x90\x80\x80", false, u""},      // past U+10FFFF
      {"\xE6\xB8", false, u""},              // cut short
      {"\xC3\x28", false, u""},              // no continuation
      {"\x80", false, u""},                  // continuation first
  };
  for (const Case& c : cases) {
    std::u16string text;
    EXPECT_EQ(fake::DecodeUtf8(c.bytes, &text), c.ok) << fake::Hex(c.bytes);
    if (c.ok) {
      EXPECT_EQ(text, c.text) << fake::Hex(c.bytes);
    }
  }
}

TEST(TestTextTest, HalvesOfPairsBecomeReplacementCharacters) {
  const std::u16string lone_high(1, char16_t(0xD800));
  const std::u16string lone_low(1, char16_t(0xDC00));
  EXPECT_EQ(fake::Utf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(fake::Utf8(lone_high + u"x" + lone_low), "\xEF\xBF\xBDx\xEF\xBF\xBD");
  EXPECT_EQ(fake::Utf8(lone_low + lone_high), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(fake::WithHalvesReplaced(lone_low + u"\U0001F600" + lone_high),
            u"\uFFFD\U0001F600\uFFFD");
}

TEST(TestTextTest, Utf16LeBothWays) {
  EXPECT_EQ(fake::Utf16Le(u"a游"), std::string("a\0\x38\x6E", 4));
  EXPECT_EQ(fake::FromUtf16Le(std::string("a\0\x38\x6E\x01", 5)), u"a游");
}

TEST(TestTextTest, FoldsAsTheFileSystemComparesNames) {
  struct Case {
    char16_t unit;
    char16_t folded;
  } cases[] = {
      {u'a', u'A'},       {u'Z', u'Z'},       {u'{', u'{'},
      {u'é', u'É'},       {u'÷', u'÷'},       {u'ÿ', u'Ÿ'},
      {u'ā', u'Ā'},       {u'Ā', u'Ā'},       {u'ı', u'ı'},
      {u'ĺ', u'Ĺ'},       {u'ŉ', u'ŉ'},       {u'ž', u'Ž'},
      {u'ſ', u'ſ'},       {u'ς', u'Σ'},       {u'ω', u'Ω'},
      {u'я', u'Я'},       {u'ѐ', u'Ѐ'},       {u'ß', u'ß'},
      {u'游', u'游'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fake::FoldUnit(c.unit), c.folded) << int(c.unit);
  EXPECT_TRUE(fake::SameFolded(u"steamApps", u"STEAMAPPS"));
  EXPECT_FALSE(fake::SameFolded(u"steamapps", u"steamapps2"));
}

TEST(TestTextTest, HexBothWays) {
  EXPECT_EQ(fake::Hex(std::string("\x00\xAB\x7F", 3)), "00ab7f");
  std::string bytes;
  EXPECT_TRUE(fake::FromHex("00aB7f", &bytes));
  EXPECT_EQ(bytes, std::string("\x00\xAB\x7F", 3));
  EXPECT_FALSE(fake::FromHex("abc", &bytes));
  EXPECT_FALSE(fake::FromHex("0g", &bytes));
}

TEST(TestTextTest, ClockIsATimeOfDayAndATab) {
  struct Case {
    const char* line;
    bool clock;
  } cases[] = {
      {"00:00:00\tx", true}, {"23:59:59\t", true},  {"24:00:00\tx", false},
      {"12:60:00\tx", false}, {"12:00:60\tx", false}, {"12:00:00 x", false},
      {"1:00:00\tx", false},  {"12:00:00", false},    {"ab:cd:ef\tx", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fake::StartsWithClock(c.line), c.clock) << c.line;
}

}  // namespace
