#include "fuzz/log_checks.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/fake/test_text.h"

namespace {

TEST(LogChecksTest, PlainNamesAreThoseAWin32PathReaches) {
  struct Case {
    std::u16string name;
    bool plain;
  } cases[] = {
      {u"Game", true},       {u"lib.", false},      {u"lib ", false},
      {u"lib. ", false},     {u"..", false},        {u"CON", false},
      {u"con", false},       {u"NUL.acf", false},   {u"Aux .txt", false},
      {u"COM1", false},      {u"lpt9.x.y", false},  {u"COM0", true},
      {u"LPT10", true},      {u"CONSOLE", true},    {u"x.CON", true},
      {u"appmanifest_1.acfbak", true},              {u"", false},
      {u"COM\u00B2", false}, {u"Lpt\u00B9.txt", false}, {u"COM\u00B4", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fuzzing::IsPlainName(c.name), c.plain) << fake::Utf8(c.name);
}

TEST(LogChecksTest, ManifestsGoByTheirLongNames) {
  EXPECT_TRUE(fuzzing::EndsWithManifestSuffix(u"appmanifest_1.acf"));
  EXPECT_TRUE(fuzzing::EndsWithManifestSuffix(u"X.ACF"));
  EXPECT_TRUE(fuzzing::EndsWithManifestSuffix(u".acf"));
  EXPECT_FALSE(fuzzing::EndsWithManifestSuffix(u"appmanifest_1.acfbak"));
  EXPECT_FALSE(fuzzing::EndsWithManifestSuffix(u"x.acf.bak"));
  EXPECT_FALSE(fuzzing::EndsWithManifestSuffix(u"acf"));
}

}  // namespace
