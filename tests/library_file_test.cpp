#include "library/library_file.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/run_log.h"
#include "library/random_id.h"
#include "steam/steam_layout.h"
#include "tests/by_path.h"
#include "platform/platform.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

constexpr char16_t kLibrary[] = u"D:\\mystream\\Steam平台\\config\\libraryfolders.vdf";
constexpr char16_t kCopy[] = u"D:\\mystream\\Steam平台\\steamapps\\libraryfolders.vdf";

// The text of one entry as the client reads it, CR LF line ends.
std::string Entry(const std::string& number, const std::string& path,
                  const std::string& label, const std::string& id) {
  // The path goes in as given, so callers pass it with its backslashes already doubled.
  return "\t\"" + number + "\"\r\n\t{\r\n\t\t\"path\"\t\t\"" + path +
         "\"\r\n\t\t\"label\"\t\t\"" + label + "\"\r\n\t\t\"contentid\"\t\t\"" +
         id + "\"\r\n\t\t\"totalsize\"\t\t\"0\"\r\n"
         "\t\t\"update_clean_bytes_tally\"\t\t\"0\"\r\n"
         "\t\t\"time_last_update_corruption\"\t\t\"0\"\r\n"
         "\t\t\"apps\"\r\n\t\t{\r\n\t\t}\r\n\t}\r\n";
}

std::string Header(const std::string& id) {
  // Starts with the UTF-8 byte order mark. The brace opened here is closed by the "}\r\n" a test
  // adds after its last entry.
  return "\xEF\xBB\xBF\"libraryfolders\"\r\n{\r\n\t\"contentstatsid\"\t\t\"" + id +
         "\"\r\n";
}

class LibraryFileTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetCafeWithSteamRoot(&ctx_);
  }
  // The random source has to be open before BeginLibraryFile, which already draws an id, and stay
  // open until the last entry is added.
  void Write() {
    OpenRandomSource(&ctx_);
    BeginLibraryFile(&ctx_);
    AppendLibraryEntry(&ctx_, 1, u"E:\\mystream\\GameA", u"GameA");
    AppendLibraryEntry(&ctx_, 2, u"F:\\mystream\\仙剑奇侠传", u"仙剑奇侠传");
    FinishLibraryFile(&ctx_);
    CloseRandomSource(&ctx_);
  }
  RunContext ctx_;
};

TEST_F(LibraryFileTest, FileReadsExactlyAndItsCopyIsTheSame) {
  // Three values serve four ids: the first draw is used for both the header and entry 0, then 42
  // goes to game 1 and 7 to game 2.
  fake::SetRandomValues({18446744073709551615u, 42, 7});
  Write();
  std::string expected =
      Header("18446744073709551615") +
      Entry("0", "C:\\\\Fendragate\\\\8007", "SteamRoot", "18446744073709551615") +
      Entry("1", "E:\\\\mystream\\\\GameA", "GameA", "42") +
      Entry("2", "F:\\\\mystream\\\\" + fake::Utf8(u"仙剑奇侠传"),
            fake::Utf8(u"仙剑奇侠传"), "7") +
      "}\r\n";
  EXPECT_EQ(fake::ReadFile(kLibrary), expected);
  EXPECT_EQ(fake::ReadFile(kCopy), expected);
  EXPECT_FALSE(fake::AnyFileOpen());
}

TEST_F(LibraryFileTest, FailedDrawsKeepThePreviousValue) {
  // With no source to draw from, the ids stay at the 0 a new context starts with.
  fake::FailRandomSourceOpen(true);
  Write();
  std::string text = *fake::ReadFile(kLibrary);
  EXPECT_TRUE(text.starts_with(Header("0")));
  size_t zero_ids = 0;
  // Counts the entries' ids only, since the header's key is "contentstatsid": one for the Steam
  // root and two for the games.
  for (size_t at = text.find("\"contentid\"\t\t\"0\"\r\n"); at != std::string::npos;
       at = text.find("\"contentid\"\t\t\"0\"\r\n", at + 1))
    ++zero_ids;
  EXPECT_EQ(zero_ids, 3u);

  fake::FailRandomSourceOpen(false);
  fake::SetRandomValues({5});
  OpenRandomSource(&ctx_);
  EXPECT_EQ(NextRandomId(&ctx_), 5u);
  // The source is open this time and only the draw fails; the 5 drawn just before must come back,
  // not 0.
  fake::FailRandomDraws(true);
  EXPECT_EQ(NextRandomId(&ctx_), 5u);
  CloseRandomSource(&ctx_);
  EXPECT_FALSE(fake::RandomSourceOpen());
}

TEST_F(LibraryFileTest, LibraryFileThatCannotBeRewrittenIsNeitherWrittenNorCopied) {
  enum Layout { kFile, kNoConfig, kFileLink, kConfigLink };
  struct Case {
    const char* what;
    uint32_t attributes;
    Layout layout;
  } cases[] = {
      {"read-only", platform::kAttributeReadOnly, kFile},
      {"hidden", platform::kAttributeHidden, kFile},
      {"system", platform::kAttributeSystem, kFile},
      {"no config folder", 0, kNoConfig},
      // Someone else's file behind a link is never written through.
      {"link to a file elsewhere", 0, kFileLink},
      {"config folder that is a link", 0, kConfigLink},
  };
  constexpr char16_t kTheirs[] = u"E:\\theirs\\libraryfolders.vdf";
  for (const Case& c : cases) {
    SetUp();
    fake::AddFile(kTheirs, "theirs");
    if (c.layout != kFile) {
      ctx_.config.Release();
      ASSERT_TRUE(by_path::RemoveEmptyDirectory(u"D:\\mystream\\Steam平台\\config"));
    }
    if (c.layout == kFile)
      fake::AddFile(kLibrary, "old list", c.attributes);
    if (c.layout == kFileLink)
      fake::AddFileLink(kLibrary, kTheirs);
    if (c.layout == kConfigLink)
      fake::AddDirectoryLink(u"D:\\mystream\\Steam平台\\config", u"E:\\theirs");
    fake::AddFile(kCopy, "old copy");
    BeginLibraryFile(&ctx_);
    AppendLibraryEntry(&ctx_, 1, u"E:\\mystream\\GameA", u"GameA");
    FinishLibraryFile(&ctx_);
    if (c.layout == kFile) {
      EXPECT_EQ(fake::ReadFile(kLibrary), "old list") << c.what;
    }
    EXPECT_EQ(fake::ReadFile(kTheirs), "theirs") << c.what;
    EXPECT_EQ(fake::ReadFile(kCopy), "old copy") << c.what;
    EXPECT_FALSE(fake::AnyFileOpen()) << c.what;
  }
}

TEST_F(LibraryFileTest, CopyLeftByAnEarlierRunIsReplacedUnlessReadOnlyOrHidden) {
  // Longer than the new list, so that a copy written over it without
  // truncation would keep a tail.
  const std::string old_copy = "old copy " + std::string(2000, 'x');
  struct Case {
    uint32_t attributes;
    bool replaced;
  } cases[] = {
      {0, true},
      {platform::kAttributeArchive, true},
      {platform::kAttributeReadOnly, false},
      {platform::kAttributeHidden, false},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::AddFile(kCopy, old_copy, c.attributes);
    Write();
    // The list must be complete even where its copy is refused, and it is read back because it is
    // what a replaced copy is compared with.
    std::optional<std::string> library = fake::ReadFile(kLibrary);
    ASSERT_TRUE(library && library->ends_with("}\r\n")) << c.attributes;
    EXPECT_EQ(fake::ReadFile(kCopy), c.replaced ? *library : old_copy)
        << c.attributes;
  }
}

TEST_F(LibraryFileTest, CopyGoesNowhereThatIsNotTheSteamRootsOwn) {
  constexpr char16_t kTheirs[] = u"E:\\theirs\\libraryfolders.vdf";
  fake::AddFile(kTheirs, "theirs");
  fake::AddFileLink(kCopy, kTheirs);
  Write();
  EXPECT_EQ(fake::ReadFile(kTheirs), "theirs");
  // The link itself stays too: it is neither followed nor replaced by a real file.
  EXPECT_EQ(fake::KindOf(kCopy), fake::NodeKind::kFileLink);

  // A steamapps the reset found to be a link gets no copy either.
  SetUp();
  fake::AddFile(kCopy, "old copy");
  // Releasing the held folder puts the context in the state that marks steamapps as not the Steam
  // root's own.
  ctx_.steamapps.Release();
  Write();
  // The list lives in config, not in steamapps, so it is still written in full.
  EXPECT_TRUE(fake::ReadFile(kLibrary)->ends_with("}\r\n"));
  EXPECT_EQ(fake::ReadFile(kCopy), "old copy");
}

// Names a run gives what it has not yet made whole, left in `folder`.
std::vector<std::u16string> TemporaryNamesIn(std::u16string_view folder) {
  std::vector<std::u16string> names = fake::ListNames(folder);
  std::erase_if(names, [](const std::u16string& name) {
    return !IsRunTemporaryName(name);
  });
  return names;
}

// A library file that was to be rewritten and could not be made whole
// stays byte for byte, is named in the log, and fails the run; the other
// file is written whole or stays as well, and no temporary file is left.
TEST_F(LibraryFileTest, FileThatCannotBeMadeWholeStaysAndIsNamed) {
  const std::u16string kept = u"TT:TT:TT\t库配置文件未能重写,原文件保留不变: ";
  const std::u16string library_line = kept + kLibrary + u"\r\n";
  const std::u16string copy_line = kept + kCopy + u"\r\n";
  enum Fault { kFullDisk, kFullAfterAFewBytes, kFlushFails, kLibraryOpen,
               kCopyOpen };
  struct Case {
    const char* what;
    Fault fault;
    bool library_kept;
    bool copy_kept;
  } cases[] = {
      {"a disk with no room", kFullDisk, true, true},
      {"a disk that fills while the file is written", kFullAfterAFewBytes,
       true, true},
      {"a flush that fails", kFlushFails, true, true},
      // A file that someone has open is not replaced.
      {"a library file someone has open", kLibraryOpen, true, false},
      {"a copy someone has open", kCopyOpen, false, true},
  };
  const std::string old_list = "old list " + std::string(3000, 'x');
  for (const Case& c : cases) {
    SetUp();
    fake::AddFile(kLibrary, old_list);
    fake::AddFile(kCopy, "old copy");
    platform::File* other = nullptr;
    platform::EntryFacts facts;
    if (c.fault == kLibraryOpen || c.fault == kCopyOpen)
      other = by_path::OpenFileForWriting(
          c.fault == kLibraryOpen ? kLibrary : kCopy, false, &facts);
    if (c.fault == kFullDisk)
      fake::FillDriveAfter(u'D', 0);
    if (c.fault == kFullAfterAFewBytes)
      fake::FillDriveAfter(u'D', 100);
    fake::FailFlushes(c.fault == kFlushFails);
    OpenRunLog(&ctx_);
    Write();
    CloseRunLog(&ctx_);
    if (other)
      platform::CloseFile(other);
    std::optional<std::string> library = fake::ReadFile(kLibrary);
    std::optional<std::string> copy = fake::ReadFile(kCopy);
    std::vector<std::u16string> expected;
    if (c.library_kept) {
      EXPECT_EQ(library, old_list) << c.what;
      expected.push_back(library_line);
    } else {
      EXPECT_TRUE(library && library->ends_with("}\r\n")) << c.what;
    }
    if (c.copy_kept) {
      EXPECT_EQ(copy, "old copy") << c.what;
      expected.push_back(copy_line);
    } else {
      EXPECT_TRUE(copy && copy->ends_with("}\r\n")) << c.what;
    }
    EXPECT_EQ(fake::LogLines(), expected) << c.what;
    EXPECT_TRUE(ctx_.library_file_kept) << c.what;
    EXPECT_EQ(TemporaryNamesIn(u"D:\\mystream\\Steam平台\\config"),
              std::vector<std::u16string>())
        << c.what;
    EXPECT_EQ(TemporaryNamesIn(u"D:\\mystream\\Steam平台\\steamapps"),
              std::vector<std::u16string>())
        << c.what;
    EXPECT_FALSE(fake::AnyFileOpen()) << c.what;
  }
}

// A temporary name that something else holds is passed over for the next.
TEST_F(LibraryFileTest, TakenTemporaryNamesArePassedOver) {
  fake::AddDirectory(u"D:\\mystream\\Steam平台\\config\\~Quorvel-1.tmp");
  fake::AddFile(u"D:\\mystream\\Steam平台\\config\\~Quorvel-2.tmp", "theirs",
                platform::kAttributeReadOnly);
  fake::AddDirectory(u"D:\\mystream\\Steam平台\\steamapps\\~Quorvel-3.tmp");
  OpenRunLog(&ctx_);
  Write();
  CloseRunLog(&ctx_);
  EXPECT_TRUE(fake::ReadFile(kLibrary)->ends_with("}\r\n"));
  EXPECT_EQ(fake::ReadFile(kCopy), fake::ReadFile(kLibrary));
  EXPECT_EQ(fake::ReadFile(u"D:\\mystream\\Steam平台\\config\\~Quorvel-2.tmp"),
            "theirs");
  EXPECT_FALSE(fake::KindOf(u"D:\\mystream\\Steam平台\\config\\~Quorvel-3.tmp"));
  EXPECT_FALSE(
      fake::KindOf(u"D:\\mystream\\Steam平台\\steamapps\\~Quorvel-1.tmp"));
  EXPECT_TRUE(fake::LogIsEmpty());
  EXPECT_FALSE(ctx_.library_file_kept);
}

// A temporary name still taken by an entry on its way out (removed while
// another program has it open, shared for deletion) cannot be opened or
// made, yet stands: it is passed over for the next.
TEST_F(LibraryFileTest, TemporaryNameOnItsWayOutIsPassedOver) {
  constexpr char16_t kLeftover[] =
      u"D:\\mystream\\Steam平台\\config\\~Quorvel-1.tmp";
  fake::AddFile(kLeftover, "cut");
  platform::EntryFacts facts;
  platform::Held* other = platform::HoldEntry(
      kLeftover, true, platform::HoldFor::kRemoving, &facts);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(platform::RemoveHeld(other));
  OpenRunLog(&ctx_);
  Write();
  CloseRunLog(&ctx_);
  platform::ReleaseHeld(other);
  EXPECT_TRUE(fake::ReadFile(kLibrary).value_or("").ends_with("}\r\n"));
  EXPECT_EQ(fake::ReadFile(kCopy), fake::ReadFile(kLibrary));
  EXPECT_FALSE(fake::KindOf(kLeftover).has_value());
  EXPECT_TRUE(fake::LogIsEmpty());
  EXPECT_FALSE(ctx_.library_file_kept);
}

TEST(EscapeBackslashesTest, DoublesEveryBackslashAndRefusesWhatDoesNotFit) {
  PathBuffer out;
  EXPECT_TRUE(EscapeBackslashes(u"E:\\mystream\\GameA", &out));
  EXPECT_EQ(out.view(), u"E:\\\\mystream\\\\GameA");
  EXPECT_TRUE(EscapeBackslashes(u"", &out));
  EXPECT_EQ(out.view(), u"");
  // Doubled, 130 backslashes take 260 units, one more than the 259 a path can have.
  std::u16string many(130, u'\\');
  EXPECT_FALSE(EscapeBackslashes(many, &out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
