#include "guard/delete_matching.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace {

using fake::KindOf;

bool DeleteIn(std::u16string_view folder, std::u16string_view pattern) {
  fake::OwnFolder own(folder);
  return guard::DeleteMatching(own.folder, pattern);
}

class DeleteMatchingTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetCafeWithDrives(u"DE");
    // A game folder on E: whose game directory is linked into D:.
    fake::AddFile(u"E:\\games\\Bravo\\bin\\game.exe", "exe");
    fake::AddFile(u"E:\\games\\Bravo\\data.pak", "pak");
    fake::AddFile(u"E:\\games\\Bravo\\x.acf", "inside the target");
  }
  std::vector<std::u16string> TargetNames() {
    return fake::ListNames(u"E:\\games\\Bravo");
  }
};

TEST_F(DeleteMatchingTest, EverythingGoesButLinkTargetsKeepTheirFiles) {
  fake::AddDirectoryLink(u"D:\\common\\Bravo", u"E:\\games\\Bravo");
  fake::AddFile(u"D:\\common\\Real\\deep\\er\\file.bin", "x",
                platform::kAttributeReadOnly);
  fake::AddDirectory(u"D:\\common\\Hidden",
                     platform::kAttributeHidden | platform::kAttributeSystem);
  fake::AddFile(u"D:\\common\\loose.txt", "x", platform::kAttributeReadOnly |
                                                   platform::kAttributeHidden);
  fake::AddDirectoryLink(u"D:\\common\\Dangling", u"E:\\gone");

  DeleteIn(u"D:\\common", u"*.*");

  EXPECT_TRUE(fake::ListNames(u"D:\\common").empty());
  EXPECT_EQ(KindOf(u"D:\\common"), fake::NodeKind::kDirectory);
  std::vector<std::u16string> expected = {u"bin", u"data.pak", u"x.acf"};
  EXPECT_EQ(TargetNames(), expected);
  EXPECT_EQ(fake::ReadFile(u"E:\\games\\Bravo\\bin\\game.exe"), "exe");
}

TEST_F(DeleteMatchingTest, ManifestsGoInEverySubfolderWithoutEnteringLinks) {
  fake::AddFile(u"D:\\steamapps\\appmanifest_570.acf", "m");
  fake::AddFile(u"D:\\steamapps\\APPMANIFEST_730.ACF", "m",
                platform::kAttributeReadOnly);
  fake::AddFile(u"D:\\steamapps\\downloading\\appmanifest_1.acf", "m");
  fake::AddFile(u"D:\\steamapps\\folder.acf\\inner.txt", "folder named *.acf");
  fake::AddFile(u"D:\\steamapps\\libraryfolders.vdf", "keep");
  fake::AddFile(u"D:\\steamapps\\downloading\\keep.txt", "keep");
  fake::AddFile(u"D:\\steamapps\\appmanifest.acf.bak", "keep");
  fake::AddDirectoryLink(u"D:\\steamapps\\common\\Bravo", u"E:\\games\\Bravo");

  DeleteIn(u"D:\\steamapps", u"*.acf");

  std::vector<std::u16string> left = {u"appmanifest.acf.bak", u"common",
                                      u"downloading", u"libraryfolders.vdf"};
  EXPECT_EQ(fake::ListNames(u"D:\\steamapps"), left);
  std::vector<std::u16string> downloading = {u"keep.txt"};
  EXPECT_EQ(fake::ListNames(u"D:\\steamapps\\downloading"), downloading);
  EXPECT_EQ(KindOf(u"D:\\steamapps\\common\\Bravo"), fake::NodeKind::kDirectoryLink);
  EXPECT_EQ(fake::ReadFile(u"E:\\games\\Bravo\\x.acf"), "inside the target");
}

TEST_F(DeleteMatchingTest, FolderThatIsALinkIsLeftWhole) {
  fake::AddDirectoryLink(u"D:\\common", u"E:\\games");
  fake::AddDirectoryLink(u"D:\\steamapps", u"E:\\games\\Bravo");
  DeleteIn(u"D:\\common", u"*.*");
  DeleteIn(u"D:\\steamapps", u"*.acf");
  std::vector<std::u16string> expected = {u"bin", u"data.pak", u"x.acf"};
  EXPECT_EQ(TargetNames(), expected);
}

// "lib." is opened as "lib": a walk that went by the listed name would
// go through the link beside it. Twins that lead back make it endless.
TEST_F(DeleteMatchingTest, LookAlikeNamesAreNeitherEnteredNorDeleted) {
  fake::AddFile(u"\\\\?\\D:\\steamapps\\lib.\\a.acf", "m");
  fake::AddDirectoryLink(u"D:\\steamapps\\lib", u"E:\\games\\Bravo");
  fake::AddDirectory(u"\\\\?\\D:\\steamapps\\one.");
  fake::AddDirectoryLink(u"D:\\steamapps\\one", u"D:\\steamapps");
  fake::AddDirectory(u"\\\\?\\D:\\steamapps\\two ");
  fake::AddDirectoryLink(u"D:\\steamapps\\two", u"D:\\steamapps");
  fake::AddFile(u"\\\\?\\D:\\steamapps\\CON.acf", "device name");
  fake::AddFile(u"D:\\steamapps\\appmanifest_570.acfbak", "8.3 look-alike");
  fake::AddFile(u"D:\\steamapps\\appmanifest_570.acf", "m");

  DeleteIn(u"D:\\steamapps", u"*.acf");

  std::vector<std::u16string> left = {
      u"appmanifest_570.acfbak", u"CON.acf", u"lib", u"lib.", u"one", u"one.",
      u"two", u"two "};
  EXPECT_EQ(fake::ListNames(u"\\\\?\\D:\\steamapps"), left);
  EXPECT_EQ(fake::ReadFile(u"\\\\?\\D:\\steamapps\\lib.\\a.acf"), "m");
  std::vector<std::u16string> expected = {u"bin", u"data.pak", u"x.acf"};
  EXPECT_EQ(TargetNames(), expected);
  // The walk's cost is bounded: one that went round the twins would delete
  // nothing more, only go on until the path length stopped it.
  EXPECT_LT(fake::TotalOperations(), 100u);
}

// Whatever the listing said, the walk goes into a folder only when the
// path itself is that folder.
TEST_F(DeleteMatchingTest, FolderIsEnteredOnlyWhenItsPathIsARealFolder) {
  fake::AddDirectoryLink(u"D:\\common\\Bravo", u"E:\\games\\Bravo");
  fake::OwnFolder common(u"D:\\common");
  EXPECT_FALSE(guard::DeleteEntry(common.folder, u"Bravo",
                                     platform::kAttributeDirectory));
  std::vector<std::u16string> expected = {u"bin", u"data.pak", u"x.acf"};
  EXPECT_EQ(TargetNames(), expected);
  EXPECT_EQ(KindOf(u"D:\\common\\Bravo"), fake::NodeKind::kDirectoryLink);
}

// A file with a second name elsewhere keeps its bits: a read-only one
// stays, others go as names of their own.
TEST_F(DeleteMatchingTest, FileWithAnotherNameKeepsItsAttributes) {
  struct Case {
    const char16_t* path;
    uint32_t attributes;
    bool stays;
  } cases[] = {
      {u"D:\\common\\Game\\keep.dll", platform::kAttributeReadOnly, true},
      {u"D:\\common\\hidden.dll", platform::kAttributeHidden, false},
      {u"D:\\common\\plain.dll", 0, false},
  };
  for (const Case& c : cases) {
    fake::AddFile(c.path, "theirs", c.attributes);
    fake::GiveOtherName(c.path);
  }
  EXPECT_FALSE(DeleteIn(u"D:\\common", u"*.*"));
  for (const Case& c : cases) {
    EXPECT_EQ(fake::KindOf(c.path).has_value(), c.stays) << &c - cases;
    if (c.stays) {
      EXPECT_EQ(fake::AttributesOf(c.path), c.attributes) << &c - cases;
    }
  }
}

// Clearing a link's read-only bit would clear its target's.
TEST_F(DeleteMatchingTest, LinkAttributesAreNeverChanged) {
  fake::AddDirectory(u"E:\\games\\Locked", platform::kAttributeReadOnly);
  fake::AddDirectoryLink(u"D:\\common\\Locked", u"E:\\games\\Locked");
  DeleteIn(u"D:\\common", u"*.*");
  EXPECT_EQ(fake::AttributesOf(u"E:\\games\\Locked"),
            platform::kAttributeDirectory | platform::kAttributeReadOnly);
}

TEST_F(DeleteMatchingTest, SaysWhetherAMatchStayed) {
  fake::AddFile(u"D:\\steamapps\\a.acf", "m");
  EXPECT_TRUE(DeleteIn(u"D:\\steamapps", u"*.acf"));
  fake::AddFile(u"D:\\steamapps\\b.acf", "m");
  fake::LinksUnremovable(true);
  fake::AddFileLink(u"D:\\steamapps\\sub\\c.acf", u"E:\\games\\Bravo\\x.acf");
  EXPECT_FALSE(DeleteIn(u"D:\\steamapps", u"*.acf"));
  EXPECT_FALSE(fake::KindOf(u"D:\\steamapps\\b.acf"));
  EXPECT_EQ(fake::ReadFile(u"E:\\games\\Bravo\\x.acf"), "inside the target");
}

// An entry whose path would pass 259 units cannot be deleted; when it
// matches, or is a folder that may hold a match, that is said.
TEST_F(DeleteMatchingTest, MatchPastThePathLengthIsSaidToStay) {
  std::u16string folder = u"D:\\" + std::u16string(240, u'f');
  struct Case {
    const char16_t* name;
    bool is_folder;
    bool all_gone;
  } cases[] = {
      {u"appmanifest_570.acf", false, false},
      {u"downloading_folder", true, false},
      {u"notes_that_may_stay", false, true},
  };
  for (const Case& c : cases) {
    fake::ResetCafeWithDrives(u"D");
    std::u16string path = u"\\\\?\\" + folder + u"\\" + c.name;
    if (c.is_folder)
      fake::AddDirectory(path);
    else
      fake::AddFile(path, "x");
    EXPECT_EQ(DeleteIn(folder, u"*.acf"), c.all_gone) << &c - cases;
    EXPECT_TRUE(fake::KindOf(path)) << &c - cases;
  }
}

TEST_F(DeleteMatchingTest, MissingOrUnlistableFoldersAreLeftAlone) {
  EXPECT_TRUE(DeleteIn(u"D:\\nothing\\here", u"*.*"));
  fake::AddFile(u"D:\\locked\\a.acf", "m");
  fake::MakeUnlistable(u"D:\\locked");
  EXPECT_FALSE(DeleteIn(u"D:\\locked", u"*.acf"));
  EXPECT_TRUE(fake::ReadFile(u"D:\\locked\\a.acf"));
}

// A listing that fails on the way leaves what it did not give: not all
// gone, though every match it gave went.
TEST_F(DeleteMatchingTest, ListingThatFailsOnTheWayIsNoEnd) {
  fake::AddFile(u"D:\\steamapps\\a.acf", "m");
  fake::AddFile(u"D:\\steamapps\\sub\\b.acf", "m");
  fake::AddFile(u"D:\\steamapps\\sub\\c.acf", "m");
  fake::CutListingsShort(u"D:\\steamapps\\sub", 3);
  EXPECT_FALSE(DeleteIn(u"D:\\steamapps", u"*.acf"));
  std::vector<std::u16string> left = {u"c.acf"};
  EXPECT_EQ(fake::ListNames(u"D:\\steamapps\\sub"), left);
  EXPECT_FALSE(fake::KindOf(u"D:\\steamapps\\a.acf"));
  EXPECT_FALSE(fake::AnyListingOpen());
}

}  // namespace
