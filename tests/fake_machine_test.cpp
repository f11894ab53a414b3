// The in-memory machine's own parts: its builders and readers, its
// faults and its other answers. What it must give as Windows does is
// the contract of tests/contract/cases.txt (tests/contract_test.cpp).
#include "tests/fake/fake_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/held_folder.h"
#include "platform/platform.h"
#include "tests/by_path.h"
#include "tests/fake/test_text.h"

namespace {

// Opens a file to be written from its start, as the run's own files are,
// the facts left to the tests that read them.
platform::File* OpenForWriting(const char16_t* path) {
  platform::EntryFacts facts;
  platform::File* file = by_path::OpenFileForWriting(path, false, &facts);
  if (file)
    platform::EmptyFile(file);
  return file;
}

using fake::NodeKind;
using platform::kAttributeArchive;
using platform::kAttributeHidden;
using platform::kAttributeReadOnly;
using platform::kAttributeSystem;

class FakeMachineTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::AddDrive(u'C');
    fake::AddDrive(u'D');
  }
  void TearDown() override { fake::Reset(); }
};

std::vector<std::u16string> List(const char16_t* pattern) {
  std::vector<std::u16string> names;
  platform::DirectoryEntry entry;
  platform::Listing* listing = platform::FindFirst(pattern, &entry);
  if (!listing)
    return names;
  do {
    names.push_back(entry.name);
  } while (platform::FindNext(listing, &entry));
  platform::FindClose(listing);
  return names;
}

// The builders take a path as the platform does, and the readers give the
// names as they were made.
TEST_F(FakeMachineTest, BuildersReadPathsAsThePlatformDoes) {
  std::u16string longest =
      u"D:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(55, u'b');
  EXPECT_TRUE(fake::AddFile(longest, "x"));
  EXPECT_FALSE(fake::AddFile(longest + u"b", "x"));
  EXPECT_FALSE(fake::AddFile(u"D:\\f\\CON", "x"));
  EXPECT_FALSE(fake::AddFile(u"D:\\f\\nul.txt ", "x"));
  EXPECT_FALSE(fake::AddFile(u"D:\\s\\...\\x.txt", "no folder is named .."));
  EXPECT_TRUE(fake::AddFile(u"\\\\?\\D:\\s\\lib.\\real.txt", "real"));
  EXPECT_TRUE(fake::AddFile(u"D:\\s\\G3\\h.txt.", "h"));
  EXPECT_TRUE(fake::AddDirectory(u"D:\\s\\Steam平台"));
  EXPECT_EQ(fake::ReadFile(u"D:\\s\\G3\\h.txt"), "h");
  EXPECT_EQ(fake::ReadFile(u"D:\\s\\lib.\\real.txt"), "real");
  EXPECT_EQ(fake::ReadFile(u"D:\\s\\lib\\real.txt"), std::nullopt);
  std::vector<std::u16string> stored = {u"G3", u"lib.", u"Steam平台"};
  EXPECT_EQ(fake::ListNames(u"d:\\S"), stored);
  EXPECT_EQ(fake::KindOf(u"D:\\s\\lib."), NodeKind::kDirectory);
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\lib."), u"LIB~1");
  EXPECT_EQ(fake::ShortNameOf(u"C:\\"), u"");
}

// A drive's short names go and come back with the setting; wildcards and
// paths take them only while they are there.
TEST_F(FakeMachineTest, ShortNamesComeAndGoWithTheDrive) {
  fake::AddFile(u"D:\\s\\x.acf_old", "x");
  fake::SetShortNames(u'D', false);
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\x.acf_old"), u"");
  EXPECT_TRUE(List(u"D:\\s\\*.acf").empty());
  fake::AddFile(u"D:\\s\\later.acfbak", "x");
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\later.acfbak"), u"");
  fake::SetShortNames(u'D', true);
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\later.acfbak"), u"LATER~1.ACF");
  EXPECT_TRUE(platform::PathExists(u"D:\\s\\X~1.ACF"));
  EXPECT_EQ(List(u"D:\\s\\*.acf"),
            (std::vector<std::u16string>{u"later.acfbak", u"x.acf_old"}));
}

// A link's target is a full drive path: the run never makes another, and
// one it found made otherwise is not what the tests lay out.
TEST_F(FakeMachineTest, LinkTargetsAreFullDrivePaths) {
  fake::AddDirectory(u"D:\\a\\t");
  for (const char16_t* target : {u"t", u"..\\t", u"\\a\\t", u"D:t", u"../t"}) {
    EXPECT_FALSE(fake::AddDirectoryLink(u"D:\\a\\l", target)) << fake::Utf8(target);
    EXPECT_EQ(by_path::MakeLinkIn(u"D:\\a\\m", target),
              platform::LinkResult::kRefused)
        << fake::Utf8(target);
  }
  EXPECT_TRUE(fake::AddDirectoryLink(u"D:\\a\\l", u"D:\\a\\t"));
  EXPECT_EQ(fake::LinkTarget(u"D:\\a\\l"), u"D:\\a\\t");
  EXPECT_EQ(fake::KindAtEnd(u"D:\\a\\l"), NodeKind::kDirectory);
  EXPECT_EQ(fake::ListNames(u"D:\\a"), (std::vector<std::u16string>{u"l", u"t"}));
}

// Each fault refuses what it names and nothing else; taken back, the
// machine answers as before.
TEST_F(FakeMachineTest, FaultsRefuseWhatTheyName) {
  fake::AddFile(u"D:\\locked\\a.acf", "x");
  fake::AddFile(u"D:\\open\\a.acf", "x");
  fake::MakeUnlistable(u"D:\\locked");
  fake::MakeUncreatable(u"c:\\w\\no.TXT");
  fake::MakeUncreatableDirectory(u"C:\\m\\refused");
  fake::AddDirectory(u"C:\\m");
  fake::AddDirectory(u"C:\\w");
  platform::DirectoryEntry entry;
  EXPECT_EQ(platform::FindFirst(u"D:\\locked\\*.acf", &entry), nullptr);
  EXPECT_EQ(List(u"D:\\open\\*.acf"), std::vector<std::u16string>{u"a.acf"});
  EXPECT_EQ(OpenForWriting(u"C:\\w\\NO.txt"), nullptr);
  EXPECT_FALSE(by_path::CopyToNewFile(u"D:\\open\\a.acf", u"C:\\w\\no.txt"));
  platform::CloseFile(OpenForWriting(u"C:\\w\\yes.txt"));
  {
    platform::ScopedHold folder;
    platform::ScopedHold made;
    ASSERT_TRUE(folder.Hold(u"C:\\m", false, platform::HoldFor::kKeeping));
    EXPECT_FALSE(made.MakeFolder(folder.get(), u"refused"));
    EXPECT_TRUE(made.MakeFolder(folder.get(), u"made"));
  }

  fake::DenyLinkCreation(true);
  EXPECT_EQ(by_path::MakeLinkIn(u"C:\\m\\l1", u"D:\\open"),
            platform::LinkResult::kUnsupported);
  fake::DenyLinkCreation(false);
  fake::LinksCreateNothing(true);
  EXPECT_EQ(by_path::MakeLinkIn(u"C:\\m\\l2", u"D:\\open"),
            platform::LinkResult::kUnsupported);
  fake::LinksCreateNothing(false);
  EXPECT_EQ(by_path::MakeLinkIn(u"C:\\m\\l3", u"D:\\open"),
            platform::LinkResult::kMade);
  EXPECT_FALSE(fake::KindOf(u"C:\\m\\l1"));
  EXPECT_FALSE(fake::KindOf(u"C:\\m\\l2"));

  fake::AddDrive(u'F');
  fake::AddFile(u"F:\\mystream\\x.txt", "x");
  fake::AddDirectoryLink(u"C:\\toF", u"F:\\mystream");
  fake::SetMediaPresent(u'F', false);
  EXPECT_FALSE(platform::PathExists(u"C:\\toF\\x.txt"));
  fake::SetMediaPresent(u'F', true);
  EXPECT_TRUE(platform::PathExists(u"C:\\toF\\x.txt"));
}

// Wine opens a file link as its target: the handle then tells the target.
TEST_F(FakeMachineTest, LinksOpenedAsTargetsTellTheTarget) {
  fake::AddFile(u"C:\\t\\target.txt", "theirs");
  fake::AddFileLink(u"C:\\w\\link.txt", u"C:\\t\\target.txt");
  fake::LinksOpenAsTargets(true);
  platform::EntryFacts facts;
  platform::File* file =
      by_path::OpenFileForWriting(u"C:\\w\\link.txt", false, &facts);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(facts.attributes, kAttributeArchive);
  EXPECT_EQ(facts.final_path.view(), u"C:\\t\\target.txt");
  platform::CloseFile(file);
  platform::Held* held = platform::HoldEntry(
      u"C:\\w\\link.txt", true, platform::HoldFor::kKeeping, &facts);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(facts.final_path.view(), u"C:\\t\\target.txt");
  platform::ReleaseHeld(held);
}

TEST(FakeDriveTest, MachineWithoutDrivesListsNone) {
  fake::Reset();
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(platform::QueryDriveRoots(0, nullptr), 1u);
  EXPECT_EQ(platform::QueryDriveRoots(4, buffer), 0u);
  EXPECT_EQ(buffer[0], 0);
}

// FindNextFileW fails on a device error as at the end of a listing; only
// its error tells the two apart.
TEST_F(FakeMachineTest, ListingCutShortEndsWithAnError) {
  for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt"}) {
    fake::AddFile(std::u16string(u"D:\\cut\\") + name, "x");
    fake::AddFile(std::u16string(u"D:\\whole\\") + name, "x");
  }
  fake::AddFile(u"D:\\none\\a.txt", "x");
  fake::CutListingsShort(u"D:\\cut", 3);
  fake::CutListingsShort(u"D:\\none", 0);
  struct Case {
    const char16_t* pattern;
    size_t given;
    bool to_the_end;
  } cases[] = {
      {u"D:\\cut\\*.*", 3, false},
      {u"D:\\whole\\*.*", 5, true},
      {u"D:\\whole\\b.*", 1, true},
  };
  for (const Case& c : cases) {
    platform::DirectoryEntry entry;
    platform::Listing* listing = platform::FindFirst(c.pattern, &entry);
    ASSERT_NE(listing, nullptr);
    size_t given = 1;
    while (platform::FindNext(listing, &entry))
      ++given;
    EXPECT_EQ(given, c.given) << &c - cases;
    EXPECT_EQ(platform::ListedToTheEnd(listing), c.to_the_end) << &c - cases;
    platform::FindClose(listing);
  }
  platform::DirectoryEntry entry;
  EXPECT_EQ(platform::FindFirst(u"D:\\none\\*.*", &entry), nullptr);
}

// The checkers read a path the machine's way, also past the 259 units a
// Win32 call takes.
TEST(FakePathTest, PathNamesAreThoseTheMachineReads) {
  using Names = std::vector<std::u16string>;
  std::u16string a(150, u'a');
  std::u16string deep = u"d:\\" + a + u"\\" + a + u"\\b. ";
  struct Case {
    std::u16string path;
    Names names;
  } cases[] = {
      {u"d:\\s\\lib.\\x. .", {u"D:", u"s", u"lib", u"x"}},
      {u"D:/s/./G3 \\..\\Dots...\\", {u"D:", u"s", u"Dots.."}},
      {u"\\\\?\\D:\\s\\lib.", {u"D:", u"s", u"lib."}},
      {deep, {u"D:", a, a, u"b"}},
      {u"D:\\s\\nul.txt", {}},
      {u"s\\lib", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fake::PathNames(c.path), c.names) << &c - cases;
}

class LinkTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    fake::AddFile(u"D:\\mystream\\Steam平台\\steam.exe", "MZ");
    fake::AddDirectoryLink(u"C:\\Fendragate\\8007", u"D:\\mystream\\Steam平台");
    fake::AddDirectoryLink(u"C:\\chain", u"C:\\FENDRAGATE\\8007");
    fake::AddDirectoryLink(u"C:\\dead", u"Q:\\gone");
    fake::AddDirectoryLink(u"C:\\loop1", u"C:\\loop2");
    fake::AddDirectoryLink(u"C:\\loop2", u"C:\\loop1");
  }
};

TEST_F(LinkTest, UnremovableLinksStayWhileEverythingElseGoes) {
  fake::AddFileLink(u"C:\\file_link", u"D:\\mystream\\Steam平台\\steam.exe");
  fake::AddDirectory(u"C:\\empty");
  fake::AddFile(u"C:\\plain.txt", "x");
  fake::LinksUnremovable(true);
  struct Case {
    bool directory;
    const char16_t* path;
    bool removed;
  } cases[] = {
      {true, u"C:\\Fendragate\\8007", false}, {true, u"C:\\dead", false},
      {false, u"C:\\file_link", false},       {true, u"C:\\empty", true},
      {false, u"C:\\plain.txt", true},
  };
  for (const Case& c : cases) {
    bool removed = c.directory ? by_path::RemoveEmptyDirectory(c.path)
                               : by_path::RemoveFile(c.path);
    EXPECT_EQ(removed, c.removed) << &c - cases;
    EXPECT_EQ(platform::PathExists(c.path), !removed) << &c - cases;
  }
  EXPECT_EQ(fake::ReadFile(u"C:\\Fendragate\\8007\\steam.exe"), "MZ");
  fake::LinksUnremovable(false);
  EXPECT_TRUE(by_path::RemoveEmptyDirectory(u"C:\\Fendragate\\8007"));
}

TEST_F(FakeMachineTest, WritesAppendUntilTheFileIsClosed) {
  platform::File* file = OpenForWriting(u"C:\\log.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(fake::AnyFileOpen());
  EXPECT_TRUE(platform::WriteToFile(file, "ab", 2));
  EXPECT_FALSE(by_path::CopyToNewFile(u"C:\\log.txt", u"C:\\copy.txt"));
  EXPECT_TRUE(platform::WriteToFile(file, "cd", 2));
  platform::CloseFile(file);
  EXPECT_FALSE(fake::AnyFileOpen());
  EXPECT_EQ(fake::ReadFile(u"C:\\log.txt"), "abcd");
}

TEST(FakeDriveTest, DriveAttachedAfterEachSizeQuery) {
  struct Case {
    int times;
    std::vector<uint32_t> sizes;  // each fetch made with the last size
    std::u16string list;
  } cases[] = {
      {1, {9, 13, 12}, std::u16string(u"C:\\\0D:\\\0E:\\\0\0", 13)},
      // D: is taken by then, and so is E:, so F: comes next.
      {2, {9, 13, 17, 16}, std::u16string(u"C:\\\0D:\\\0E:\\\0F:\\\0\0", 17)},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddDrive(u'C');
    fake::AddDrive(u'E');
    fake::AttachDriveDuringFetch(u'D', c.times);
    std::vector<uint32_t> sizes = {
        platform::QueryDriveRoots(0, nullptr)};
    std::vector<char16_t> buffer;
    while (sizes.back() >= buffer.size() && sizes.size() < 8) {
      buffer.assign(sizes.back(), u'x');
      sizes.push_back(
          platform::QueryDriveRoots(sizes.back(), buffer.data()));
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(std::u16string(buffer.data(), buffer.size()), c.list);
  }
}

TEST(FakeSystemTest, ResetRestoresTheDefaultAnswers) {
  fake::Reset();
  fake::SetExecutablePath(u"D:\\elsewhere.exe");
  fake::SetCommandLineArgumentCount(3);
  fake::FailRandomDraws(true);
  fake::FailProcessStarts(true);
  fake::Reset();
  PathBuffer path;
  EXPECT_TRUE(platform::GetExecutablePath(&path));
  EXPECT_EQ(path.view(), u"C:\\Cafe\\Quorvel.exe");
  EXPECT_TRUE(platform::GetSystemProgramFolder(&path));
  EXPECT_EQ(path.view(), u"C:\\Windows\\system32");
  platform::LocalTime time = platform::ReadLocalTime();
  EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 80509);
  EXPECT_EQ(platform::CountCommandLineArguments(), 1);
  platform::RandomSource* source = platform::OpenRandomSource();
  uint8_t bytes[8] = {};
  EXPECT_TRUE(platform::DrawRandomBytes(source, bytes));
  EXPECT_EQ(bytes[0], 1);
  platform::CloseRandomSource(source);
  EXPECT_TRUE(fake::StartedProcesses().empty());
  EXPECT_EQ(fake::TotalOperations(), 7u);
  EXPECT_EQ(fake::OperationCounts().at("GetSystemProgramFolder"), 1u);

  fake::SetExecutablePath(std::u16string(260, u'a'));
  EXPECT_FALSE(platform::GetExecutablePath(&path));
}

TEST(FakeSystemTest, RandomDrawsAreLittleEndianAndFailWithoutTouchingBytes) {
  fake::Reset();
  fake::SetRandomValues({0x0102030405060708});
  platform::RandomSource* source = platform::OpenRandomSource();
  EXPECT_TRUE(fake::RandomSourceOpen());
  uint8_t bytes[8];
  EXPECT_TRUE(platform::DrawRandomBytes(source, bytes));
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8),
            (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_TRUE(platform::DrawRandomBytes(source, bytes));
  EXPECT_EQ(bytes[0], 9);  // the last value + 1
  fake::FailRandomDraws(true);
  EXPECT_FALSE(platform::DrawRandomBytes(source, bytes));
  EXPECT_EQ(bytes[0], 9);
  platform::CloseRandomSource(source);
  EXPECT_FALSE(fake::RandomSourceOpen());
  fake::FailRandomSourceOpen(true);
  EXPECT_EQ(platform::OpenRandomSource(), nullptr);
}

TEST(FakeSystemTest, StartedProcessesAreRecordedWithTheirFate) {
  fake::Reset();
  fake::AddDrive(u'C');
  fake::AddFile(u"C:\\reg.exe", "MZ");
  fake::AddFile(u"C:\\s.exe", "MZ");
  platform::StartupRecord hidden = {platform::kShowHidden};
  platform::Process* reg =
      platform::StartProcess(nullptr, u"C:\\reg.exe import x", hidden);
  ASSERT_NE(reg, nullptr);
  platform::WaitForProcess(reg);
  platform::CloseProcess(reg);
  platform::StartupRecord shown = {platform::kShowWindow};
  platform::CloseProcess(platform::StartProcess(u"C:\\s.exe", u"s -x", shown));
  fake::FailProcessStarts(true);
  EXPECT_EQ(platform::StartProcess(u"C:\\s.exe", u"s", shown), nullptr);

  const std::vector<fake::StartedProcess>& started = fake::StartedProcesses();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].application, u"");
  EXPECT_EQ(started[0].command_line, u"C:\\reg.exe import x");
  EXPECT_EQ(started[0].show_window, platform::kShowHidden);
  EXPECT_TRUE(started[0].waited && started[0].closed);
  EXPECT_EQ(started[1].application, u"C:\\s.exe");
  EXPECT_FALSE(started[1].waited);
  EXPECT_TRUE(started[1].closed);
  EXPECT_EQ(fake::OperationCounts().at("StartProcess"), 3u);
}

// CreateProcessW starts a file only, found through links; the program
// is the application when one is given, else the command line's first
// word.
TEST_F(FakeMachineTest, OnlyAProgramThatIsThereStarts) {
  fake::AddFile(u"D:\\root\\steam.exe", "MZ");
  fake::AddDirectoryLink(u"C:\\Fendragate\\8007", u"D:\\root");
  fake::AddDirectoryLink(u"C:\\Fendragate\\old", u"D:\\gone");
  fake::AddDirectory(u"D:\\folder.exe");
  fake::AddDrive(u'F');
  fake::AddFile(u"F:\\p.exe", "MZ");
  fake::SetMediaPresent(u'F', false);
  struct Case {
    const char16_t* application;
    const char16_t* command_line;
    bool starts;
  } cases[] = {
      {nullptr, u"C:\\Fendragate\\8007\\steam.exe -noverifyfiles", true},
      {nullptr, u"\"D:\\root\\steam.exe\" -x", true},
      {u"D:\\root\\steam.exe", u"anything", true},
      {u"D:\\root\\none.exe", u"D:\\root\\steam.exe", false},
      {nullptr, u"C:\\Fendragate\\old\\steam.exe", false},
      {nullptr, u"D:\\folder.exe", false},
      {nullptr, u"F:\\p.exe", false},
      {nullptr, u"steam.exe", false},
      {nullptr, u"", false},
  };
  for (const Case& c : cases) {
    platform::StartupRecord shown = {platform::kShowWindow};
    platform::Process* process =
        platform::StartProcess(c.application, c.command_line, shown);
    EXPECT_EQ(process != nullptr, c.starts) << fake::Utf8(c.command_line);
    if (process)
      platform::CloseProcess(process);
  }
}

TEST_F(FakeMachineTest, DumpTreeListsEveryDriveInListingOrder) {
  fake::AddFile(u"D:\\mystream\\Game\\x.txt", "twelve bytes",
                kAttributeReadOnly);
  fake::AddDirectory(u"D:\\mystream\\Game\\Hidden",
                     kAttributeHidden | kAttributeSystem);
  fake::AddDirectoryLink(u"D:\\l", u"E:\\target");
  fake::AddDirectoryLink(u"C:\\Fendragate\\8007", u"D:\\mystream");
  std::vector<std::string> expected = {
      "C:\\Fendragate [dir]",
      "C:\\Fendragate\\8007 [link -> D:\\mystream]",
      "D:\\l [link -> E:\\target]",
      "D:\\mystream [dir]",
      "D:\\mystream\\Game [dir]",
      "D:\\mystream\\Game\\Hidden [dir] +H +S",
      "D:\\mystream\\Game\\x.txt [file 12] +R",
  };
  EXPECT_EQ(fake::DumpTree(), expected);
}

}  // namespace
