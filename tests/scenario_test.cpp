// The scenario reader of the differential suite: a line read wrongly
// would let the two machines agree on the wrong thing.
#include "tests/diff/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/diff/scenario_layout.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

using diff::EntryKind;
using diff::ParseScenario;
using diff::Scenario;

TEST(ScenarioTest, ReadsEveryDirective) {
  const std::string text =
      "# comment\r\n"
      "\n"
      "drive\tD\r\n"
      "dir\tD:\\mystream\\Steam平台\\config\tRS\n"
      "file\tD:\\a.txt\tx\\ty\\r\\n\\\\\\\"\\x00\\xFF\n"
      "utf16\tC:\\Cafe\\steam_config.ini\t游\\n\tH\n"
      "link\tC:\\Fendragate\\8007\tD:\\mystream\\Steam平台\n"
      "client\tD:\\mystream\\Steam平台\\steam.exe\n"
      "patch\tD:\\one.cfg\n"
      "patch\tD:\\two.cfg\n"
      "arg\t\n"
      "arg\ttwo words\n"
      "wine-links\tunremovable,create-nothing\n";
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario("all-kinds", text, &scenario, &error)) << error;

  EXPECT_EQ(scenario.drives, std::vector<char16_t>{u'D'});
  ASSERT_EQ(scenario.entries.size(), 7u);
  EXPECT_EQ(scenario.entries[0].kind, EntryKind::kFolder);
  EXPECT_EQ(scenario.entries[0].path, u"D:\\mystream\\Steam平台\\config");
  EXPECT_EQ(scenario.entries[1].bytes, std::string("x\ty\r\n\\\"\0\xFF", 9));
  EXPECT_EQ(scenario.entries[2].bytes, std::string("\xFF\xFE\x38\x6E\n\0", 6));
  EXPECT_EQ(scenario.entries[3].kind, EntryKind::kLink);
  EXPECT_EQ(scenario.entries[3].target, u"D:\\mystream\\Steam平台");
  EXPECT_EQ(scenario.entries[4].bytes, diff::kClientBytes);
  EXPECT_EQ(scenario.entries[5].bytes, diff::PatchBytes("all-kinds", 0));
  EXPECT_EQ(scenario.entries[6].bytes, diff::PatchBytes("all-kinds", 1));
  EXPECT_NE(diff::PatchBytes("all-kinds", 1).find("\"all-kinds\"=\"patch1\""),
            std::string::npos);
  ASSERT_EQ(scenario.attributes.size(), 2u);
  EXPECT_EQ(scenario.attributes[0].path, u"D:\\mystream\\Steam平台\\config");
  EXPECT_EQ(scenario.attributes[0].attributes, 0x5u);
  EXPECT_EQ(scenario.attributes[1].path, u"C:\\Cafe\\steam_config.ini");
  EXPECT_EQ(scenario.attributes[1].attributes, 0x2u);
  EXPECT_EQ(scenario.arguments,
            (std::vector<std::u16string>{u"", u"two words"}));
  EXPECT_TRUE(scenario.links_create_nothing);
  EXPECT_TRUE(scenario.links_unremovable);
}

TEST(ScenarioTest, RefusesWhatBothMachinesCannotLayOutAlike) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"folder\tD:\\x", "line 1: unknown directive \"folder\""},
      {"attrib\tD:\\x\tR", "line 1: unknown directive \"attrib\""},
      {"drive\tD\ndir\tD:\\x\textra", "line 2: dir takes PATH [ATTRS]"},
      {"drive\tD\nclient\tD:\\x\textra", "line 2: client takes one field"},
      {"drive\tD\nfile\tD:\\x\t\\q", "line 2: bad escape"},
      {"drive\tD\nfile\tD:\\x\t\\x4", "line 2: bad escape"},
      {"drive\tD\nfile\tD:\\x\tend\\", "line 2: bad escape"},
      {"drive\tD\nutf16\tD:\\x\t\\xFF", "line 2: utf16 text is not UTF-8"},
      {"dir\tD:\\x", "line 1: drive not declared"},
      {"drive\tC", "line 1: a drive is D, E or F"},
      {"drive\tF\tno-media", "line 1: a drive is D, E or F"},
      {"drive\tE\ndrive\tE", "line 2: drive declared twice"},
      {"dir\tC:\\Windows\\x",
       "line 1: on C: only C:\\Cafe\\... and C:\\Fendragate may be used"},
      {"file\tC:\\Cafe\\QUORVEL.EXE\tx",
       "line 1: on C: only C:\\Cafe\\... and C:\\Fendragate may be used"},
      {"drive\tD\ndir\tD:\\a\\\\b", "line 2: bad name in path: D:\\a\\\\b"},
      {"drive\tD\ndir\tD:\\a.", "line 2: bad name in path: D:\\a."},
      {"drive\tD\ndir\tD:\\a\\..\\b", "line 2: bad name in path: D:\\a\\..\\b"},
      {"drive\tD\ndir\tD:\\a*", "line 2: bad name in path: D:\\a*"},
      {"drive\tD\ndir\tD:/a", "line 2: not an absolute path: D:/a"},
      {"drive\tD\nlink\tD:\\l\t\\\\?\\D:\\t",
       "line 2: not an absolute path: \\\\?\\D:\\t"},
      {"drive\tD\ndir\t\\\\?\\D:\\a\\..\\b",
       "line 2: bad name in path: D:\\a\\..\\b"},
      {"drive\tD\ndir\tD:\\MyStream\\a\ndir\tD:\\mystream\\b",
       "line 3: a name is spelled in two ways"},
      {"drive\tD\ndir\tD:\\Steam\nlink\tC:\\Fendragate\\8007\tD:\\STEAM",
       "line 3: a name is spelled in two ways"},
      {"drive\tD\nfile-link\tD:\\l\tD:\\t",
       "line 2: a scenario makes no file links"},
      {"drive\tD\nlink\tD:\\l\tD:\\t\tH", "line 2: link takes PATH TARGET"},
      {"drive\tD\ndir\tD:\\x\tRR", "line 2: dir takes PATH [ATTRS]"},
      {"drive\tD\ndir\tD:\\x\tA", "line 2: a scenario sets some of R, H and S"},
      {"drive\tD\nfile\tD:\\x\ty\t-",
       "line 2: a scenario sets some of R, H and S"},
      {"wine-links\tcreate-nothing\nwine-links\tunremovable",
       "line 2: wine-links is given once"},
      {"wine-links\tcreate-nothing,",
       "line 1: wine-links takes create-nothing and unremovable"},
      {"wine-links\tunremovable,unremovable",
       "line 1: wine-links takes create-nothing and unremovable"},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(ParseScenario("bad", c.text, &scenario, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  Scenario scenario;
  std::string error;
  EXPECT_FALSE(ParseScenario("Bad_Name", "", &scenario, &error));
}

// Written after "\\?\", names keep a trailing dot or blank and may name
// a device; the machine gets them as written.
TEST(ScenarioTest, LiteralPathsAreLaidOutAsWritten) {
  const std::string text =
      "drive\tD\n"
      "dir\tD:\\s\\lib\n"
      "file\t\\\\?\\D:\\s\\lib.\\CON.acf\tm\n"
      "dir\t\\\\?\\D:\\s\\G3 \tH\n";
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario("literal", text, &scenario, &error)) << error;
  ASSERT_EQ(scenario.entries.size(), 3u);
  EXPECT_FALSE(scenario.entries[0].literal);
  EXPECT_TRUE(scenario.entries[1].literal);
  EXPECT_EQ(scenario.entries[1].path, u"D:\\s\\lib.\\CON.acf");
  EXPECT_EQ(scenario.attributes[0].path, u"D:\\s\\G3 ");

  ASSERT_TRUE(diff::LayOutScenario(scenario, &error)) << error;
  std::vector<std::u16string> names = {u"G3 ", u"lib", u"lib."};
  EXPECT_EQ(fake::ListNames(u"D:\\s"), names);
  EXPECT_EQ(fake::ReadFile(u"D:\\s\\lib.\\CON.acf"), "m");
  EXPECT_EQ(fake::AttributesOf(u"D:\\s\\G3 "), 0x12u);
  fake::ResetCafe();
}

}  // namespace
