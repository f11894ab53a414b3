// The in-memory machine has to refuse and order things as Windows does,
// or the logic tests that run on it prove nothing.
#include "tests/fake/fake_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/fake/test_text.h"

namespace {

// Opens a file to be written from its start, as the run's own files are,
// the facts left to the tests that read them.
platform::File* OpenForWriting(const char16_t* path) {
  platform::EntryFacts facts;
  platform::File* file = platform::OpenFileForWriting(path, false, &facts);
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

// Attributes of the entry `name` in the listing of `pattern`, or 0xFFFFFFFF.
uint32_t ListedAttributes(const char16_t* pattern, std::u16string_view name) {
  uint32_t attributes = 0xFFFFFFFF;
  platform::DirectoryEntry entry;
  platform::Listing* listing = platform::FindFirst(pattern, &entry);
  if (!listing)
    return attributes;
  do {
    if (entry.name == name)
      attributes = entry.attributes;
  } while (platform::FindNext(listing, &entry));
  platform::FindClose(listing);
  return attributes;
}

TEST_F(FakeMachineTest, NamesIgnoreCaseAndKeepTheSpellingOfTheirCreation) {
  fake::AddDirectory(u"D:\\MyStream\\Steam平台");
  fake::AddFile(u"D:\\MyStream\\Игры\\a.TXT", "x");
  std::u16string longest =
      u"D:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(55, u'b');
  ASSERT_TRUE(fake::AddFile(longest, "x"));
  struct Case {
    std::u16string path;
    bool exists;
  } cases[] = {
      {u"d:\\mystream\\STEAM平台", true},
      {u"D:/MYSTREAM/steam平台\\", true},
      {u"D:\\mystream\\игры\\A.txt", true},
      {u"D:\\mystream\\ИГРЫ\\a.txt\\", false},  // a file is no folder
      {u"D:\\mystream\\\\.\\x\\..\\Steam平台", true},
      {u"D:\\mystream\\Steam平台2", false},
      {u"D:\\mystream\\Steam*", false},
      {u"D:mystream", false},
      {u"E:\\mystream", false},
      {longest, true},
      {longest + u"b", false},  // 260 units
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::PathExists(c.path.c_str()), c.exists) << &c - cases;

  std::vector<std::u16string> stored = {u"Steam平台", u"Игры"};
  EXPECT_EQ(fake::ListNames(u"d:\\MYSTREAM"), stored);
  EXPECT_EQ(List(u"D:\\mystream"), std::vector<std::u16string>{u"MyStream"});
  EXPECT_FALSE(platform::MakeDirectory(u"D:\\MYSTREAM"));
  EXPECT_FALSE(OpenForWriting((longest + u"b").c_str()));
  EXPECT_FALSE(fake::AddFile(longest + u"b", "x"));
}

TEST_F(FakeMachineTest, ListingGivesDotsFirstThenFoldedOrdinalOrder) {
  for (const char16_t* name : {u"Alpha.acf", u"gamma.ACF", u"noext", u"Zed.txt",
                               u"_under", u"a.acf.bak", u"x.y.acf"})
    fake::AddFile(std::u16string(u"D:\\g\\") + name, "x");
  fake::AddDirectory(u"D:\\g\\beta");
  fake::AddFile(u"D:\\0.txt", "x");
  using Names = std::vector<std::u16string>;
  Names all = {u".",         u"..",    u"a.acf.bak", u"Alpha.acf", u"beta",
               u"gamma.ACF", u"noext", u"x.y.acf",   u"Zed.txt",   u"_under"};
  struct Case {
    const char16_t* pattern;
    Names expected;
  } cases[] = {
      {u"D:\\g\\*.*", all},
      {u"D:\\g\\*", all},
      {u"D:\\G\\*.acf", {u"Alpha.acf", u"gamma.ACF", u"x.y.acf"}},
      {u"D:\\g\\*.BAK", {u"a.acf.bak"}},
      {u"D:\\g\\a*", {u"a.acf.bak", u"Alpha.acf"}},
      {u"D:\\g\\?ETA", {u"beta"}},
      {u"D:\\g\\NoExt", {u"noext"}},
      {u"D:\\*.*", {u"0.txt", u"g"}},  // a drive root has no dots
      {u"D:\\", {}},
      {u"D:\\g\\*.xyz", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(List(c.pattern), c.expected) << &c - cases;
}

TEST_F(FakeMachineTest, ListedAttributesAreThoseOfEachKind) {
  fake::AddFile(u"D:\\g\\plain", "x");
  fake::AddFile(u"D:\\g\\hidden", "x", kAttributeHidden | kAttributeReadOnly);
  fake::AddDirectoryLink(u"D:\\g\\link", u"E:\\gone");
  fake::AddDirectory(u"D:\\g\\sub", kAttributeHidden);
  fake::AddFileLink(u"D:\\g\\filelink", u"D:\\g\\plain");
  struct Case {
    const char16_t* name;
    uint32_t attributes;
  } cases[] = {
      {u"plain", kAttributeArchive},
      {u"hidden", kAttributeHidden | kAttributeReadOnly},
      {u"link", 0x410},
      {u"filelink", 0x420},
      {u"sub", 0x12},
      {u".", 0x10},
      {u"..", 0x16},  // the NTFS root is a hidden system folder
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListedAttributes(u"D:\\g\\*", c.name), c.attributes)
        << &c - cases;
  EXPECT_EQ(List(u"D:\\g\\sub\\."), std::vector<std::u16string>{u"sub"});
}

TEST_F(FakeMachineTest, ListingFailsWhereWindowsGivesNoHandle) {
  fake::AddFile(u"D:\\g\\file.txt", "x");
  fake::AddFile(u"D:\\locked\\a.acf", "x");
  fake::MakeUnlistable(u"D:\\locked");
  fake::AddDrive(u'F');
  fake::AddFile(u"F:\\a.acf", "x");
  fake::SetMediaPresent(u'F', false);
  for (const char16_t* pattern :
       {u"D:\\missing\\*.*", u"D:\\g\\file.txt\\*.*", u"D:\\locked\\*.acf",
        u"D:\\g\\*.acf", u"F:\\*.*", u"Q:\\*.*", u"D:\\g\\"}) {
    platform::DirectoryEntry entry;
    EXPECT_EQ(platform::FindFirst(pattern, &entry), nullptr)
        << fake::OperationCounts().at("FindFirst");
  }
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

// Win32 drops every trailing dot and space of the last name and one
// trailing dot of a name before a separator; "\\?\" takes names as they
// are. Listings give the names as stored.
TEST_F(FakeMachineTest, TrailingDotsAndSpacesGoExceptInLiteralPaths) {
  ASSERT_TRUE(fake::AddFile(u"\\\\?\\D:\\s\\lib.\\real.txt", "real"));
  ASSERT_TRUE(fake::AddFile(u"D:\\s\\lib\\plain.txt", "plain"));
  ASSERT_TRUE(fake::AddFile(u"\\\\?\\D:\\s\\G3 \\g.txt", "g"));
  ASSERT_TRUE(fake::AddFile(u"\\\\?\\D:\\s\\Dots...\\three.txt", "3"));
  ASSERT_TRUE(fake::AddFile(u"\\\\?\\D:\\s\\Dots..\\two.txt", "2"));
  struct Case {
    const char16_t* path;
    bool exists;
  } cases[] = {
      {u"D:\\s\\lib.\\plain.txt", true},
      {u"D:\\s\\lib.\\real.txt", false},
      {u"\\\\?\\D:\\s\\lib.\\real.txt", true},
      {u"\\\\?\\D:\\s\\lib.\\plain.txt", false},
      {u"D:\\s\\lib. \\plain.txt", false},  // a space stops the dot going
      {u"D:\\s\\lib. . ", true},
      {u"D:\\s\\G3 ", false},
      {u"D:\\s\\G3 \\g.txt", true},  // spaces stay before a separator
      {u"D:\\s\\Dots...", false},
      {u"D:\\s\\Dots...\\two.txt", true},
      {u"D:\\s\\Dots...\\three.txt", false},
      {u"D:\\s\\plain.txt.\\..\\lib\\plain.txt", true},
      {u"\\\\?\\D:\\s\\.\\lib", false},  // no "." or ".." either
      {u"D:\\s\\...\\lib", false},
      {u"\\\\?\\D:/s/lib", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::PathExists(c.path), c.exists) << &c - cases;

  EXPECT_TRUE(platform::MakeDirectory(u"D:\\s\\new. "));
  EXPECT_TRUE(platform::MakeDirectory(u"\\\\?\\D:\\s\\new."));
  platform::CloseFile(OpenForWriting(u"D:\\s\\f.txt. "));
  EXPECT_TRUE(platform::MakeDirectoryLink(u"D:\\s\\l ", u"D:\\s\\lib."));
  EXPECT_TRUE(fake::AddFile(u"D:\\s\\G3\\h.txt.", "h"));
  EXPECT_FALSE(fake::AddFile(u"D:\\s\\...\\x.txt", "no folder is named .."));
  std::vector<std::u16string> stored = {
      u"Dots..",  u"Dots...", u"f.txt", u"G3",   u"G3 ",
      u"l",       u"lib",     u"lib.",  u"new",  u"new."};
  EXPECT_EQ(fake::ListNames(u"D:\\s"), stored);
  EXPECT_EQ(List(u"\\\\?\\D:\\s\\lib.\\*"),
            (std::vector<std::u16string>{u".", u"..", u"real.txt"}));
  EXPECT_EQ(fake::ReadFile(u"D:\\s\\G3\\h.txt"), "h");
  // The link's absolute target is read by Win32's rules too.
  EXPECT_EQ(fake::ReadFile(u"D:\\s\\l\\plain.txt"), "plain");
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

// As the last name of a Win32 path these name a device, never a file
// or folder; before a separator or after "\\?\" they are plain names.
TEST_F(FakeMachineTest, DeviceNamesAreRefusedAsNames) {
  struct Case {
    const char16_t* name;
    bool device;
  } cases[] = {
      {u"CON", true},       {u"con", true},        {u"Nul.txt", true},
      {u"AUX .log", true},  {u"PRN.", true},       {u"nul  ", true},
      {u"COM1", true},      {u"lpt9.tar.gz", true}, {u"COM\u00B9", true},
      {u"LPT\u00B3.txt", true},
      {u"COM0", false},     {u"COM10", false},     {u"LPT", false},
      {u"CONSOLE", false},  {u"NULL.txt", false},  {u"xCON", false},
      {u"_CON.acf", false}, {u"COM\u00B4", false},
  };
  for (const char16_t* folder : {u"D:\\m", u"D:\\w", u"D:\\l"})
    fake::AddDirectory(folder);
  for (const Case& c : cases) {
    std::u16string name = c.name;
    EXPECT_EQ(fake::AddFile(u"D:\\f\\" + name, "x"), !c.device) << &c - cases;
    EXPECT_EQ(platform::MakeDirectory((u"D:\\m\\" + name).c_str()), !c.device)
        << &c - cases;
    platform::File* file =
        OpenForWriting((u"D:\\w\\" + name).c_str());
    EXPECT_EQ(file != nullptr, !c.device) << &c - cases;
    platform::CloseFile(file);
    EXPECT_EQ(
        platform::MakeDirectoryLink((u"D:\\l\\" + name).c_str(), u"D:\\m"),
        !c.device)
        << &c - cases;
    // Made literally it is an ordinary folder, and a Win32 path goes
    // through it.
    while (name.back() == u'.' || name.back() == u' ')
      name.pop_back();
    ASSERT_TRUE(fake::AddFile(u"\\\\?\\D:\\lit\\" + name + u"\\in.txt", "in"));
    EXPECT_TRUE(platform::PathExists((u"D:\\lit\\" + name + u"\\in.txt").c_str()))
        << &c - cases;
  }
  EXPECT_EQ(fake::ListNames(u"D:\\w").size(), 8u);
}

// Names that are no 8.3 name get an alias as NTFS makes them: six units
// of the name, "~N" and three of the extension; past ~4 two units, four
// hex digits and "~N". Wildcards and paths take it; listings do not.
TEST_F(FakeMachineTest, ShortNamesAreMadeMatchedAndResolved) {
  struct Case {
    const char16_t* name;
    const char16_t* short_name;
  } cases[] = {
      {u"appmanifest_570.acfbak", u"APPMAN~1.ACF"},
      {u"appmanifest_440.acf_old", u"APPMAN~2.ACF"},
      {u"x.acf_old", u"X~1.ACF"},
      {u"a.acf", u""},
      {u"README.TXT", u""},
      {u"G3 ", u"G3~1"},
      {u"lib.", u"LIB~1"},
      {u"my file.tar.gz", u"MYFILE~1.GZ"},
      {u"a+b=c.txt", u"A_B_C~1.TXT"},
      {u".hidden", u"HIDDEN~1"},
      {u"Steam平台", u"STEAM_~1"},
  };
  for (const Case& c : cases) {
    std::u16string path = std::u16string(u"\\\\?\\D:\\s\\") + c.name;
    ASSERT_TRUE(fake::AddFile(path, "x")) << &c - cases;
    EXPECT_EQ(fake::ShortNameOf(path), c.short_name) << &c - cases;
  }
  for (const char16_t* name : {u"appmanifest_1.acfbak", u"appmanifest_2.acfbak",
                               u"appmanifest_3.acfbak"})
    fake::AddFile(std::u16string(u"D:\\s\\") + name, "x");
  std::u16string fifth = fake::ShortNameOf(u"D:\\s\\appmanifest_3.acfbak");
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\appmanifest_2.acfbak"), u"APPMAN~4.ACF");
  ASSERT_EQ(fifth.size(), 12u);
  EXPECT_EQ(fifth.substr(0, 2), u"AP");
  EXPECT_EQ(fifth.substr(6), u"~1.ACF");
  EXPECT_NE(fifth.find_first_of(u"0123456789ABCDEF", 2), std::u16string::npos);

  std::vector<std::u16string> acf = {
      u"a.acf",          u"appmanifest_1.acfbak", u"appmanifest_2.acfbak",
      u"appmanifest_3.acfbak", u"appmanifest_440.acf_old",
      u"appmanifest_570.acfbak", u"x.acf_old"};
  EXPECT_EQ(List(u"D:\\s\\*.acf"), acf);
  EXPECT_EQ(List(u"D:\\s\\x~1.*"), std::vector<std::u16string>{u"x.acf_old"});
  EXPECT_EQ(List(u"D:\\s\\*~1"),
            (std::vector<std::u16string>{u".hidden", u"G3 ", u"lib.",
                                         u"Steam平台"}));
  // A path may name an entry by its short name, on the way too.
  fake::AddFile(u"D:\\s\\Steam平台2\\in.txt", "in");
  EXPECT_EQ(fake::ReadFile(u"D:\\s\\appman~1.acf"), "x");
  EXPECT_TRUE(platform::PathExists(u"D:\\s\\STEAM_~2\\in.txt"));
  EXPECT_TRUE(platform::PathExists(u"D:\\s\\G3~1"));
  // A long name that is already a short name opens that entry.
  platform::File* file = OpenForWriting(u"D:\\s\\X~1.ACF");
  ASSERT_NE(file, nullptr);
  platform::WriteToFile(file, "new", 3);
  platform::CloseFile(file);
  EXPECT_EQ(fake::ReadFile(u"\\\\?\\D:\\s\\x.acf_old"), "new");
  EXPECT_FALSE(platform::MakeDirectory(u"D:\\s\\LIB~1"));
  EXPECT_EQ(fake::ListNames(u"D:\\s").size(), 15u);
  // A name given up is given again.
  EXPECT_TRUE(platform::RemoveFile(u"D:\\s\\appmanifest_570.acfbak"));
  fake::AddFile(u"D:\\s\\appmanifest_9.acfbak", "x");
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\appmanifest_9.acfbak"), u"APPMAN~1.ACF");

  // A drive that makes no short names matches and resolves long names only.
  fake::SetShortNames(u'D', false);
  EXPECT_EQ(List(u"D:\\s\\*.acf"), std::vector<std::u16string>{u"a.acf"});
  EXPECT_FALSE(platform::PathExists(u"D:\\s\\X~1.ACF"));
  fake::AddFile(u"D:\\s\\later.acfbak", "x");
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\later.acfbak"), u"");
  fake::SetShortNames(u'D', true);
  EXPECT_EQ(fake::ShortNameOf(u"D:\\s\\later.acfbak"), u"LATER~1.ACF");
  EXPECT_TRUE(platform::PathExists(u"D:\\s\\X~1.ACF"));
  EXPECT_FALSE(fake::ShortNameOf(u"C:\\").size());
}

// A relative target is read from the folder that holds the link, name by
// name as it is; one with a leading backslash from its drive's root.
TEST_F(FakeMachineTest, RelativeLinkTargetsLeadFromTheLinksFolder) {
  fake::AddFile(u"D:\\a\\t\\x.txt", "a\\t");
  fake::AddFile(u"D:\\a\\b\\t\\x.txt", "a\\b\\t");
  fake::AddFile(u"D:\\a\\b\\u\\x.txt", "a\\b\\u");
  fake::AddFile(u"D:\\top\\x.txt", "top");
  fake::AddFile(u"D:\\a\\lib\\x.txt", "lib");
  fake::AddFile(u"\\\\?\\D:\\a\\lib.\\x.txt", "lib.");
  fake::AddDirectoryLink(u"C:\\via", u"D:\\a\\b");
  struct Case {
    const char16_t* target;
    const char* reached;  // nullptr when the link leads nowhere
  } cases[] = {
      {u"..\\t", "a\\t"},
      {u"t", "a\\b\\t"},
      {u".\\t\\..\\u\\", "a\\b\\u"},
      {u"\\top", "top"},
      {u"..\\..\\..\\..\\top", "top"},
      {u"..\\lib.", "lib."},
      {u"..\\lib", "lib"},
      {u"..\\t.", nullptr},
      {u"..\\missing", nullptr},
      {u"D:\\a\\t\\...", "a\\t"},
  };
  for (const Case& c : cases) {
    std::u16string n(1, static_cast<char16_t>(u'0' + (&c - cases)));
    std::optional<std::string> reached;
    if (c.reached)
      reached = c.reached;
    // Left earlier, made by the run, and reached through another link.
    ASSERT_TRUE(fake::AddDirectoryLink(u"D:\\a\\b\\l" + n, c.target));
    ASSERT_TRUE(platform::MakeDirectoryLink((u"D:\\a\\b\\m" + n).c_str(),
                                            c.target));
    EXPECT_EQ(fake::LinkTarget(u"D:\\a\\b\\m" + n), c.target);
    for (const char16_t* folder : {u"D:\\a\\b\\l", u"D:\\a\\b\\m", u"C:\\via\\l"}) {
      EXPECT_EQ(fake::ReadFile(folder + n + u"\\x.txt"), reached) << &c - cases;
      EXPECT_EQ(fake::KindAtEnd(folder + n),
                c.reached ? std::optional(fake::NodeKind::kDirectory)
                          : std::nullopt) << &c - cases;
    }
  }
  // Only a backslash separates, and a drive-relative path is no target.
  EXPECT_FALSE(fake::AddDirectoryLink(u"D:\\a\\b\\slash", u"../t"));
  EXPECT_FALSE(fake::AddDirectoryLink(u"D:\\a\\b\\drive", u"D:t"));
  EXPECT_FALSE(platform::MakeDirectoryLink(u"D:\\a\\b\\drive", u"D:t"));
}

TEST_F(FakeMachineTest, OpenListingKeepsItsEntriesWhenTheyAreDeleted) {
  for (const char16_t* name : {u"D:\\g\\a", u"D:\\g\\b", u"D:\\g\\c"})
    fake::AddFile(name, "x");
  platform::DirectoryEntry entry;
  platform::Listing* listing = platform::FindFirst(u"D:\\g\\*.*", &entry);
  ASSERT_NE(listing, nullptr);
  for (const char16_t* name : {u"D:\\g\\a", u"D:\\g\\b", u"D:\\g\\c"})
    EXPECT_TRUE(platform::RemoveFile(name));
  std::vector<std::u16string> seen = {entry.name};
  while (platform::FindNext(listing, &entry))
    seen.push_back(entry.name);
  platform::FindClose(listing);
  std::vector<std::u16string> expected = {u".", u"..", u"a", u"b", u"c"};
  EXPECT_EQ(seen, expected);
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

TEST_F(LinkTest, LinksAreFollowedOnTheWayButNotAtTheEnd) {
  struct Case {
    const char16_t* path;
    std::optional<NodeKind> kind;
  } cases[] = {
      {u"C:\\Fendragate\\8007\\steam.exe", NodeKind::kFile},
      {u"C:\\chain\\steam.exe", NodeKind::kFile},
      {u"C:\\Fendragate\\8007", NodeKind::kDirectoryLink},
      {u"C:\\dead", NodeKind::kDirectoryLink},  // a dangling link exists
      {u"C:\\dead\\x", std::nullopt},
      {u"C:\\loop1", NodeKind::kDirectoryLink},
      {u"C:\\loop1\\x", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fake::KindOf(c.path), c.kind);
    EXPECT_EQ(platform::PathExists(c.path), c.kind.has_value());
  }
  EXPECT_EQ(fake::AttributesOf(u"C:\\dead"), 0x410u);
  std::vector<std::u16string> through = {u".", u"..", u"steam.exe"};
  EXPECT_EQ(List(u"C:\\chain\\*.*"), through);
  EXPECT_TRUE(List(u"C:\\dead\\*.*").empty());
  EXPECT_TRUE(
      platform::CopyToNewFile(u"C:\\chain\\steam.exe", u"C:\\copy.exe"));
  EXPECT_EQ(fake::ReadFile(u"C:\\copy.exe"), "MZ");
}

TEST_F(LinkTest, LinkItselfIsWhatIsChangedOrRemoved) {
  EXPECT_TRUE(
      platform::SetAttributes(u"C:\\Fendragate\\8007", kAttributeHidden));
  EXPECT_EQ(fake::AttributesOf(u"C:\\Fendragate\\8007"), 0x412u);
  EXPECT_EQ(fake::AttributesOf(u"D:\\mystream\\Steam平台"), 0x10u);
  EXPECT_FALSE(platform::RemoveFile(u"C:\\Fendragate\\8007"));
  EXPECT_TRUE(platform::RemoveEmptyDirectory(u"C:\\Fendragate\\8007"));
  EXPECT_TRUE(platform::RemoveEmptyDirectory(u"C:\\dead"));
  EXPECT_FALSE(fake::KindOf(u"C:\\Fendragate\\8007"));
  EXPECT_EQ(fake::ReadFile(u"D:\\mystream\\Steam平台\\steam.exe"), "MZ");
}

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
    bool removed = c.directory ? platform::RemoveEmptyDirectory(c.path)
                               : platform::RemoveFile(c.path);
    EXPECT_EQ(removed, c.removed) << &c - cases;
    EXPECT_EQ(platform::PathExists(c.path), !removed) << &c - cases;
  }
  EXPECT_EQ(fake::ReadFile(u"C:\\Fendragate\\8007\\steam.exe"), "MZ");
  fake::LinksUnremovable(false);
  EXPECT_TRUE(platform::RemoveEmptyDirectory(u"C:\\Fendragate\\8007"));
}

TEST_F(FakeMachineTest, RemovalRefusesWhatWindowsRefuses) {
  struct Case {
    bool directory;
    const char16_t* path;
    bool removed;
  } cases[] = {
      {true, u"C:\\r\\empty", true},      {true, u"C:\\r\\full", false},
      {true, u"C:\\r\\readonly", false},  {true, u"C:\\r\\f.txt", false},
      {true, u"C:\\r\\missing", false},   {true, u"C:\\", false},
      {false, u"C:\\r\\f.txt", true},     {false, u"C:\\r\\ro.txt", false},
      {false, u"C:\\r\\open.txt", false}, {false, u"C:\\r\\empty", false},
      {false, u"C:\\r\\link", false},  {false, u"C:\\r\\shared.txt", true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddDrive(u'C');
    fake::AddDirectory(u"C:\\r\\empty");
    fake::AddFile(u"C:\\r\\full\\hidden.txt", "x", kAttributeHidden);
    fake::AddDirectory(u"C:\\r\\readonly", kAttributeReadOnly);
    fake::AddFile(u"C:\\r\\f.txt", "x");
    fake::AddFile(u"C:\\r\\ro.txt", "x", kAttributeReadOnly);
    fake::AddDirectoryLink(u"C:\\r\\link", u"C:\\r\\full");
    fake::AddFile(u"C:\\r\\shared.txt", "x");
    fake::GiveOtherName(u"C:\\r\\shared.txt");
    platform::File* open = OpenForWriting(u"C:\\r\\open.txt");
    bool existed = platform::PathExists(c.path);
    bool removed = c.directory ? platform::RemoveEmptyDirectory(c.path)
                               : platform::RemoveFile(c.path);
    EXPECT_EQ(removed, c.removed) << &c - cases;
    EXPECT_EQ(platform::PathExists(c.path), existed && !removed) << &c - cases;
    platform::CloseFile(open);
  }
}

TEST_F(FakeMachineTest, CreateForWritingRefusesWhatCreateAlwaysRefuses) {
  struct Case {
    const char16_t* path;
    bool created;
  } cases[] = {
      {u"C:\\w\\plain.txt", true},   {u"C:\\W\\New.txt", true},
      {u"C:\\w\\ro.txt", false},     {u"C:\\w\\hidden.txt", true},
      {u"C:\\w\\system.txt", true},  {u"C:\\w\\dir", false},
      {u"C:\\w\\dirlink", false},    {u"C:\\w\\open.txt", false},
      {u"C:\\w\\NO.txt", false},     {u"C:\\w\\missing\\x.txt", false},
      {u"C:\\w\\new.txt\\", false},  {u"C:\\", false},
      {u"C:\\w\\shared.txt", true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddDrive(u'C');
    fake::AddFile(u"C:\\w\\plain.txt", "old", kAttributeArchive);
    fake::AddFile(u"C:\\w\\ro.txt", "old", kAttributeReadOnly);
    fake::AddFile(u"C:\\w\\hidden.txt", "old", kAttributeHidden);
    fake::AddFile(u"C:\\w\\system.txt", "old", kAttributeSystem);
    fake::AddDirectory(u"C:\\w\\dir");
    fake::AddDirectoryLink(u"C:\\w\\dirlink", u"C:\\w\\dir");
    fake::AddFileLink(u"C:\\w\\link.txt", u"C:\\w\\target.txt");
    fake::MakeUncreatable(u"c:\\w\\no.TXT");
    fake::AddFile(u"C:\\w\\shared.txt", "theirs");
    fake::GiveOtherName(u"C:\\w\\shared.txt");
    platform::File* open = OpenForWriting(u"C:\\w\\open.txt");
    platform::File* file = OpenForWriting(c.path);
    EXPECT_EQ(file != nullptr, c.created) << &c - cases;
    if (file) {
      EXPECT_EQ(fake::ReadFile(c.path), "");
      EXPECT_TRUE(*fake::AttributesOf(c.path) & kAttributeArchive);
      platform::CloseFile(file);
    }
    platform::CloseFile(open);
  }
  EXPECT_EQ(fake::ReadFile(u"C:\\w\\ro.txt"), "old");
  EXPECT_FALSE(fake::AnyFileOpen());
}

// What an opened file is comes from its handle: a file link opened as
// itself shows as a link, one opened as Wine opens it shows where it
// leads; a second name and the kept bits show too.
TEST_F(FakeMachineTest, OpenedFileTellsWhatItIs) {
  struct Case {
    const char16_t* path;
    bool as_targets;
    uint32_t attributes;
    uint32_t names;
    const char16_t* final_path;
  } cases[] = {
      {u"C:\\w\\link.txt", false, kAttributeArchive | 0x400, 1,
       u"C:\\w\\link.txt"},
      {u"C:\\w\\link.txt", true, kAttributeArchive, 1, u"C:\\t\\target.txt"},
      {u"C:\\w\\shared.txt", false, kAttributeArchive, 2, u"C:\\w\\shared.txt"},
      {u"C:\\W\\HIDDEN.TXT", false, kAttributeHidden, 1, u"C:\\w\\hidden.txt"},
      {u"C:\\w\\new.txt", false, kAttributeArchive, 1, u"C:\\w\\new.txt"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddDrive(u'C');
    fake::AddFile(u"C:\\t\\target.txt", "theirs");
    fake::AddFileLink(u"C:\\w\\link.txt", u"C:\\t\\target.txt");
    fake::AddFile(u"C:\\w\\shared.txt", "x");
    fake::GiveOtherName(u"C:\\w\\shared.txt");
    fake::AddFile(u"C:\\w\\hidden.txt", "x", kAttributeHidden);
    fake::LinksOpenAsTargets(c.as_targets);
    platform::EntryFacts facts;
    platform::File* file = platform::OpenFileForWriting(c.path, false, &facts);
    ASSERT_NE(file, nullptr) << &c - cases;
    EXPECT_EQ(facts.attributes, c.attributes) << &c - cases;
    EXPECT_EQ(facts.names, c.names) << &c - cases;
    EXPECT_EQ(facts.final_path.view(), c.final_path) << &c - cases;
    platform::CloseFile(file);
    EXPECT_EQ(fake::ReadFile(u"C:\\t\\target.txt"), "theirs") << &c - cases;
  }
  fake::AddFile(u"C:\\w\\old.txt", "old");
  platform::EntryFacts facts;
  EXPECT_EQ(platform::OpenFileForWriting(u"C:\\w\\old.txt", true, &facts),
            nullptr);
  EXPECT_EQ(fake::ReadFile(u"C:\\w\\old.txt"), "old");
}

TEST_F(FakeMachineTest, WritesAppendUntilTheFileIsClosed) {
  platform::File* file = OpenForWriting(u"C:\\log.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(fake::AnyFileOpen());
  EXPECT_TRUE(platform::WriteToFile(file, "ab", 2));
  EXPECT_FALSE(platform::CopyToNewFile(u"C:\\log.txt", u"C:\\copy.txt"));
  EXPECT_TRUE(platform::WriteToFile(file, "cd", 2));
  platform::CloseFile(file);
  EXPECT_FALSE(fake::AnyFileOpen());
  EXPECT_EQ(fake::ReadFile(u"C:\\log.txt"), "abcd");
}

TEST_F(FakeMachineTest, CopyGoesOnlyWhereNothingStands) {
  struct Case {
    const char16_t* from;
    const char16_t* to;
    bool copied;
  } cases[] = {
      {u"C:\\s\\m.acf", u"C:\\d\\new.acf", true},
      {u"C:\\s\\m.acf", u"C:\\d\\old.acf", false},
      {u"C:\\s\\gone.acf", u"C:\\d\\new.acf", false},
      {u"C:\\s", u"C:\\d\\new.acf", false},
      {u"C:\\s\\m.acf", u"C:\\d\\dir", false},
      {u"C:\\s\\m.acf", u"C:\\nope\\x.acf", false},
      {u"C:\\s\\m.acf", u"C:\\d\\no.acf", false},
      {u"C:\\s\\m.acf", u"C:\\S\\M.ACF", false},
      // A link stands there, whether or not its target does: nothing is
      // created through it.
      {u"C:\\s\\m.acf", u"C:\\d\\link.acf", false},
      {u"C:\\s\\m.acf", u"C:\\d\\dangling.acf", false},
      {u"C:\\s\\m.acf", u"C:\\d\\OLD~1.ACF", false},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddDrive(u'C');
    fake::AddFile(u"C:\\s\\m.acf", "manifest");
    fake::AddFile(u"C:\\d\\old.acfx", "old");
    fake::AddFile(u"C:\\d\\old.acf", "old");
    fake::AddDirectory(u"C:\\d\\dir");
    fake::MakeUncreatable(u"C:\\d\\no.acf");
    fake::AddFile(u"C:\\t\\theirs.acf", "theirs");
    fake::AddFileLink(u"C:\\d\\link.acf", u"C:\\t\\theirs.acf");
    fake::AddFileLink(u"C:\\d\\dangling.acf", u"C:\\t\\gone.acf");
    std::vector<std::string> before = fake::DumpTree();
    EXPECT_EQ(platform::CopyToNewFile(c.from, c.to), c.copied) << &c - cases;
    if (c.copied) {
      EXPECT_EQ(fake::ReadFile(c.to), "manifest") << &c - cases;
    } else {
      EXPECT_EQ(fake::DumpTree(), before) << &c - cases;
    }
  }
  fake::AddFile(u"C:\\s\\ro.acf", "m", kAttributeReadOnly);
  EXPECT_TRUE(platform::CopyToNewFile(u"C:\\s\\ro.acf", u"C:\\d\\copy.acf"));
  EXPECT_EQ(fake::AttributesOf(u"C:\\d\\copy.acf"),
            kAttributeReadOnly | kAttributeArchive);
}

TEST_F(FakeMachineTest, FoldersAndLinksAreMadeOnlyWhereNothingIs) {
  fake::AddFile(u"C:\\m\\file", "x");
  fake::AddDirectoryLink(u"C:\\m\\dead", u"Q:\\gone");
  fake::AddDirectoryLink(u"C:\\m\\link", u"D:\\target");
  fake::AddDirectory(u"D:\\target");
  fake::MakeUncreatableDirectory(u"C:\\m\\refused");
  struct Case {
    const char16_t* path;
    bool made;
  } cases[] = {
      {u"C:\\m\\new", true},      {u"C:\\m\\link\\inside\\", true},
      {u"C:\\M\\NEW", false},     {u"C:\\m\\file", false},
      {u"C:\\m\\dead", false},    {u"C:\\m\\missing\\x", false},
      {u"C:\\m\\refused", false}, {u"C:\\", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::MakeDirectory(c.path), c.made);
  EXPECT_EQ(fake::KindOf(u"D:\\target\\inside"), NodeKind::kDirectory);

  struct LinkCase {
    const char16_t* link;
    const char16_t* target;
    bool made;
  } links[] = {
      {u"C:\\m\\to_missing", u"E:\\nowhere", true},
      {u"C:\\m\\NEW", u"D:\\target", false},
      {u"C:\\m\\relative", u"target", true},  // kept relative
      {u"C:\\m\\slashed", u"../target", false},
      {u"C:\\m\\missing\\l", u"D:\\target", false},
  };
  for (const LinkCase& c : links)
    EXPECT_EQ(platform::MakeDirectoryLink(c.link, c.target), c.made);
  EXPECT_EQ(fake::LinkTarget(u"C:\\m\\to_missing"), u"E:\\nowhere");

  fake::DenyLinkCreation(true);
  EXPECT_FALSE(platform::MakeDirectoryLink(u"C:\\m\\l1", u"D:\\target"));
  fake::DenyLinkCreation(false);
  fake::LinksCreateNothing(true);
  EXPECT_TRUE(platform::MakeDirectoryLink(u"C:\\m\\l2", u"D:\\target"));
  EXPECT_FALSE(fake::KindOf(u"C:\\m\\l1"));
  EXPECT_FALSE(fake::KindOf(u"C:\\m\\l2"));
}

TEST_F(FakeMachineTest, SetAttributesKeepsTheBitsOfTheKind) {
  fake::AddFile(u"C:\\f", "x");
  fake::AddDirectory(u"C:\\d");
  struct Case {
    const char16_t* path;
    uint32_t set;
    uint32_t reported;
  } cases[] = {
      {u"C:\\f", platform::kAttributeNormal, platform::kAttributeNormal},
      {u"C:\\f", kAttributeReadOnly | kAttributeHidden, 0x3},
      {u"C:\\f", platform::kAttributeDirectory, platform::kAttributeNormal},
      {u"C:\\d", kAttributeHidden, 0x12},
      {u"C:\\d", platform::kAttributeNormal, 0x10},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(platform::SetAttributes(c.path, c.set));
    EXPECT_EQ(fake::AttributesOf(c.path), c.reported);
  }
  EXPECT_FALSE(platform::SetAttributes(u"C:\\missing", kAttributeHidden));
}

TEST(FakeDriveTest, DriveListKeepsTheWin32ReturnContract) {
  fake::Reset();
  char16_t buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  EXPECT_EQ(platform::QueryDriveRoots(0, nullptr), 1u);
  EXPECT_EQ(platform::QueryDriveRoots(1, buffer), 0u);
  EXPECT_EQ(buffer[0], 0);

  fake::AddDrive(u'E');
  fake::AddDrive(u'C');
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  EXPECT_EQ(platform::QueryDriveRoots(8, buffer), 9u);
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(platform::QueryDriveRoots(32, buffer), 8u);
  EXPECT_EQ(std::u16string(buffer, 9), std::u16string(u"C:\\\0E:\\\0\0", 9));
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

TEST_F(FakeMachineTest, DriveWithoutMediaIsListedButRefusesEverything) {
  fake::AddDrive(u'F');
  fake::AddFile(u"F:\\mystream\\x.txt", "x");
  fake::AddDirectoryLink(u"C:\\toF", u"F:\\mystream");
  fake::SetMediaPresent(u'F', false);
  char16_t buffer[16];
  EXPECT_EQ(platform::QueryDriveRoots(16, buffer), 12u);
  EXPECT_EQ(buffer[8], u'F');
  platform::DirectoryEntry entry;
  EXPECT_FALSE(platform::PathExists(u"F:\\"));
  EXPECT_FALSE(platform::PathExists(u"F:\\mystream\\x.txt"));
  EXPECT_FALSE(platform::PathExists(u"C:\\toF\\x.txt"));
  EXPECT_EQ(platform::FindFirst(u"F:\\mystream\\*.*", &entry), nullptr);
  EXPECT_EQ(OpenForWriting(u"F:\\new.txt"), nullptr);
  EXPECT_FALSE(platform::MakeDirectory(u"F:\\new"));
  EXPECT_FALSE(platform::CopyToNewFile(u"F:\\mystream\\x.txt", u"C:\\x.txt"));
  fake::SetMediaPresent(u'F', true);
  EXPECT_TRUE(platform::PathExists(u"C:\\toF\\x.txt"));
}

TEST_F(FakeMachineTest, ProfileReaderFollowsGetPrivateProfileString) {
  const std::u16string kSection = u"Steam启动器配置 by Ostrevan";
  const std::string kChinese =
      fake::Utf16Le(u"[Steam启动器配置 by Ostrevan]\r\n游戏ID=1418630");
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string section, key;
    uint32_t size;
    std::u16string expected;
  } cases[] = {
      {"utf-16 with mark", "\xFF\xFE" + kChinese, kSection, u"游戏ID", 64,
       u"1418630"},
      {"utf-16 without mark", kChinese, kSection, u"游戏ID", 64, u"fallback"},
      {"utf-8 is 8-bit text", "[Steam\xE5\x90\xAF\xE5\x8A\xA8]\r\nk=1",
       u"Steam启动", u"k", 64, u"fallback"},
      {"one unit per byte", "[Steam\xE5\x90\xAF\xE5\x8A\xA8]\r\nk=1",
       u"Steam\u00E5\u0090\u00AF\u00E5\u008A\u00A8", u"k", 64, u"1"},
      {"bytes are units", "[s]\nk=caf\xE9", u"s", u"k", 64, u"caf\u00E9"},
      {"names ignore case", "\xFF\xFE" + fake::Utf16Le(u"[SECTION]\r\nКЛЮЧ=v"),
       u" section ", u"ключ", 64, u"v"},
      {"blanks dropped, lone CR ends", "[s]\r \t k \t=  va lue \t\r", u"s",
       u"k", 64, u"va lue"},
      {"control blanks and ^Z dropped", "\x1A[s]\n\x0Bk\f=\x1A v \x0B", u"s",
       u"k", 64, u"v"},
      {"blanks inside the brackets", "[ \ts ]\nk=1", u"s", u"k", 64, u"1"},
      {"double quotes", "[s]\nk= \"quoted \" ", u"s", u"k", 64, u"quoted "},
      {"single quotes", "[s]\nk='q'", u"s", u"k", 64, u"q"},
      {"unmatched quotes", "[s]\nk=\"q'", u"s", u"k", 64, u"\"q'"},
      {"lone quote", "[s]\nk=\"", u"s", u"k", 64, u"\""},
      {"first key wins", "[s]\nk=1\nK=2", u"s", u"k", 64, u"1"},
      {"first section wins", "[s]\nj=1\n[S]\nk=2", u"s", u"k", 64, u"fallback"},
      {"key before any section", "k=1\n[s]\n", u"s", u"k", 64, u"fallback"},
      {"cut to size - 1", "[s]\nk=abcdef", u"s", u"k", 4, u"abc"},
      {"fallback cut too", "[s]\n", u"s", u"k", 3, u"fa"},
  };
  for (const Case& c : cases) {
    fake::AddFile(u"C:\\p.ini", c.bytes);
    char16_t out[64];
    uint32_t copied =
        platform::ReadProfileString(c.section.c_str(), c.key.c_str(),
                                    u"fallback  ", out, c.size, u"C:\\p.ini");
    EXPECT_EQ(std::u16string(out), c.expected) << c.what;
    EXPECT_EQ(copied, c.expected.size()) << c.what;
  }
  fake::AddDirectory(u"C:\\dir.ini");
  char16_t out[8] = u"keep";
  for (const char16_t* path : {u"C:\\missing.ini", u"C:\\dir.ini"}) {
    EXPECT_EQ(platform::ReadProfileString(u"s", u"k", u"", out, 8, path), 0u);
    EXPECT_EQ(out[0], 0);
  }
  out[0] = u'x';
  EXPECT_EQ(
      platform::ReadProfileString(u"s", u"k", u"fb", out, 0, u"C:\\p.ini"), 0u);
  EXPECT_EQ(out[0], u'x');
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
  platform::StartupRecord hidden = {platform::kShowHidden};
  platform::Process* reg =
      platform::StartProcess(nullptr, u"reg.exe import x", hidden);
  ASSERT_NE(reg, nullptr);
  platform::WaitForProcess(reg);
  platform::CloseProcess(reg);
  platform::StartupRecord shown = {platform::kShowWindow};
  platform::CloseProcess(platform::StartProcess(u"C:\\s.exe", u"s -x", shown));
  fake::FailProcessStarts(true);
  EXPECT_EQ(platform::StartProcess(nullptr, u"steam.exe", shown), nullptr);

  const std::vector<fake::StartedProcess>& started = fake::StartedProcesses();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].application, u"");
  EXPECT_EQ(started[0].command_line, u"reg.exe import x");
  EXPECT_EQ(started[0].show_window, platform::kShowHidden);
  EXPECT_TRUE(started[0].waited && started[0].closed);
  EXPECT_EQ(started[1].application, u"C:\\s.exe");
  EXPECT_FALSE(started[1].waited);
  EXPECT_TRUE(started[1].closed);
  EXPECT_EQ(fake::OperationCounts().at("StartProcess"), 3u);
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
