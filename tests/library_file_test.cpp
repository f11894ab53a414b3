#include "library/library_file.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "library/random_id.h"
#include "platform/platform.h"
#include "tests/by_path.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

constexpr char16_t kLibrary[] = u"D:\\mystream\\Steam平台\\config\\libraryfolders.vdf";
constexpr char16_t kCopy[] = u"D:\\mystream\\Steam平台\\steamapps\\libraryfolders.vdf";

// The text of one entry as the client reads it, CR LF line ends.
std::string Entry(const std::string& number, const std::string& path,
                  const std::string& label, const std::string& id) {
  return "\t\"" + number + "\"\r\n\t{\r\n\t\t\"path\"\t\t\"" + path +
         "\"\r\n\t\t\"label\"\t\t\"" + label + "\"\r\n\t\t\"contentid\"\t\t\"" +
         id + "\"\r\n\t\t\"totalsize\"\t\t\"0\"\r\n"
         "\t\t\"update_clean_bytes_tally\"\t\t\"0\"\r\n"
         "\t\t\"time_last_update_corruption\"\t\t\"0\"\r\n"
         "\t\t\"apps\"\r\n\t\t{\r\n\t\t}\r\n\t}\r\n";
}

std::string Header(const std::string& id) {
  return "\xEF\xBB\xBF\"libraryfolders\"\r\n{\r\n\t\"contentstatsid\"\t\t\"" + id +
         "\"\r\n";
}

class LibraryFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake::ResetCafeWithSteamRoot(&ctx_));
  }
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
  fake::FailRandomSourceOpen(true);
  Write();
  std::string text = *fake::ReadFile(kLibrary);
  EXPECT_TRUE(text.starts_with(Header("0")));
  size_t zero_ids = 0;
  for (size_t at = text.find("\"contentid\"\t\t\"0\"\r\n"); at != std::string::npos;
       at = text.find("\"contentid\"\t\t\"0\"\r\n", at + 1))
    ++zero_ids;
  EXPECT_EQ(zero_ids, 3u);

  fake::FailRandomSourceOpen(false);
  fake::SetRandomValues({5});
  OpenRandomSource(&ctx_);
  EXPECT_EQ(NextRandomId(&ctx_), 5u);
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
  EXPECT_EQ(fake::KindOf(kCopy), fake::NodeKind::kFileLink);

  // A steamapps the reset found to be a link gets no copy either.
  SetUp();
  fake::AddFile(kCopy, "old copy");
  ctx_.steamapps.Release();
  Write();
  EXPECT_TRUE(fake::ReadFile(kLibrary)->ends_with("}\r\n"));
  EXPECT_EQ(fake::ReadFile(kCopy), "old copy");
}

TEST(EscapeBackslashesTest, DoublesEveryBackslashAndRefusesWhatDoesNotFit) {
  PathBuffer out;
  EXPECT_TRUE(EscapeBackslashes(u"E:\\mystream\\GameA", &out));
  EXPECT_EQ(out.view(), u"E:\\\\mystream\\\\GameA");
  EXPECT_TRUE(EscapeBackslashes(u"", &out));
  EXPECT_EQ(out.view(), u"");
  std::u16string many(130, u'\\');
  EXPECT_FALSE(EscapeBackslashes(many, &out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
