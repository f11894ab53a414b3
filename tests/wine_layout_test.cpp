// The scenario as the Wine suite lays it out: what is printed here is all
// the Wine side knows of the scenario.
#include "tests/diff/wine_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/diff/scenario.h"
#include "tests/fake/test_text.h"

namespace {

std::string HexOf(std::u16string_view text) {
  return fake::Hex(fake::Utf8(text));
}

TEST(WineLayoutTest, EveryThingToMakeInOrderWithItsBytes) {
  diff::Scenario scenario;
  std::string error;
  ASSERT_TRUE(diff::ParseScenario(
      "flat",
      "drive\tE\ndrive\tD\n"
      "utf16\tD:\\s.ini\t游\tHR\n"
      "dir\tE:\\g\n"
      "link\tC:\\Fendragate\\8007\tE:\\g\n"
      "client\tE:\\g\\steam.exe\n"
      "patch\tE:\\g\\reg.cfg\n"
      "arg\ta b\n"
      "wine-links\tcreate-nothing\n",
      &scenario, &error))
      << error;
  EXPECT_EQ(diff::WineLayout(scenario),
            "drive\tE\n"
            "drive\tD\n"
            "file\t" + HexOf(u"D:\\s.ini") + "\tfffe386e\n" +
            "dir\t" + HexOf(u"E:\\g") + "\n" +
            "link\t" + HexOf(u"C:\\Fendragate\\8007") + "\t" + HexOf(u"E:\\g") +
            "\n" +
            "client\t" + HexOf(u"E:\\g\\steam.exe") + "\n" +
            "patch\t" + HexOf(u"E:\\g\\reg.cfg") + "\t" +
            fake::Hex(diff::PatchBytes("flat", 0)) + "\n" +
            "attrib\t" + HexOf(u"D:\\s.ini") + "\tRH\n" +
            "arg\t" + HexOf(u"a b") + "\n");
}

}  // namespace
