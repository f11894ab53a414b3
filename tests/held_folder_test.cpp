#include "guard/held_folder.h"

#include "guard/own_file.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

// Whether a folder counts as the run's own is read from its handle: the
// handle's bits where they show a link, the place where they cannot, and
// nothing where the place is too long to be named in a path.
TEST(HeldFolderTest, OwnOnlyWhereTheHandleShowsARealFolderInItsPlace) {
  const std::u16string deep = u"E:\\" + std::u16string(200, u'd') + u"\\" +
                              std::u16string(56, u'e');
  struct Case {
    const char* what;
    const char16_t* target;  // of D:\top\sub, a real folder when null
    bool as_targets;
    bool names_nothing;
    bool own;
  } cases[] = {
      {"a real folder", nullptr, false, false, true},
      {"a real folder where nothing is named", nullptr, false, true, true},
      {"a link, shown on the handle", u"E:\\elsewhere", false, false, false},
      {"a link opened as its target", u"E:\\elsewhere", true, false, false},
      {"a link where nothing is named", u"E:\\elsewhere", false, true, false},
  };
  for (const Case& c : cases) {
    fake::ResetCafeWithDrives(u"DE");
    fake::AddDirectory(u"E:\\elsewhere\\sub");
    if (c.target)
      fake::AddDirectoryLink(u"D:\\top\\sub", c.target);
    else
      fake::AddDirectory(u"D:\\top\\sub");
    fake::LinksOpenAsTargets(c.as_targets);
    fake::FinalPathsUnavailable(c.names_nothing);
    guard::HeldFolder top;
    ASSERT_TRUE(top.HoldFound(u"D:\\top")) << c.what;
    guard::HeldFolder sub;
    EXPECT_EQ(sub.HoldOwn(top, u"sub", platform::HoldFor::kKeeping), c.own)
        << c.what;
    EXPECT_EQ(sub.own(), c.own) << c.what;
  }

  // A file, or nothing, is no folder of the run's.
  fake::ResetCafeWithDrives(u"D");
  fake::AddFile(u"D:\\top\\file", "x");
  guard::HeldFolder top;
  ASSERT_TRUE(top.HoldFound(u"D:\\top"));
  for (const char16_t* name : {u"file", u"gone"}) {
    guard::HeldFolder sub;
    EXPECT_FALSE(sub.HoldOwn(top, name, platform::HoldFor::kKeeping))
        << fake::Utf8(name);
  }
  top.Release();

  // A folder found through a link whose target's place, and so every
  // place below it, is too long for a path: nothing below it can be
  // confirmed in its place.
  fake::ResetCafeWithDrives(u"DE");
  ASSERT_TRUE(fake::AddDirectory(u"\\\\?\\" + deep + u"\\steamapps"));
  ASSERT_TRUE(fake::AddDirectoryLink(u"D:\\root", u"\\\\?\\" + deep));
  guard::HeldFolder root;
  ASSERT_TRUE(root.HoldFound(u"D:\\root"));
  guard::HeldFolder steamapps;
  EXPECT_FALSE(
      steamapps.HoldOwn(root, u"steamapps", platform::HoldFor::kKeeping));
}

// A file the run's own open made and then found not to be its own, here
// one named by 8.3 names whose long place is too long for a path, is
// taken back; one that was there stays as it was.
TEST(HeldFolderTest, FileMadeAndRefusedIsNotLeft) {
  fake::ResetCafeWithDrives(u"D");
  const std::u16string a(200, u'a');
  const std::u16string b(50, u'b');
  ASSERT_TRUE(fake::AddDirectory(u"D:\\" + a + u"\\" + b));
  std::u16string short_folder =
      u"D:\\" + fake::ShortNameOf(u"D:\\" + a) + u"\\" +
      fake::ShortNameOf(u"D:\\" + a + u"\\" + b);
  guard::HeldFolder folder;
  ASSERT_TRUE(folder.HoldFound(short_folder));
  PathBuffer path;
  ASSERT_TRUE(path.Assign(short_folder + u"\\steam_config.ini"));
  EXPECT_FALSE(guard::OpenOwnFile(folder, path, true).valid());
  EXPECT_FALSE(fake::KindOf(u"\\\\?\\D:\\" + a + u"\\" + b +
                            u"\\steam_config.ini"));
  ASSERT_TRUE(fake::AddFile(u"\\\\?\\D:\\" + a + u"\\" + b + u"\\old.txt",
                            "old"));
  ASSERT_TRUE(path.Assign(short_folder + u"\\old.txt"));
  EXPECT_FALSE(guard::OpenOwnFile(folder, path, false).valid());
  EXPECT_EQ(fake::ReadFile(u"\\\\?\\D:\\" + a + u"\\" + b + u"\\old.txt"),
            "old");
  EXPECT_FALSE(fake::AnyFileOpen());
}

}  // namespace
