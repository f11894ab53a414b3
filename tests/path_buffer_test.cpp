/*
 * Checks how PathBuffer edits a path in place, how it treats separators and the drive root, and
 * that a call that would pass 259 units returns false and changes nothing.
 */
#include "base/path_buffer.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(PathBufferTest, JoinPutsExactlyOneBackslashBetween) {
  // All backslashes at the seam collapse into one, even two in front of the component. An empty
  // base or component adds no separator.
  struct Case {
    std::u16string base, component, expected;
  } cases[] = {
      {u"D:\\mystream", u"Steam平台", u"D:\\mystream\\Steam平台"},
      {u"D:\\", u"mystream", u"D:\\mystream"},
      {u"D:\\a\\", u"b", u"D:\\a\\b"},
      {u"D:\\a", u"\\b", u"D:\\a\\b"},
      {u"D:\\a\\", u"\\\\b", u"D:\\a\\b"},
      {u"D:\\a", u"", u"D:\\a"},
      {u"", u"b", u"b"},
  };
  for (const Case& c : cases) {
    PathBuffer path;
    ASSERT_TRUE(path.Assign(c.base));
    EXPECT_TRUE(path.Join(c.component));
    EXPECT_EQ(path.view(), c.expected);
  }
}

TEST(PathBufferTest, RemoveLastComponentKeepsDriveRoot) {
  // A trailing backslash ends an empty last component, so only that backslash goes from the fourth
  // path. A bare drive root has nothing to remove.
  struct Case {
    std::u16string path, expected;
  } cases[] = {
      {u"C:\\Cafe\\Quorvel.exe", u"C:\\Cafe"},
      {u"C:\\Quorvel.exe", u"C:\\"},
      {u"C:\\", u"C:\\"},
      {u"D:\\a\\b\\", u"D:\\a\\b"},
      {u"name", u""},
  };
  for (const Case& c : cases) {
    PathBuffer path;
    ASSERT_TRUE(path.Assign(c.path));
    path.RemoveLastComponent();
    EXPECT_EQ(path.view(), c.expected);
    EXPECT_EQ(path.c_str()[path.size()], 0);
  }
}

TEST(PathBufferTest, RefusesToGrowPast259UnitsAndStaysUnchanged) {
  PathBuffer path;
  std::u16string full = u"D:\\" + std::u16string(256, u'x');  // 259 units
  ASSERT_TRUE(path.Assign(full));
  EXPECT_FALSE(path.Append(u"y"));
  EXPECT_FALSE(path.Join(u"y"));
  EXPECT_EQ(path.view(), full);
  // Index 259 holds the terminator, so a full path needs room for 260 units.
  EXPECT_EQ(path.c_str()[259], 0);

  EXPECT_FALSE(path.Assign(full + u"y"));
  EXPECT_EQ(path.view(), full);

  // 258 units: the separator fits, the component does not.
  ASSERT_TRUE(path.Assign(full.substr(0, 258)));
  // Join would need 258 + 1 + 1 = 260 units, so it must not leave the separator behind.
  EXPECT_FALSE(path.Join(u"y"));
  EXPECT_EQ(path.size(), 258u);
  EXPECT_TRUE(path.Append(u"y"));
  EXPECT_EQ(path.size(), 259u);
}

}  // namespace
