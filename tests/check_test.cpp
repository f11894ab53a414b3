#include "check/check_run.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

constexpr char16_t kReportPath[] = u"C:\\Cafe\\QuorvelCheck.txt";
constexpr char16_t kRoot[] = u"D:\\mystream\\Steam平台";

// A manifest as the client writes one.
std::string Manifest(std::u16string_view id, std::u16string_view install_dir) {
  return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + fake::Utf8(id) +
         "\"\n\t\"name\"\t\t\"A game\"\n\t\"installdir\"\t\t\"" +
         fake::Utf8(install_dir) + "\"\n}\n";
}

// A game folder whose manifest names its game directory, or
// `install_dir` when one is given.
void AddGame(std::u16string_view drive, std::u16string_view folder,
             std::u16string_view id, std::u16string_view game_directory,
             std::u16string_view install_dir = u"") {
  std::u16string game =
      std::u16string(drive) + u"\\mystream\\" + std::u16string(folder);
  std::u16string manifest = u"appmanifest_" + std::u16string(id) + u".acf";
  fake::AddFile(game + u"\\steamapps\\" + manifest,
                Manifest(id, install_dir.empty() ? game_directory
                                                 : install_dir));
  fake::AddFile(game + u"\\steamapps\\common\\" +
                    std::u16string(game_directory) + u"\\game.exe",
                "MZ");
}

// The machine of a café that works: the Steam root on D:, one mapped game
// on E:, one listed game on D:, the fixed path made, the system's reg.exe.
void LayOutCleanCafe() {
  fake::ResetCafeWithDrives(u"DE");
  fake::AddFile(u"C:\\Windows\\system32\\reg.exe", "MZ");
  fake::AddSteamRoot(u"D:");
  fake::AddDirectoryLink(u"C:\\Fendragate\\8007", kRoot);
  fake::WriteSettings(u"[Steam启动器配置 by Ostrevan]\n游戏ID=1418630");
  AddGame(u"E:", u"Dota2", u"570", u"dota 2 beta");
  AddGame(u"D:", u"Listed", u"1418630", u"Listed Game");
}

std::string Report() {
  std::optional<std::string> bytes = fake::ReadFile(kReportPath);
  if (!bytes || bytes->compare(0, 2, "\xFF\xFE") != 0)
    return std::string();
  return fake::Utf8(fake::FromUtf16Le(bytes->substr(2)));
}

// The lines of the report's summary, without their line ends.
std::vector<std::string> Summary(const std::string& report) {
  std::vector<std::string> lines;
  size_t start = report.find("== 结论 ==\r\n");
  if (start == std::string::npos)
    return lines;
  start += std::string("== 结论 ==\r\n").size();
  while (start < report.size() && report.compare(start, 3, "\r\n=") != 0 &&
         report.compare(start, 2, "==") != 0) {
    size_t end = report.find("\r\n", start);
    if (end == std::string::npos)
      break;
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Runs the check with an argument, as a management system would.
int Check() {
  fake::SetCommandLineArgumentCount(2);
  return RunCheck();
}

TEST(CheckTest, CleanCafeAfterARunIsNormal) {
  LayOutCleanCafe();
  fake::RemoveEntry(u"C:\\Fendragate\\8007");
  EXPECT_EQ(RunQuorvel(), 0);
  std::vector<std::string> before = fake::DumpTree();
  size_t started = fake::StartedProcesses().size();

  EXPECT_EQ(Check(), 0);

  std::string report = Report();
  EXPECT_EQ(Summary(report), std::vector<std::string>{"正常：没有发现问题。"})
      << report;
  // Only the report is new, and nothing was started.
  std::vector<std::string> after = fake::DumpTree();
  std::erase_if(after, [](const std::string& line) {
    return line.starts_with("C:\\Cafe\\QuorvelCheck.txt ");
  });
  EXPECT_EQ(after, before);
  EXPECT_EQ(fake::StartedProcesses().size(), started);
  EXPECT_FALSE(fake::AnyEntryHeld());
  EXPECT_FALSE(fake::AnyFileOpen());
  EXPECT_EQ(fake::RunLockOwner(), 0);
}

// Each layout that surprises an operator, with the one problem the check
// must put first and the words that must name it.
struct Surprise {
  const char* name;
  std::function<void()> lay_out;
  const char* label;
  std::vector<const char*> words;
};

const Surprise kSurprises[] = {
    {"installdir is not the game directory's name",
     [] { AddGame(u"E:", u"Portal2", u"620", u"Portal 2", u"Portal2"); },
     "[游戏缺失或显示未安装]",
     {"E:\\mystream\\Portal2", "installdir 是 “Portal2”",
      "游戏目录却叫 “Portal 2”", "把游戏目录改成同样的名字"}},
    {"two games with one directory name",
     [] { AddGame(u"E:", u"Dota2Copy", u"571", u"dota 2 beta"); },
     "[游戏缺失或显示未安装]",
     {"E:\\mystream\\Dota2Copy", "与 E:\\mystream\\Dota2 的同名",
      "后一个的链接建不成"}},
    {"one app ID on two drives",
     [] { AddGame(u"D:", u"Dota2", u"570", u"dota 2"); },
     "[游戏缺失或显示未安装]",
     {"游戏 ID 570", "D:\\mystream\\Dota2、E:\\mystream\\Dota2",
      "只留一份"}},
    {"a file named mystream on a drive",
     [] {
       fake::AddDrive(u'F');
       fake::AddFile(u"F:\\mystream", "x");
     },
     "[客户端不会启动]",
     {"F:\\mystream 无法列出内容", "退出码 1", "dir F:\\mystream"}},
    {"a stray C:\\mystream\\Steam平台 that wins",
     [] { fake::AddDirectory(u"C:\\mystream\\Steam平台"); },
     "[客户端不会启动]",
     {"C:\\mystream\\Steam平台 里没有 steam.exe",
      "真正的客户端可能是 D:\\mystream\\Steam平台"}},
    {"a fixed path that leads to an old Steam root",
     [] {
       fake::AddSteamRoot(u"E:");
       fake::RemoveEntry(u"C:\\Fendragate\\8007");
       fake::AddDirectoryLink(u"C:\\Fendragate\\8007",
                              u"E:\\mystream\\Steam平台");
     },
     "[游戏缺失或显示未安装]",
     {"通向 E:\\mystream\\Steam平台", "不是这次找到的 Steam 根目录",
      "rmdir C:\\Fendragate\\8007"}},
    {"a fixed path that leads to a missing Steam root",
     [] {
       fake::RemoveEntry(u"C:\\Fendragate\\8007");
       fake::AddDirectoryLink(u"C:\\Fendragate\\8007",
                              u"G:\\mystream\\Steam平台");
     },
     "[客户端不会启动]",
     {"C:\\Fendragate\\8007 指向已不存在的地方", "rmdir"}},
    {"a fixed path that leads to no steam.exe",
     [] {
       fake::RemoveEntry(u"C:\\Fendragate\\8007");
       fake::AddDirectory(u"C:\\Fendragate\\8007");
     },
     "[客户端不会启动]",
     {"C:\\Fendragate\\8007 里没有 steam.exe", "rmdir"}},
    {"a Steam root without its client",
     [] { fake::RemoveEntry(u"D:\\mystream\\Steam平台\\steam.exe"); },
     "[客户端不会启动]",
     {"Steam 根目录 D:\\mystream\\Steam平台 里没有 steam.exe",
      "把 Steam 客户端放回"}},
};

TEST(CheckTest, EachSurpriseIsTheProblemFound) {
  for (const Surprise& surprise : kSurprises) {
    SCOPED_TRACE(surprise.name);
    LayOutCleanCafe();
    surprise.lay_out();

    EXPECT_EQ(Check(), 1);

    std::string report = Report();
    std::vector<std::string> summary = Summary(report);
    ASSERT_GE(summary.size(), 3u) << report;
    std::string first = summary[1] + summary[2];
    EXPECT_TRUE(summary[1].starts_with("1. " + std::string(surprise.label)))
        << report;
    for (const char* word : surprise.words)
      EXPECT_NE(first.find(word), std::string::npos) << word << "\n" << report;
  }
}

}  // namespace
