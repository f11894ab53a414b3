#include "context/run_log.h"

#include <string>

#include <optional>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/by_path.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

class RunLogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake::ResetCafeWithPaths(&ctx_));
  }
  RunContext ctx_;
};

// Opening replaces the previous run's text and starts the file with the UTF-16LE mark FF FE. The
// time is read for each line and zero-padded, so 8, 5, 9 gives 08:05:09. The second line ends in
// two carriage returns because one is put before a line feed even where one already stands.
TEST_F(RunLogTest, LinesAreTimedAndEveryLineFeedIsCrLf) {
  fake::AddFile(fake::kLogPath, "previous run");
  OpenRunLog(&ctx_);
  fake::SetLocalTime(8, 5, 9);
  LogLine(&ctx_, kLogNotSteamGame, {u"E:\\mystream\\Tools"});
  fake::SetLocalTime(23, 0, 59);
  LogLine(&ctx_, kLogNoSteamRoot, {});
  CloseRunLog(&ctx_);

  std::string expected =
      "\xFF\xFE" +
      fake::Utf16Le(u"08:05:09\t非Steam平台游戏,不作处理! 游戏目录:E:\\mystream\\Tools\r\n"
                    u"23:00:59\t未找到steam平台目录,程序终止!\r\r\n");
  EXPECT_EQ(fake::ReadFile(fake::kLogPath), expected);
}

// No clock is set here, so 08:05:09 is the fake's starting time. Argument order differs by
// message: a failed link takes link, then target, while a mapping takes target, link, then
// manifest. Unused arguments are passed empty.
TEST_F(RunLogTest, EveryMessageReadsAsWritten) {
  struct Case {
    const char16_t* message;
    std::u16string first, second, third;
    std::u16string line;
  } cases[] = {
      {kLogListedGame, u"570", u"E:\\mystream\\A", u"",
       u"08:05:09\t游戏ID:570,目录:E:\\mystream\\A 添加到下载库目录, 不作影射\r\n"},
      {kLogLinkFailed, u"L", u"T", u"", u"08:05:09\t影射目录失败 L=>T\r\n"},
      {kLogMapped, u"T", u"L", u"S", u"08:05:09\t游戏目录:T=>L acf文件: S\r\n"},
      {kLogFixedPathFailed, u"D:\\mystream\\Steam平台", u"", u"",
       u"08:05:09\t影射Steam目录失败! D:\\mystream\\Steam平台\r\n"},
  };
  for (const Case& c : cases) {
    OpenRunLog(&ctx_);
    LogLine(&ctx_, c.message, {c.first, c.second, c.third});
    CloseRunLog(&ctx_);
    EXPECT_EQ(fake::ReadFile(fake::kLogPath), "\xFF\xFE" + fake::Utf16Le(c.line));
  }
}

TEST_F(RunLogTest, LogIsNotSharedWhileOpen) {
  OpenRunLog(&ctx_);
  platform::EntryFacts facts;
  EXPECT_EQ(by_path::OpenFileForWriting(fake::kLogPath, false, &facts),
            nullptr);
  CloseRunLog(&ctx_);
  EXPECT_TRUE(fake::LogIsEmpty());
}

TEST_F(RunLogTest, LogThatCannotBeOpenedIsNeverWritten) {
  fake::MakeUncreatable(fake::kLogPath);
  OpenRunLog(&ctx_);
  LogLine(&ctx_, kLogNoSteamRoot, {});
  CloseRunLog(&ctx_);
  EXPECT_FALSE(fake::KindOf(fake::kLogPath));
  EXPECT_FALSE(fake::AnyFileOpen());
}

// A link where the log belongs leads to someone else's file, which stays
// as it was; the run has no log.
TEST_F(RunLogTest, LinkAtTheLogsPathIsNotWrittenThrough) {
  for (bool target_exists : {true, false}) {
    // The fixture sets up only once per test, so each round resets the machine by hand; otherwise
    // the second would find the first round's target.
    SetUp();
    if (target_exists)
      fake::AddFile(u"C:\\Users\\notes.txt", "theirs");
    fake::AddFileLink(fake::kLogPath, u"C:\\Users\\notes.txt");
    OpenRunLog(&ctx_);
    LogLine(&ctx_, kLogNoSteamRoot, {});
    CloseRunLog(&ctx_);
    EXPECT_EQ(fake::ReadFile(u"C:\\Users\\notes.txt"),
              target_exists ? std::optional<std::string>("theirs") : std::nullopt);
    EXPECT_EQ(fake::KindOf(fake::kLogPath), fake::NodeKind::kFileLink);
  }
}

TEST_F(RunLogTest, NoPathMeansNoLog) {
  ctx_.log_path.Clear();
  std::vector<std::string> before = fake::DumpTree();
  OpenRunLog(&ctx_);
  LogLine(&ctx_, kLogNoSteamRoot, {});
  CloseRunLog(&ctx_);
  EXPECT_EQ(fake::DumpTree(), before);
  EXPECT_FALSE(fake::AnyFileOpen());
}

}  // namespace
