/*
 * Checks the fuzzer's own model of what a run should do: which names a Win32 path can reach, which
 * files count as manifests, and whether a scan of the drives stops at a store folder. If this
 * model were wrong, the fuzzer would report good runs or pass bad ones.
 */
#include "fuzz/log_checks.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/fake/fake_machine.h"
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

// A Windows search for *.acf can also return "appmanifest_1.acfbak" through its 8.3 name, so the
// suffix is compared with the long name.
TEST(LogChecksTest, ManifestsGoByTheirLongNames) {
  EXPECT_TRUE(fuzzing::EndsWithManifestSuffix(u"appmanifest_1.acf"));
  EXPECT_TRUE(fuzzing::EndsWithManifestSuffix(u"X.ACF"));
  EXPECT_TRUE(fuzzing::EndsWithManifestSuffix(u".acf"));
  EXPECT_FALSE(fuzzing::EndsWithManifestSuffix(u"appmanifest_1.acfbak"));
  EXPECT_FALSE(fuzzing::EndsWithManifestSuffix(u"x.acf.bak"));
  EXPECT_FALSE(fuzzing::EndsWithManifestSuffix(u"acf"));
}

}  // namespace

// Whether a store folder can be listed is read from where the machine's
// own reading of its link leads, not from the link's text.
TEST(LogChecksTest, ScanStopsAtAStoreFolderThatLeadsToNoFolder) {
  struct Case {
    const char16_t* link_target;  // nullptr: D:\mystream is a file
    bool stops;
  } cases[] = {
      {u"E:\\mystream", false},
      {u"E:\\mystream\\...", false},
      {u"E:\\gone", true},
      {u"E:\\mystream\\file.txt", true},
      {nullptr, true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fuzzing::Cafe cafe;
    // The café's drive list and the machine's drives must agree, so both are filled from the same
    // letters.
    cafe.drives = {u'C', u'D', u'E'};
    for (char16_t letter : cafe.drives)
      fake::AddDrive(letter);
    fake::AddFile(u"E:\\mystream\\file.txt", "x");
    if (c.link_target)
      fake::AddDirectoryLink(u"D:\\mystream", c.link_target);
    else
      fake::AddFile(u"D:\\mystream", "x");
    // The answer is an optional, so a scan the model cannot decide fails the case too. The number
    // printed is the index of the case.
    EXPECT_EQ(fuzzing::ScanStops(cafe, {}), std::optional(c.stops)) << &c - cases;
  }
}
