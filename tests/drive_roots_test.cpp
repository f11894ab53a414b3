#include "steam/drive_roots.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fake/fake_machine.h"

namespace {

std::vector<std::u16string> Roots(const std::vector<char16_t>& list) {
  std::vector<std::u16string> out;
  for (std::u16string_view root : DriveRootsOf(list))
    out.emplace_back(root);
  return out;
}

TEST(DriveRootsTest, ListIsInDriveLetterOrder) {
  fake::Reset();
  fake::AddDrive(u'E');
  fake::AddDrive(u'C');
  fake::AddDrive(u'D');
  std::vector<char16_t> list;
  ASSERT_TRUE(FetchDriveRoots(&list));
  std::vector<std::u16string> expected = {u"C:\\", u"D:\\", u"E:\\"};
  EXPECT_EQ(Roots(list), expected);
}

TEST(DriveRootsTest, ListThatGrowsDuringTheFetchIsFetchedAgain) {
  struct Case {
    int growths;
    std::vector<std::u16string> expected;
  } cases[] = {
      {1, {u"C:\\", u"D:\\"}},
      {3, {u"C:\\", u"D:\\", u"E:\\", u"F:\\"}},
      {100, {}},  // never settles: no list rather than an unfilled one
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddDrive(u'C');
    for (int i = 0; i < c.growths && i < 20; ++i)
      fake::AttachDriveDuringFetch(static_cast<char16_t>(u'D' + i), 1);
    std::vector<char16_t> list;
    EXPECT_EQ(FetchDriveRoots(&list), !c.expected.empty()) << c.growths;
    EXPECT_EQ(Roots(list), c.expected) << c.growths;
  }
}

// A guest can bring a stick or a disc; every other kind of drive, a
// network drive and a RAM disk too, is the café's.
TEST(DriveRootsTest, StoreDrivesPassOverRemovableMediaAndDiscDrives) {
  using platform::DriveKind;
  struct Case {
    DriveKind kind;
    bool counts;
  } cases[] = {
      {DriveKind::kUnknown, true},   {DriveKind::kNoRoot, true},
      {DriveKind::kRemovable, false}, {DriveKind::kFixed, true},
      {DriveKind::kRemote, true},    {DriveKind::kCdRom, false},
      {DriveKind::kRamDisk, true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddDrive(u'C');
    fake::AddDrive(u'E', c.kind);
    fake::AddDrive(u'F');
    fake::SetMediaPresent(u'E', false);  // the kind is known without media
    std::vector<char16_t> list;
    ASSERT_TRUE(FetchDriveRoots(&list));
    std::vector<std::u16string> roots;
    for (std::u16string_view root : StoreDriveRootsOf(list))
      roots.emplace_back(root);
    std::vector<std::u16string> expected = {u"C:\\", u"F:\\"};
    if (c.counts)
      expected.insert(expected.begin() + 1, u"E:\\");
    EXPECT_EQ(roots, expected) << static_cast<int>(c.kind);
  }
}

TEST(DriveRootsTest, EmptyMachineGivesNoRoots) {
  fake::Reset();
  std::vector<char16_t> list;
  FetchDriveRoots(&list);
  EXPECT_TRUE(Roots(list).empty());
}

}  // namespace
