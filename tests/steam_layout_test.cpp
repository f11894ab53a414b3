#include "steam/steam_layout.h"

#include <string>

#include <gtest/gtest.h>

#include "guard/directory_listing.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

TEST(TemporaryNameTest, OnlyTheRunsOwnSpellingIsItsOwn) {
  struct Case {
    std::u16string name;
    bool ours;
  } cases[] = {
      {u"~Quorvel-1.tmp", true},      {u"~Quorvel-42.tmp", true},
      {u"~Quorvel-9999.tmp", true},   {u"~Quorvel-0.tmp", false},
      {u"~Quorvel-10000.tmp", false}, {u"~Quorvel-01.tmp", false},
      {u"~Quorvel-.tmp", false},      {u"~Quorvel-1a.tmp", false},
      {u"~Quorvel--1.tmp", false},    {u"~quorvel-1.tmp", false},
      {u"~Quorvel-1.TMP", false},     {u"~Quorvel-1.tmp.acf", false},
      {u"~Quorvel-1.tmp ", false},    {u"x~Quorvel-1.tmp", false},
      {u"~QUORV~1.TMP", false},       {u"libraryfolders.vdf", false},
      {u"~Quorvel-1", false},         {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsRunTemporaryName(c.name), c.ours) << fake::Utf8(c.name);
}

TEST(TemporaryNameTest, EveryNumberMakesANameOfThePattern) {
  PathBuffer name;
  ASSERT_TRUE(FormTemporaryName(1, &name));
  EXPECT_EQ(name.view(), u"~Quorvel-1.tmp");
  ASSERT_TRUE(FormTemporaryName(9999, &name));
  EXPECT_EQ(name.view(), u"~Quorvel-9999.tmp");
  for (int number = kFirstTemporaryNumber; number <= kLastTemporaryNumber;
       ++number) {
    ASSERT_TRUE(FormTemporaryName(number, &name)) << number;
    ASSERT_TRUE(IsRunTemporaryName(name.view())) << number;
  }
  EXPECT_FALSE(FormTemporaryName(0, &name));
  EXPECT_TRUE(name.empty());
  EXPECT_FALSE(FormTemporaryName(10000, &name));
}

// A leftover next to the manifests is never taken for one, by its long
// name or by the 8.3 name the drive gives it.
TEST(TemporaryNameTest, NoManifestSearchFindsOne) {
  fake::Reset();
  fake::AddDrive(u'D');
  ASSERT_TRUE(fake::AddFile(u"D:\\s\\steamapps\\~Quorvel-1.tmp", "x"));
  ASSERT_TRUE(fake::AddFile(u"D:\\s\\steamapps\\~Quorvel-9999.tmp", "x"));
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\steamapps\\~Quorvel-1.tmp"),
            u"~QUORV~1.TMP");
  guard::DirectoryListing listing(u"D:\\s\\steamapps", kManifestPattern);
  platform::DirectoryEntry entry;
  EXPECT_FALSE(listing.Next(&entry));
}

}  // namespace
