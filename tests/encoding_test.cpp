/*
 * Pins the exact bytes that encoding gives for UTF-16LE and UTF-8, with the byte order mark
 * checked on its own because the encoded text does not carry it.
 */
#include "base/encoding.h"

#include <gtest/gtest.h>
#include "tests/fake/whole_text.h"

namespace {

TEST(EncodingTest, Utf16LeWritesEveryLineFeedAsCrLf) {
  EXPECT_EQ(ByteOrderMark(TextEncoding::kUtf16Le), std::string("\xFF\xFE", 2));
  // The explicit lengths keep the NUL bytes: without them the expected string would end at the
  // first one, after "a".
  EXPECT_EQ(fake::EncodeText(TextEncoding::kUtf16Le, u"a\n"), std::string("a\0\r\0\n\0", 6));
  // A message that already ends in CR LF ends in CR CR LF on disk.
  EXPECT_EQ(fake::EncodeText(TextEncoding::kUtf16Le, u"!\r\n"),
            std::string("!\0\r\0\r\0\n\0", 8));
  EXPECT_EQ(fake::EncodeText(TextEncoding::kUtf16Le, u"平"), std::string("\x73\x5E", 2));
}

TEST(EncodingTest, Utf8MatchesTheSystemConverter) {
  // The two lone surrogates, D800 before the "x" and DC00 after it, each become EF BF BD while the
  // "x" survives.
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"A\n", "A\r\n"},
      {u"\u00E9", "\xC3\xA9"},
      {u"Steam平台", "Steam\xE5\xB9\xB3\xE5\x8F\xB0"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},
      {u"x" + std::u16string(1, char16_t(0xDC00)), "x\xEF\xBF\xBD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fake::EncodeText(TextEncoding::kUtf8, c.text), c.bytes);
  EXPECT_EQ(ByteOrderMark(TextEncoding::kUtf8), "\xEF\xBB\xBF");
}

}  // namespace
