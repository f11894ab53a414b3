#include "guard/directory_listing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

using platform::DirectoryEntry;
using guard::DirectoryListing;

TEST(AddressableNameTest, NamesAPathWouldLeadElsewhereAreNot) {
  struct Case {
    std::u16string name;
    bool addressable;
  } cases[] = {
      {u"Game", true},        {u"a.b", true},        {u".hidden", true},
      {u"COM0", true},        {u"COM10", true},      {u"CONSOLE", true},
      {u"CON2", true},        {u"nul_", true},       {u"LPT", true},
      {u"", false},           {u".", false},         {u"..", false},
      {u"lib.", false},       {u"G3 ", false},       {u"Dots...", false},
      {u"CON", false},        {u"con.txt", false},   {u"Nul", false},
      {u"NUL .txt", false},   {u"aux.tar.gz", false}, {u"COM1", false},
      {u"com9.log", false},   {u"LPT3", false},      {u"prn", false},
      // Windows reads the Latin-1 superscripts as digits of a port.
      {u"COM\u00B9", false}, {u"lpt\u00B2.txt", false}, {u"COM\u00B3.acf", false},
      {u"LPT\u2074", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(guard::IsAddressableName(c.name), c.addressable)
        << fake::Utf8(c.name);
}

class DirectoryListingTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetCafeWithDrives(u"D");
  }
  std::vector<std::u16string> Names(std::u16string_view folder,
                                    std::u16string_view pattern) {
    std::vector<std::u16string> names;
    DirectoryListing listing(folder, pattern);
    DirectoryEntry entry;
    while (listing.Next(&entry))
      names.push_back(entry.name);
    return names;
  }
};

// Laid out literally, as NTFS may hold them; 8.3 names are made for the
// long ones, so "*.acf" finds "APPMAN~1.ACF" on disk.
TEST_F(DirectoryListingTest, OnlyAddressableLongNamesThatMatchComeOut) {
  for (const char16_t* name :
       {u"appmanifest_1.acf", u"appmanifest_570.acfbak", u"x.acf_old",
        u"X.ACF", u"y.acf.", u"CON.acf", u"z.acf "}) {
    fake::AddFile(std::u16string(u"\\\\?\\D:\\steamapps\\") + name, "m");
  }
  fake::AddDirectory(u"\\\\?\\D:\\steamapps\\lib.");
  fake::AddDirectory(u"\\\\?\\D:\\steamapps\\G3 ");
  fake::AddDirectory(u"\\\\?\\D:\\steamapps\\common");

  std::vector<std::u16string> manifests = {u"appmanifest_1.acf", u"X.ACF"};
  EXPECT_EQ(Names(u"D:\\steamapps", u"*.acf"), manifests);
  std::vector<std::u16string> everything = {
      u"appmanifest_1.acf", u"appmanifest_570.acfbak", u"common", u"X.ACF",
      u"x.acf_old"};
  EXPECT_EQ(Names(u"D:\\steamapps", u"*.*"), everything);
  EXPECT_FALSE(fake::AnyListingOpen());
}

TEST_F(DirectoryListingTest, HandleIsClosedOnEveryPath) {
  fake::AddFile(u"D:\\f\\a.acf", "m");
  fake::AddFile(u"D:\\f\\b.acf", "m");
  {
    DirectoryListing stopped_early(u"D:\\f", u"*.acf");
    DirectoryEntry entry;
    EXPECT_TRUE(stopped_early.opened());
    EXPECT_TRUE(stopped_early.Next(&entry));
    EXPECT_TRUE(fake::AnyListingOpen());
  }
  EXPECT_FALSE(fake::AnyListingOpen());
  {
    DirectoryListing nothing(u"D:\\f", u"*.txt");
    DirectoryListing missing(u"D:\\gone", u"*.*");
    DirectoryEntry entry;
    EXPECT_FALSE(nothing.opened());
    EXPECT_FALSE(missing.opened());
    EXPECT_FALSE(missing.Next(&entry));
  }
  EXPECT_FALSE(fake::AnyListingOpen());
  // Each listing that opened is closed once, and none that did not: the
  // machine lets a close of what is not open pass, where on Windows a
  // handle's value may by then be another listing's.
  EXPECT_EQ(fake::OperationCounts().at("FindClose"), 1u);
}

}  // namespace
