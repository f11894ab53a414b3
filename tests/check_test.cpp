#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/run.h"
#include "check/check_run.h"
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
  fake::AddFile(
      game + u"\\steamapps\\" + manifest,
      Manifest(id, install_dir.empty() ? game_directory : install_dir));
  fake::AddFile(game + u"\\steamapps\\common\\" +
                    std::u16string(game_directory) + u"\\game.exe",
                "MZ");
}

// The machine of a café that works: the Steam root on D:, one mapped game
// on E:, one listed game on D:, the fixed path made, the system's reg.exe
// and Notepad.
void LayOutCleanCafe() {
  fake::ResetCafeWithDrives(u"DE");
  fake::AddFile(u"C:\\Windows\\system32\\reg.exe", "MZ");
  fake::AddFile(u"C:\\Windows\\system32\\notepad.exe", "MZ");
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

// The lines of one part of the report, from its title to the next.
std::vector<std::string> PartLines(const std::string& report,
                                   std::string_view title) {
  std::vector<std::string> lines;
  size_t start = report.find("== " + std::string(title));
  if (start == std::string::npos)
    return lines;
  start = report.find("\r\n", start) + 2;
  while (start < report.size() && report.compare(start, 2, "\r\n") != 0) {
    size_t end = report.find("\r\n", start);
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool Contains(const std::vector<std::string>& lines, std::string_view text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos)
      return true;
  }
  return false;
}

// The tree as it was, but for the report.
std::vector<std::string> TreeBesideTheReport() {
  std::vector<std::string> tree = fake::DumpTree();
  std::erase_if(tree, [](const std::string& line) {
    return line.starts_with("C:\\Cafe\\QuorvelCheck.txt ");
  });
  return tree;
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
  EXPECT_EQ(TreeBesideTheReport(), before);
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
     {"游戏 ID 570", "D:\\mystream\\Dota2、E:\\mystream\\Dota2", "只留一份"}},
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
    {"a backup of the client in another drive's store folder",
     [] {
       fake::AddDrive(u'F');
       AddGame(u"F:", u"Steam平台", u"440", u"Team Fortress 2");
     },
     "[游戏缺失或显示未安装]",
     {"F:\\mystream\\Steam平台：名字以 Steam平台 开头",
      "Steam 的备份放在 mystream 以外"}},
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
    {"a fixed path that is a plain folder without the client",
     [] {
       fake::RemoveEntry(u"C:\\Fendragate\\8007");
       fake::AddDirectory(u"C:\\Fendragate\\8007");
     },
     "[客户端不会启动]",
     {"C:\\Fendragate\\8007 是一个普通文件夹，不是链接，里面没有 steam.exe",
      "空的就 rmdir C:\\Fendragate\\8007", "手册 C3"}},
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
    std::vector<std::string> before = fake::DumpTree();

    EXPECT_EQ(Check(), 1);

    EXPECT_EQ(TreeBesideTheReport(), before);
    EXPECT_FALSE(fake::AnyEntryHeld());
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

constexpr char kPlatform[] = "一、平台";
constexpr char kMachine[] = "二、机器";
constexpr char kGames[] = "三、游戏";
constexpr char kLastRun[] = "四、上次运行";

TEST(CheckTest, WithoutTheRightToMakeLinksTheMissingFixedPathStopsTheClient) {
  LayOutCleanCafe();
  fake::RemoveEntry(u"C:\\Fendragate\\8007");
  fake::DenyLinkCreation(true);

  EXPECT_EQ(Check(), 1);

  std::string report = Report();
  std::vector<std::string> platform = PartLines(report, kPlatform);
  EXPECT_TRUE(
      Contains(platform, "[失败] “创建符号链接”这项用户权限：错误 1300"))
      << report;
  EXPECT_TRUE(Contains(platform,
                       "[失败] 把新建的文件夹变成目录符号链接"
                       "（FSCTL_SET_REPARSE_POINT）：错误 1314"));
  EXPECT_TRUE(Contains(platform, "[未做] 通过这个链接读文件"));
  EXPECT_TRUE(Contains(platform, "[通过] 通过句柄删除文件和文件夹"));
  std::vector<std::string> summary = Summary(report);
  ASSERT_GE(summary.size(), 2u);
  EXPECT_TRUE(
      summary[1].starts_with("1. [客户端不会启动] 固定路径 "
                             "C:\\Fendragate\\8007 不存在，下次运行也"
                             "建不成"))
      << report;
  EXPECT_TRUE(Contains(PartLines(report, kGames), "会记“影射目录失败”"));
  EXPECT_FALSE(
      fake::KindOf(u"D:\\mystream\\Steam平台\\steamapps\\common\\"
                   u"~QuorvelCheck-1"));
}

TEST(CheckTest, ALockOthersKeepIsReportedAndNothingIsTried) {
  LayOutCleanCafe();
  fake::KeepRunLockElsewhere(true);
  std::vector<std::string> before = fake::DumpTree();

  EXPECT_EQ(Check(), 2);

  std::string report = Report();
  EXPECT_EQ(Summary(report)[0],
            "未能检查：一分钟内没有拿到全机范围的锁：等正在进行的 Quorvel 运行"
            "结束（或注销占着锁的程序所在的会话）后，再运行一次检查。");
  EXPECT_EQ(PartLines(report, kPlatform).size(), 1u) << report;
  EXPECT_TRUE(PartLines(report, kGames).empty());
  EXPECT_EQ(fake::LastRunLockWait(), kCheckLockWaitMilliseconds);
  EXPECT_EQ(TreeBesideTheReport(), before);
}

TEST(CheckTest, ALockThatCannotBeOpenedIsAProblemAndNothingIsTried) {
  LayOutCleanCafe();
  fake::MakeRunLockUnavailable(true);

  EXPECT_EQ(Check(), 2);

  std::vector<std::string> summary = Summary(Report());
  ASSERT_EQ(summary.size(), 4u);
  EXPECT_TRUE(summary[0].starts_with("未能检查：打不开全机范围的锁"));
  EXPECT_TRUE(summary[2].starts_with("1. [客户端不会启动] 平台：全机范围的锁"));
}

TEST(CheckTest, OrdinaryUsersWhoMayChangeATrustedFolderAreProblems) {
  using platform::AccessRule;
  using platform::UserGroup;
  const AccessRule kAdministrators = {UserGroup::kOther, true, false, 0x1F01FF};
  const AccessRule kUsersRead = {UserGroup::kUsers, true, false, 0x1200A9};
  struct Case {
    const char* name;
    std::u16string path;
    std::vector<AccessRule> rules;
    bool unrestricted;
    const char* found;
  };
  const Case cases[] = {
      {"Users may make folders in a store folder",
       u"D:\\mystream",
       {kAdministrators, kUsersRead, {UserGroup::kUsers, true, false, 0x4}},
       false,
       "D:\\mystream "
       "的权限允许普通用户创建或修改（Users（用户）：新建文件夹）"},
      {"Authenticated Users may change what is made in C:\\Fendragate",
       u"C:\\Fendragate",
       {kAdministrators,
        {UserGroup::kAuthenticatedUsers, true, true, 0x1301BF}},
       false,
       "C:\\Fendragate 的权限允许普通用户创建或修改（Authenticated Users（经过"
       "身份验证的用户）：新建文件、新建文件夹、删除（只对里面新建的东西））"},
      {"everyone may do anything in the executable's folder",
       u"C:\\Cafe",
       {},
       true,
       "C:\\Cafe 的权限允许普通用户创建或修改（没有访问控制列表：所有人都"
       "能做任何事）"},
      {"Guests may make a store folder at a drive's root",
       u"F:\\",
       {{UserGroup::kGuests, true, false, 0x10000000}},
       false,
       "F:\\ 的权限允许普通用户新建文件夹（Guests（来宾）：完全控制）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayOutCleanCafe();
    // A drive without a store folder, where whoever comes first makes one.
    fake::AddDrive(u'F');
    fake::SetAccessRules(c.path, c.rules, c.unrestricted);

    EXPECT_EQ(Check(), 1);

    std::string report = Report();
    std::vector<std::string> summary = Summary(report);
    ASSERT_GE(summary.size(), 3u) << report;
    EXPECT_TRUE(summary[1].starts_with("1. [别人能改动]")) << report;
    EXPECT_TRUE(Contains(summary, c.found)) << report;
    EXPECT_TRUE(Contains(summary, "deploy\\install.cmd"));
  }
}

TEST(CheckTest, RightsThatLetOrdinaryUsersOnlyReadAreNoProblem) {
  LayOutCleanCafe();
  using platform::UserGroup;
  fake::SetAccessRules(u"D:\\mystream",
                       {{UserGroup::kUsers, true, false, 0x1200A9},
                        {UserGroup::kEveryone, false, false, 0x1F01FF},
                        {UserGroup::kOther, true, false, 0x1F01FF}});
  EXPECT_EQ(Check(), 0) << Report();
  EXPECT_TRUE(Contains(PartLines(Report(), kMachine),
                       "D:\\mystream：普通用户的组不能创建或修改。"));
}

TEST(CheckTest, SettingsAreReadAsTheRunReadsThem) {
  struct Case {
    const char* name;
    std::function<void()> lay_out;
    std::vector<const char*> lines;
    int exit_code;
  };
  const Case cases[] = {
      {"missing: the run makes the default",
       [] { fake::RemoveEntry(fake::kSettingsPath); },
       {"  不存在：下次运行按默认内容建一个。",
        "  列表（按 Windows 的读取方式读到的）：“1418630”"},
       0},
      {"re-saved as UTF-8: the section is not found",
       [] {
         fake::AddFile(fake::kSettingsPath,
                       "[Steam启动器配置 by Ostrevan]\r\n游戏ID=1418630");
       },
       {"  编码：没有 UTF-16 LE 的 BOM",
        "  列表（按 Windows 的读取方式读到的）：“”",
        "  列表为空：所有游戏都被映射。"},
       1},
      {"a folder in its place",
       [] {
         fake::RemoveEntry(fake::kSettingsPath);
         fake::AddDirectory(fake::kSettingsPath);
       },
       {"  文件夹：不建文件，列表为空，所有游戏都被映射。"},
       0},
      {"IDs listed that no game folder has",
       [] {
         fake::WriteSettings(
             u"[Steam启动器配置 by Ostrevan]\n游戏ID=730, 1418630;99");
       },
       {"  列表里有、但没有哪个游戏文件夹是这个 ID 的：730、99（不要紧）。"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayOutCleanCafe();
    c.lay_out();
    EXPECT_EQ(Check(), c.exit_code);
    std::vector<std::string> machine = PartLines(Report(), kMachine);
    for (const char* line : c.lines)
      EXPECT_TRUE(Contains(machine, line)) << line << "\n" << Report();
  }
}

// A log as the run writes it: the BOM, then each line with its time.
void WriteLog(const std::vector<std::u16string>& messages) {
  std::u16string text;
  for (const std::u16string& message : messages)
    text += u"08:05:09\t" + message + u"\r\n";
  fake::AddFile(fake::kLogPath, "\xFF\xFE" + fake::Utf16Le(text));
}

TEST(CheckTest, TheLastRunsLinesAreCountedAndItsFailuresExplained) {
  LayOutCleanCafe();
  const std::u16string kLink = u"D:\\mystream\\Steam平台\\steamapps\\common\\A";
  const std::u16string kTarget = u"E:\\mystream\\A\\steamapps\\common\\A";
  const std::u16string kMapped = u"游戏目录:" + kTarget + u"=>" + kLink +
                                 u" acf文件: E:\\mystream\\A\\steamapps\\"
                                 u"appmanifest_1.acf";
  WriteLog({u"非Steam平台游戏,不作处理! 游戏目录:E:\\mystream\\X",
            u"影射目录失败 " + kLink + u"=>" + kTarget, kMapped, kMapped,
            u"something else",
            u"库配置文件未能重写,原文件保留不变: D:\\mystream\\Steam平台\\"
            u"config\\libraryfolders.vdf"});

  EXPECT_EQ(Check(), 1);

  std::string report = Report();
  std::vector<std::string> lines = PartLines(report, kLastRun);
  EXPECT_TRUE(Contains(lines, "日志写于 2026-01-02 08:05:09"));
  EXPECT_TRUE(Contains(lines,
                       "非Steam平台游戏 1，游戏ID…添加到下载库目录 0，"
                       "影射目录失败 1，游戏目录…acf文件 2，"
                       "影射Steam目录失败! 0，库配置文件未能重写 1；认不出的行 1。"))
      << report;
  EXPECT_TRUE(Contains(lines, "  08:05:09\t影射目录失败 D:\\mystream"));
  EXPECT_TRUE(Contains(lines, "    个别游戏失败：链接位置已经有东西。"));
  EXPECT_TRUE(Contains(Summary(report),
                       "1. [上次运行有失败] 上次运行的日志里有 2 行失败。"));
  EXPECT_TRUE(Contains(lines, "    这个库配置文件没能写成"));
}

TEST(CheckTest, EveryMappingsLinkFailingPointsAtTheRight) {
  LayOutCleanCafe();
  WriteLog({u"影射目录失败 D:\\l=>E:\\t",
            u"游戏目录:E:\\t=>D:\\l acf文件: E:\\m",
            u"影射Steam目录失败! D:\\mystream\\Steam平台"});

  EXPECT_EQ(Check(), 1);

  std::vector<std::string> lines = PartLines(Report(), kLastRun);
  EXPECT_TRUE(
      Contains(lines, "    每个游戏都失败：运行账户没有“创建符号链接”"));
  EXPECT_TRUE(Contains(lines, "    C:\\Fendragate\\8007 不存在且建不成"));
  EXPECT_TRUE(Contains(Summary(Report()), "上次运行的日志里有 2 行失败。"));
}

// A log that is not the run's is said so; one the run cannot write again
// (a folder, a link) is a problem of its own, for the next run.
TEST(CheckTest, ALogThatIsNotTheRunsIsSaidSo) {
  struct Case {
    const char* name;
    std::function<void()> lay_out;
    const char* line;
    int exit_code;
  };
  const Case cases[] = {
      {"missing", [] {}, "没有日志 C:\\Cafe\\Quorvel.log", 0},
      {"UTF-8", [] { fake::AddFile(fake::kLogPath, "08:05:09\tx\r\n"); },
       "日志不以 UTF-16 LE 的 BOM 开头", 0},
      {"only its BOM", [] { fake::AddFile(fake::kLogPath, "\xFF\xFE"); },
       "日志只有 BOM、没有任何行", 0},
      {"a folder", [] { fake::AddDirectory(fake::kLogPath); },
       "Quorvel.log 不是普通文件", 1},
      {"a link to a log elsewhere",
       [] {
         fake::AddFile(u"E:\\other.log", "\xFF\xFE");
         fake::AddFileLink(fake::kLogPath, u"E:\\other.log");
       },
       "Quorvel.log 不是普通文件", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayOutCleanCafe();
    c.lay_out();
    EXPECT_EQ(Check(), c.exit_code) << Report();
    EXPECT_TRUE(Contains(PartLines(Report(), kLastRun), c.line)) << Report();
    if (c.exit_code == 1) {
      EXPECT_TRUE(
          Contains(Summary(Report()), "1. [小问题] C:\\Cafe\\Quorvel.log "));
    }
  }
}

TEST(CheckTest, LibraryFilesTheRunMayNotReplaceAreProblems) {
  const std::u16string kConfigFile =
      std::u16string(kRoot) + u"\\config\\libraryfolders.vdf";
  const std::u16string kCopy =
      std::u16string(kRoot) + u"\\steamapps\\libraryfolders.vdf";
  struct Case {
    const char* name;
    std::function<void()> lay_out;
    const char* found;
  };
  const Case cases[] = {
      {"read-only",
       [&] { fake::AddFile(kConfigFile, "old", platform::kAttributeReadOnly); },
       "config\\libraryfolders.vdf 带只读、隐藏或系统属性：库配置文件不重写"},
      {"with a second name",
       [&] {
         fake::AddFile(kCopy, "old");
         fake::GiveOtherName(kCopy);
       },
       "steamapps\\libraryfolders.vdf 有第二个名字（硬链接）：库配置文件的副本"
       "不重写"},
      {"a folder", [&] { fake::AddDirectory(kConfigFile); },
       "config\\libraryfolders.vdf 是文件夹"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayOutCleanCafe();
    c.lay_out();
    EXPECT_EQ(Check(), 1);
    std::vector<std::string> summary = Summary(Report());
    ASSERT_GE(summary.size(), 3u) << Report();
    EXPECT_TRUE(summary[1].starts_with("1. [游戏缺失或显示未安装] "));
    EXPECT_TRUE(Contains(summary, c.found)) << Report();
    EXPECT_TRUE(Contains(summary, "手册 G7"));
  }
}

TEST(CheckTest, WithoutArgumentsTheReportOpensInTheSystemsNotepad) {
  LayOutCleanCafe();
  fake::SetCommandLineArgumentCount(1);

  EXPECT_EQ(RunCheck(), 0);

  const std::vector<fake::StartedProcess>& started = fake::StartedProcesses();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].application, u"C:\\Windows\\system32\\notepad.exe");
  EXPECT_EQ(started[0].command_line,
            u"\"C:\\Windows\\system32\\notepad.exe\" "
            u"\"C:\\Cafe\\QuorvelCheck.txt\"");
  EXPECT_EQ(started[0].show_window, platform::kShowWindow);
  EXPECT_TRUE(started[0].closed);
  EXPECT_EQ(started[0].files_open, 0u);
}

TEST(CheckTest, AReportThatCannotBeWrittenEndsWithoutOne) {
  LayOutCleanCafe();
  fake::AddFile(kReportPath, "old", platform::kAttributeReadOnly);
  fake::SetCommandLineArgumentCount(1);

  EXPECT_EQ(RunCheck(), 2);

  EXPECT_EQ(fake::ReadFile(kReportPath), "old");
  EXPECT_TRUE(fake::StartedProcesses().empty());
  EXPECT_FALSE(
      fake::KindOf(u"D:\\mystream\\Steam平台\\steamapps\\common\\"
                   u"~QuorvelCheck-1"));
}

TEST(CheckTest, WithoutASteamRootNothingIsTriedInOne) {
  fake::ResetCafeWithDrives(u"DE");
  fake::AddFile(u"C:\\Windows\\system32\\reg.exe", "MZ");
  AddGame(u"E:", u"Dota2", u"570", u"dota 2 beta");
  std::vector<std::string> before = fake::DumpTree();

  EXPECT_EQ(Check(), 1);

  std::string report = Report();
  EXPECT_TRUE(Summary(report)[1].starts_with(
      "1. [客户端不会启动] 没有找到 Steam 根目录"))
      << report;
  EXPECT_TRUE(Contains(PartLines(report, kPlatform),
                       "[未做] 在 Steam 根目录里建文件夹、链接，列出、删除"));
  EXPECT_TRUE(Contains(PartLines(report, kGames),
                       "没有 Steam 根目录：下次运行在找 Steam 根目录时就结束"));
  EXPECT_EQ(TreeBesideTheReport(), before);
}

TEST(CheckTest, AScratchFolderLeftByACheckCutShortIsPassedOver) {
  LayOutCleanCafe();
  fake::AddDirectory(
      u"D:\\mystream\\Steam平台\\steamapps\\common\\"
      u"~QuorvelCheck-1");
  std::vector<std::string> before = fake::DumpTree();

  EXPECT_EQ(Check(), 0);

  EXPECT_TRUE(Contains(PartLines(Report(), kPlatform),
                       "steamapps\\common\\~QuorvelCheck-2"));
  EXPECT_EQ(TreeBesideTheReport(), before);
}

TEST(CheckTest, ABadManifestIsReadSafelyAndToldOf) {
  const std::u16string kManifest =
      u"E:\\mystream\\Portal2\\steamapps\\appmanifest_620.acf";
  struct Case {
    const char* name;
    std::function<void()> lay_out;
    const char* found;
  };
  const Case cases[] = {
      {"binary",
       [&] { fake::AddFile(kManifest, std::string("\0\x01\x02", 3)); },
       "清单文件读不懂：不是 UTF-8 文本"},
      {"cut short",
       [&] {
         fake::AddFile(kManifest, "\"AppState\"\n{\n\t\"installdir\"\t\t\"Por");
       },
       "清单文件读不懂：有一个引号没有配对"},
      {"larger than the run copies",
       [&] {
         fake::AddFile(kManifest, Manifest(u"620", u"Portal 2") +
                                      std::string(1024 * 1024, ' '));
       },
       "清单文件超过 1 MiB：下次运行不映射它"},
      {"a link to a file elsewhere",
       [&] {
         fake::RemoveEntry(kManifest);
         fake::AddFile(u"C:\\secret.txt", Manifest(u"620", u"Portal 2"));
         fake::AddFileLink(kManifest, u"C:\\secret.txt");
       },
       "清单文件是链接：下次运行不映射它"},
      {"a folder",
       [&] {
         fake::RemoveEntry(kManifest);
         fake::AddDirectory(kManifest);
       },
       "清单文件是文件夹：下次运行不映射它"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayOutCleanCafe();
    AddGame(u"E:", u"Portal2", u"620", u"Portal 2");
    c.lay_out();
    std::vector<std::string> before = fake::DumpTree();

    EXPECT_EQ(Check(), 1);

    std::string report = Report();
    EXPECT_TRUE(Contains(Summary(report), c.found)) << report;
    EXPECT_EQ(report.find("\"AppState\""), std::string::npos);
    EXPECT_EQ(TreeBesideTheReport(), before);
  }
}

// What each game folder's line in the report says the next run does with
// it: "映射", "列表中", "非Steam" or "" for nothing at all.
std::map<std::string, std::string> PredictedActions(const std::string& report) {
  std::map<std::string, std::string> actions;
  for (const std::string& line : PartLines(report, kGames)) {
    size_t colon = line.find("：");
    if (!line.starts_with("  ") || line.starts_with("    ") ||
        colon == std::string::npos)
      continue;
    std::string folder = line.substr(2, colon - 2);
    std::string rest = line.substr(colon + std::string("：").size());
    actions[folder] = rest.starts_with("映射")     ? "映射"
                      : rest.starts_with("列表中") ? "列表中"
                      : rest.find("非Steam平台游戏") != std::string::npos
                          ? "非Steam"
                          : "";
  }
  return actions;
}

// What the run's log says it did with each game folder.
std::map<std::string, std::string> LoggedActions() {
  std::map<std::string, std::string> actions;
  for (const std::u16string& line : fake::LogLines()) {
    std::string text = fake::Utf8(line);
    size_t at;
    if ((at = text.find("游戏目录:")) == 9 &&
        text.find("=>") != std::string::npos) {
      std::string target = text.substr(at + std::string("游戏目录:").size());
      actions[target.substr(0, target.find("\\steamapps\\common\\"))] = "映射";
    } else if ((at = text.find(",目录:")) != std::string::npos) {
      std::string rest = text.substr(at + std::string(",目录:").size());
      actions[rest.substr(0, rest.find(" 添加到"))] = "列表中";
    } else if ((at = text.find("游戏目录:")) != std::string::npos) {
      std::string rest = text.substr(at + std::string("游戏目录:").size());
      actions[rest.substr(0, rest.find("\r"))] = "非Steam";
    }
  }
  return actions;
}

TEST(CheckTest, WhatTheReportPredictsIsWhatTheNextRunDoes) {
  LayOutCleanCafe();
  fake::AddDrive(u'F');
  AddGame(u"E:", u"Alpha", u"730", u"dota 2 beta");
  fake::AddDirectory(u"E:\\mystream\\NoManifest\\steamapps\\common\\x");
  fake::AddFile(u"E:\\mystream\\NoGameDirectory\\steamapps\\appmanifest_1.acf",
                Manifest(u"1", u"x"));
  AddGame(u"D:", u"Steam平台2", u"2", u"Two");
  AddGame(u"F:", u"Steam平台", u"3", u"Three");
  AddGame(u"F:", u"IdLess", u"", u"IdLess");
  fake::AddFile(u"F:\\mystream\\file.txt", "x");
  // Manifests the run takes for none: a link to a file elsewhere, and one
  // larger than a manifest is.
  AddGame(u"F:", u"Linked", u"20", u"Linked");
  fake::RemoveEntry(u"F:\\mystream\\Linked\\steamapps\\appmanifest_20.acf");
  fake::AddFile(u"C:\\secret.acf", Manifest(u"20", u"Linked"));
  fake::AddFileLink(u"F:\\mystream\\Linked\\steamapps\\appmanifest_20.acf",
                    u"C:\\secret.acf");
  AddGame(u"F:", u"Huge", u"21", u"Huge");
  fake::AddFile(u"F:\\mystream\\Huge\\steamapps\\appmanifest_21.acf",
                Manifest(u"21", u"Huge") + std::string(1024 * 1024, ' '));
  fake::SetCommandLineArgumentCount(2);

  EXPECT_EQ(RunCheck(), 1);
  std::map<std::string, std::string> predicted = PredictedActions(Report());
  EXPECT_EQ(RunQuorvel(), 0);
  std::map<std::string, std::string> logged = LoggedActions();

  for (auto& [folder, action] : predicted) {
    if (action.empty())
      EXPECT_FALSE(logged.count(folder)) << folder;
    else
      EXPECT_EQ(logged[folder], action) << folder;
  }
  for (const auto& [folder, action] : logged)
    EXPECT_TRUE(predicted.count(folder)) << folder;
  EXPECT_EQ(predicted.size(), 10u) << Report();
  EXPECT_EQ(predicted["F:\\mystream\\Linked"], "非Steam");
  EXPECT_EQ(predicted["F:\\mystream\\Huge"], "非Steam");
}

TEST(CheckTest, EachFailingOperationIsNamedWithItsError) {
  const std::u16string kScratch =
      u"D:\\mystream\\Steam平台\\steamapps\\common\\~QuorvelCheck-1";
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"links that create nothing",
       [] { fake::LinksCreateNothing(true); },
       {"[失败] "
        "把新建的文件夹变成目录符号链接（FSCTL_SET_REPARSE_POINT）：错误 50",
        "[未做] 通过这个链接读文件：链接没有建成。",
        "[未做] 通过句柄删除链接本身：链接没有建成。",
        "[通过] 通过句柄删除文件和文件夹"}},
      {"a folder that cannot be made in common",
       [&] { fake::MakeUncreatableDirectory(kScratch); },
       {"[失败] 通过保持打开的 steamapps\\common 新建文件夹：错误 5"}},
      {"links that cannot be removed",
       [] { fake::LinksUnremovable(true); },
       {"[失败] 通过句柄删除链接本身：错误 5",
        "[失败] 通过句柄删除文件和文件夹（检查用的文件夹）"}},
      {"no random source",
       [] { fake::FailRandomSourceOpen(true); },
       {"[失败] 系统的随机数来源（CNG 的 RNG）：错误 2"}},
      {"no registry tool",
       [] { fake::RemoveEntry(u"C:\\Windows\\system32\\reg.exe"); },
       {"[失败] 系统文件夹里的 reg.exe：错误 2"}},
      {"no final paths",
       [] { fake::FinalPathsUnavailable(true); },
       {"[通过] 句柄的最终路径（GetFinalPathNameByHandleW）：这个文件系统不给"
        "最终路径"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayOutCleanCafe();
    c.fault();
    Check();
    std::string report = Report();
    std::vector<std::string> platform = PartLines(report, kPlatform);
    for (const char* line : c.lines)
      EXPECT_TRUE(Contains(platform, line)) << line << "\n" << report;
    EXPECT_FALSE(fake::AnyEntryHeld());
  }
}

TEST(CheckTest, GuestMediaArePassedOverAsTheRunPassesThemOver) {
  LayOutCleanCafe();
  fake::AddDrive(u'A', platform::DriveKind::kRemovable);
  fake::AddSteamRoot(u"A:");
  AddGame(u"A:", u"Stick", u"10", u"Counter-Strike");
  fake::AddDrive(u'G', platform::DriveKind::kCdRom);
  fake::AddFile(u"G:\\mystream", "x");

  EXPECT_EQ(Check(), 0) << Report();

  std::string report = Report();
  std::vector<std::string> machine = PartLines(report, kMachine);
  EXPECT_TRUE(Contains(machine, "Steam 根目录：D:\\mystream\\Steam平台"));
  EXPECT_TRUE(
      Contains(machine, "  A:\\（可移动的盘）：跳过，不看它的 mystream"));
  EXPECT_TRUE(Contains(machine, "  G:\\（光驱）：跳过"));
  EXPECT_TRUE(Contains(machine, "  D:\\（硬盘）  mystream：文件夹"));
  EXPECT_FALSE(Contains(PartLines(report, kGames), "A:\\"));
  EXPECT_FALSE(Contains(machine, "A:\\mystream："));
}

}  // namespace
