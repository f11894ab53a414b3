#include "platform/delete_matching.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/fake/fake_machine.h"

namespace {

using fake::KindOf;

class DeleteMatchingTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::AddDrive(u'D');
    fake::AddDrive(u'E');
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

  platform::DeleteMatching(u"D:\\common", u"*.*");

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

  platform::DeleteMatching(u"D:\\steamapps", u"*.acf");

  std::vector<std::u16string> left = {u"appmanifest.acf.bak", u"common",
                                      u"downloading", u"libraryfolders.vdf"};
  EXPECT_EQ(fake::ListNames(u"D:\\steamapps"), left);
  std::vector<std::u16string> downloading = {u"keep.txt"};
  EXPECT_EQ(fake::ListNames(u"D:\\steamapps\\downloading"), downloading);
  EXPECT_EQ(KindOf(u"D:\\steamapps\\common\\Bravo"), fake::NodeKind::kDirectoryLink);
  EXPECT_EQ(fake::ReadFile(u"E:\\games\\Bravo\\x.acf"), "inside the target");
}

TEST_F(DeleteMatchingTest, MissingOrUnlistableFoldersAreLeftAlone) {
  platform::DeleteMatching(u"D:\\nothing\\here", u"*.*");
  fake::AddFile(u"D:\\locked\\a.acf", "m");
  fake::MakeUnlistable(u"D:\\locked");
  platform::DeleteMatching(u"D:\\locked", u"*.acf");
  EXPECT_TRUE(fake::ReadFile(u"D:\\locked\\a.acf"));
}

}  // namespace
