#include "base/text_compare.h"

#include <gtest/gtest.h>

#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

TEST(TextCompareTest, PrefixIgnoresCaseOfEveryCasedScript) {
  struct Case {
    std::u16string text, prefix;
    bool expected;
  } cases[] = {
      {u"D:\\MyStream\\STEAM平台2\\steamApps\\", u"D:\\mystream\\Steam平台", true},
      {u"D:\\mystream\\Steam平", u"D:\\mystream\\Steam平台", false},
      {u"E:\\mystream\\Steam平台", u"D:\\mystream\\Steam平台", false},
      {u"\u00C9T\u00C9", u"\u00E9t\u00E9", true},
      {u"\u0416", u"\u0436", true},
      {u"\u03A3", u"\u03C2", true},
      {u"abc", u"", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartsWithIgnoreCase(c.text, c.prefix), c.expected);
  EXPECT_TRUE(EqualsIgnoreCase(u"steamApps", u"STEAMAPPS"));
  EXPECT_FALSE(EqualsIgnoreCase(u"steamapps", u"steamapps2"));
}

}  // namespace

namespace {

TEST(TextCompareTest, PatternsMatchTheWholeLongNameWithoutRegardToCase) {
  struct Case {
    std::u16string name, pattern;
    bool expected;
  } cases[] = {
      {u"appmanifest_570.acf", u"*.acf", true},
      {u"APPMANIFEST_570.ACF", u"*.acf", true},
      {u".acf", u"*.acf", true},
      {u"appmanifest_570.acfbak", u"*.acf", false},
      {u"x.acf_old", u"*.acf", false},
      {u"x.acf.", u"*.acf", false},
      {u"acf", u"*.acf", false},
      {u"a.acf.acf", u"*.acf", true},
      {u"no dot", u"*.*", true},
      {u"", u"*.*", true},
      {u"\u00E9t\u00E9.acf", u"\u00C9T\u00C9.ACF", true},
      {u"ab", u"a?", true},
      {u"a", u"a?", false},
      {u"abcabd", u"*abd", true},
      {u"abc", u"*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesNamePattern(c.name, c.pattern), c.expected)
        << fake::Utf8(c.name) << " " << fake::Utf8(c.pattern);
}

}  // namespace
