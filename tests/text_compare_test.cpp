#include "base/text_compare.h"

#include <gtest/gtest.h>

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
