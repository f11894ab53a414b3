#include "app/settings.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake::ResetCafeWithPaths(&ctx_));
  }
  std::u16string List() const { return ctx_.game_id_list; }

  RunContext ctx_;
};

TEST_F(SettingsTest, MissingFileIsCreatedWithTheDefaultInOneWrite) {
  LoadSettings(&ctx_);
  std::string expected =
      "\xFF\xFE" + fake::Utf16Le(u"[Steam启动器配置 by Ostrevan]\r\n游戏ID=1418630");
  EXPECT_EQ(fake::ReadFile(fake::kSettingsPath), expected);
  EXPECT_EQ(List(), u"1418630");
  EXPECT_FALSE(fake::AnyFileOpen());
}

TEST_F(SettingsTest, ExistingFilesAreReadAndNeverRewritten) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string list;
  } cases[] = {
      {"operator's list",
       "\xFF\xFE" + fake::Utf16Le(u"[Steam启动器配置 by Ostrevan]\r\n游戏ID=570,730\r\n"),
       u"570,730"},
      {"other section",
       "\xFF\xFE" + fake::Utf16Le(u"[Other]\r\n游戏ID=570\r\n"), u""},
      {"saved as UTF-8",
       "\xEF\xBB\xBF" + fake::Utf8(u"[Steam启动器配置 by Ostrevan]\r\n游戏ID=570\r\n"),
       u""},
      {"empty file", "", u""},
  };
  for (const Case& c : cases) {
    fake::AddFile(fake::kSettingsPath, c.bytes);
    LoadSettings(&ctx_);
    EXPECT_EQ(List(), c.list) << c.what;
    EXPECT_EQ(fake::ReadFile(fake::kSettingsPath), c.bytes) << c.what;
  }
}

TEST_F(SettingsTest, LongValueIsCutToTheBuffer) {
  std::u16string ids(3000, u'7');
  fake::WriteSettings(u"[Steam启动器配置 by Ostrevan]\r\n游戏ID=" + ids);
  LoadSettings(&ctx_);
  EXPECT_EQ(List(), ids.substr(0, 1023));
}

TEST_F(SettingsTest, FolderOfThatNameCountsAsExisting) {
  fake::AddDirectory(fake::kSettingsPath);
  LoadSettings(&ctx_);
  EXPECT_EQ(List(), u"");
  EXPECT_EQ(fake::KindOf(fake::kSettingsPath), fake::NodeKind::kDirectory);
}

TEST_F(SettingsTest, FileThatCannotBeCreatedLeavesTheListEmpty) {
  fake::MakeUncreatable(fake::kSettingsPath);
  LoadSettings(&ctx_);
  EXPECT_EQ(List(), u"");
  EXPECT_FALSE(fake::KindOf(fake::kSettingsPath));
}

// A dangling link is something at the path: nothing is created through it.
TEST_F(SettingsTest, LinkAtTheSettingsPathIsNeverWrittenThrough) {
  fake::AddFileLink(fake::kSettingsPath, u"C:\\Users\\notes.ini");
  LoadSettings(&ctx_);
  EXPECT_EQ(List(), u"");
  EXPECT_FALSE(fake::KindOf(u"C:\\Users\\notes.ini"));
}

TEST_F(SettingsTest, NoPathMeansNoFileAndAnEmptyList) {
  ctx_.settings_path.Clear();
  ctx_.game_id_list[0] = u'9';
  std::vector<std::string> before = fake::DumpTree();
  LoadSettings(&ctx_);
  EXPECT_EQ(List(), u"");
  EXPECT_EQ(fake::DumpTree(), before);
  // No lookup where there is nothing to read: given no path, Windows's
  // profile reader goes to win.ini in the Windows folder, which the
  // machine's does not, so only the call shows it.
  EXPECT_EQ(fake::OperationCounts().count("ReadProfileString"), 0u);
}

}  // namespace
