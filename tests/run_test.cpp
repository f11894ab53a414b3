#include "app/run.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/format.h"
#include "platform/delete_matching.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "steam/steam_layout.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"
#include "tests/fake/whole_text.h"

namespace {

using fake::LogLines;
using fake::Utf8;

// The lines of a machine's dump that lie on the drives `letters`.
std::vector<std::string> OnDrives(const std::vector<std::string>& tree,
                                  std::string_view letters) {
  std::vector<std::string> lines;
  for (const std::string& line : tree) {
    if (letters.find(line[0]) != std::string_view::npos)
      lines.push_back(line);
  }
  return lines;
}

class RunTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetCafeWithDrives(u"DE");
  }
};

// A mystream folder holding only a game does not count as a Steam root. The run stops before the
// fixed path is made, yet still closes its files and the random source.
TEST_F(RunTest, WithoutSteamRootLogsOneLineAndFails) {
  fake::AddDirectory(u"D:\\mystream\\GameA\\steamapps");
  std::vector<std::string> before = fake::DumpTree();

  EXPECT_EQ(RunQuorvel(), 1);

  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t未找到steam平台目录,程序终止!\r\r\n"};
  EXPECT_EQ(LogLines(), expected);
  EXPECT_FALSE(fake::KindOf(u"C:\\Fendragate"));
  EXPECT_TRUE(fake::StartedProcesses().empty());
  // Only the two files next to the executable are new.
  std::vector<std::string> after = fake::DumpTree();
  EXPECT_EQ(after.size(), before.size() + 2);
  EXPECT_FALSE(fake::AnyFileOpen());
  EXPECT_FALSE(fake::RandomSourceOpen());
}

// No settings file exists beforehand, so the run makes one with the default list, which names
// 1418630. GameA is therefore only listed, with no manifest copy in the root, while the other two
// are mapped.
TEST_F(RunTest, FullRunMapsListsAndStartsTheClient) {
  std::u16string root = fake::AddSteamRoot(u"D:");
  fake::AddGame(u"E:", u"GameA", u"appmanifest_1418630.acf", u"Alpha");
  fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
  fake::AddGame(u"E:", u"GameC", u"appmanifest_730.acf", u"Charlie");

  EXPECT_EQ(RunQuorvel(), 0);

  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t游戏ID:1418630,目录:E:\\mystream\\GameA 添加到下载库目录, 不作影射\r\n",
      u"TT:TT:TT\t游戏目录:E:\\mystream\\GameB\\steamapps\\common\\Bravo=>"
      u"D:\\mystream\\Steam平台\\steamapps\\common\\Bravo acf文件: "
      u"E:\\mystream\\GameB\\steamapps\\appmanifest_570.acf\r\n",
      u"TT:TT:TT\t游戏目录:E:\\mystream\\GameC\\steamapps\\common\\Charlie=>"
      u"D:\\mystream\\Steam平台\\steamapps\\common\\Charlie acf文件: "
      u"E:\\mystream\\GameC\\steamapps\\appmanifest_730.acf\r\n",
  };
  EXPECT_EQ(LogLines(), expected);
  EXPECT_EQ(fake::LinkTarget(root + u"\\steamapps\\common\\Bravo"),
            u"E:\\mystream\\GameB\\steamapps\\common\\Bravo");
  EXPECT_TRUE(fake::ReadFile(root + u"\\steamapps\\appmanifest_730.acf"));
  EXPECT_FALSE(fake::KindOf(root + u"\\steamapps\\appmanifest_1418630.acf"));
  EXPECT_EQ(fake::LinkTarget(u"C:\\Fendragate\\8007"), root);
  EXPECT_EQ(fake::ReadFile(root + u"\\config\\libraryfolders.vdf"),
            fake::ReadFile(root + u"\\steamapps\\libraryfolders.vdf"));

  const std::vector<fake::StartedProcess>& started = fake::StartedProcesses();
  // Asserted, not just expected, because the lines below index both entries. The order counts too:
  // the registry import comes before the client, which is started through the fixed path and not
  // the real root.
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].command_line,
            u"reg.exe import D:\\mystream\\Steam平台\\gamepatch\\reg.cfg");
  EXPECT_EQ(started[1].command_line,
            u"C:\\Fendragate\\8007\\steam.exe -noverifyfiles");
  EXPECT_FALSE(fake::AnyFileOpen());
  EXPECT_FALSE(fake::RandomSourceOpen());
}

TEST_F(RunTest, AnyArgumentStopsBeforeTheLaunch) {
  fake::AddSteamRoot(u"D:");
  // The count includes the program itself, so 2 means one argument. The fixed link is still made;
  // only the two launches are skipped.
  fake::SetCommandLineArgumentCount(2);
  EXPECT_EQ(RunQuorvel(), 0);
  EXPECT_TRUE(fake::StartedProcesses().empty());
  EXPECT_EQ(fake::KindOf(u"C:\\Fendragate\\8007"), fake::NodeKind::kDirectoryLink);
  EXPECT_TRUE(fake::LogIsEmpty());
}

// The rebuild was done, but the client is not running: the exit code
// tells it apart from a run that started it. A run with an argument
// starts nothing and succeeds.
TEST_F(RunTest, ClientThatCannotBeStartedEndsWithItsOwnCode) {
  struct Case {
    const char* what;
    void (*fault)(const std::u16string& root);
    int arguments;
    int code;
  } cases[] = {
      {"no client in the Steam root",
       [](const std::u16string& root) {
         fake::RemoveEntry(root + u"\\steam.exe");
       }, 1, 2},
      {"fixed path to an old Steam root without it",
       [](const std::u16string&) {
         fake::AddDirectoryLink(u"C:\\Fendragate\\8007", u"E:\\old");
         fake::AddDirectory(u"E:\\old");
       }, 1, 2},
      {"every start refused",
       [](const std::u16string&) { fake::FailProcessStarts(true); }, 1, 2},
      {"no client, started with an argument",
       [](const std::u16string& root) {
         fake::RemoveEntry(root + u"\\steam.exe");
       }, 2, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    std::u16string root = fake::AddSteamRoot(u"D:");
    fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
    c.fault(root);
    fake::SetCommandLineArgumentCount(c.arguments);

    EXPECT_EQ(RunQuorvel(), c.code) << c.what;

    // A whole rebuild: the game is mapped, and the log says nothing else.
    EXPECT_EQ(fake::KindOf(root + u"\\steamapps\\common\\Bravo"),
              fake::NodeKind::kDirectoryLink)
        << c.what;
    EXPECT_EQ(LogLines().size(), 1u) << c.what;
    EXPECT_FALSE(fake::AnyEntryHeld()) << c.what;
  }
}

// A library file that could not be rewritten fails the run, which goes
// on and starts the client from the old file; that failure is told
// before a client that could not be started.
TEST_F(RunTest, LibraryFileNotRewrittenFailsTheRunThatStillStartsTheClient) {
  const std::u16string kept = u"TT:TT:TT\t库配置文件未能重写,原文件保留不变: ";
  struct Case {
    const char* what;
    bool client_there;
    int arguments;
    size_t started;
  } cases[] = {
      {"a client to start", true, 1, 2},
      {"no client to start", false, 1, 1},
      {"started with an argument", true, 2, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    std::u16string root = fake::AddSteamRoot(u"D:");
    fake::AddFile(root + u"\\config\\libraryfolders.vdf", "old list");
    fake::AddFile(root + u"\\steamapps\\libraryfolders.vdf", "old copy");
    if (!c.client_there)
      fake::RemoveEntry(root + u"\\steam.exe");
    fake::SetCommandLineArgumentCount(c.arguments);
    fake::FillDriveAfter(u'D', 0);

    EXPECT_EQ(RunQuorvel(), kExitFailure) << c.what;

    std::vector<std::u16string> expected = {
        kept + root + u"\\config\\libraryfolders.vdf\r\n",
        kept + root + u"\\steamapps\\libraryfolders.vdf\r\n"};
    EXPECT_EQ(LogLines(), expected) << c.what;
    EXPECT_EQ(fake::ReadFile(root + u"\\config\\libraryfolders.vdf"),
              "old list")
        << c.what;
    EXPECT_EQ(fake::ReadFile(root + u"\\steamapps\\libraryfolders.vdf"),
              "old copy")
        << c.what;
    EXPECT_EQ(fake::StartedProcesses().size(), c.started) << c.what;
  }
}

TEST_F(RunTest, FixedPathThatCannotBeMadeEndsTheRunAsAFailure) {
  struct Case {
    const char* what;
    void (*fault)();
    fake::NodeKind parent;
  } cases[] = {
      {"no right to create links", [] { fake::DenyLinkCreation(true); },
       fake::NodeKind::kDirectory},
      {"C:\\Fendragate is a file",
       [] { fake::AddFile(u"C:\\Fendragate", "in the way"); },
       fake::NodeKind::kFile},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::AddSteamRoot(u"D:");
    fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
    c.fault();

    EXPECT_EQ(RunQuorvel(), 1) << c.what;

    std::vector<std::u16string> lines = LogLines();
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.back(),
              u"TT:TT:TT\t影射Steam目录失败! D:\\mystream\\Steam平台\r\n")
        << c.what;
    EXPECT_TRUE(fake::StartedProcesses().empty()) << c.what;
    EXPECT_EQ(fake::KindOf(u"C:\\Fendragate"), c.parent) << c.what;
  }
}

// D: is walked before E: fails, so GameA's entry is already in the library file. The run must
// still write the closing braces, or the file would be left cut off. It then stops before copying
// it to steamapps, which is why the old text there survives.
TEST_F(RunTest, UnlistableStoreFolderEndsWithASealedLibraryFile) {
  std::u16string root = fake::AddSteamRoot(u"D:");
  fake::AddFile(root + u"\\steamapps\\libraryfolders.vdf", "old");
  fake::AddGame(u"D:", u"GameA", u"appmanifest_1418630.acf", u"Alpha");
  fake::AddDirectory(u"E:\\mystream");
  fake::MakeUnlistable(u"E:\\mystream");

  EXPECT_EQ(RunQuorvel(), 1);

  std::string library = *fake::ReadFile(root + u"\\config\\libraryfolders.vdf");
  EXPECT_NE(library.find("\t\"1\"\r\n"), std::string::npos);
  EXPECT_TRUE(library.ends_with("\t}\r\n}\r\n"));
  EXPECT_EQ(fake::ReadFile(root + u"\\steamapps\\libraryfolders.vdf"), "old");
  EXPECT_EQ(LogLines().size(), 1u);  // the listed game, nothing about E:
  EXPECT_FALSE(fake::KindOf(u"C:\\Fendragate"));
  EXPECT_TRUE(fake::StartedProcesses().empty());
}

TEST_F(RunTest, SecondRunRemakesTheFirstRunsMappingsAndLogsOnlyItsOwn) {
  std::u16string root = fake::AddSteamRoot(u"D:");
  fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
  fake::AddGame(u"E:", u"GameC", u"appmanifest_730.acf", u"Charlie");
  ASSERT_EQ(RunQuorvel(), 0);
  std::vector<std::u16string> first = LogLines();

  // Between the runs GameC is uninstalled and GameD arrives.
  fake::AddDrive(u'F');
  fake::AddGame(u"F:", u"GameD", u"appmanifest_440.acf", u"Delta");
  fake::OwnFolder store(u"E:\\mystream");
  ASSERT_TRUE(platform::DeleteEntry(store.folder, u"GameC",
                                    platform::kAttributeDirectory));
  // The test's own holds on the store folder and its parent are given up here, so that the second
  // run meets the folders as free as the first did.
  store.folder.Release();
  store.parent.Release();
  fake::SetLocalTime(9, 0, 0);

  EXPECT_EQ(RunQuorvel(), 0);

  // Two lines, for GameB and GameD: the log starts afresh instead of growing. The first equals the
  // earlier run's line although the clock has moved, since times are masked.
  EXPECT_EQ(LogLines().size(), 2u);
  EXPECT_EQ(LogLines()[0], first[0]);
  EXPECT_FALSE(fake::KindOf(root + u"\\steamapps\\common\\Charlie"));
  EXPECT_FALSE(fake::KindOf(root + u"\\steamapps\\appmanifest_730.acf"));
  EXPECT_EQ(fake::KindOf(root + u"\\steamapps\\common\\Bravo"),
            fake::NodeKind::kDirectoryLink);
  EXPECT_EQ(fake::KindOf(root + u"\\steamapps\\common\\Delta"),
            fake::NodeKind::kDirectoryLink);
  // Bravo's old link was deleted and made again, and the game it leads to must come through that
  // untouched.
  EXPECT_TRUE(fake::ReadFile(u"E:\\mystream\\GameB\\steamapps\\common\\Bravo\\game.exe"));
}

// A guest's stick before the Steam root's letter holds a prepared Steam
// root with its own registry patch and a game, a disc another game, a
// second stick a file named mystream: none of it is used or changed.
TEST_F(RunTest, GuestMediaAreNeitherTheSteamRootNorGames) {
  fake::ResetCafe();
  fake::AddDrive(u'D', platform::DriveKind::kRemovable);
  fake::AddDrive(u'E', platform::DriveKind::kCdRom);
  fake::AddDrive(u'F', platform::DriveKind::kRemovable);
  fake::AddDrive(u'G');
  fake::AddSteamRoot(u"D:");
  fake::AddFile(u"D:\\mystream\\Steam平台\\gamepatch\\reg.cfg", "guest's");
  fake::AddGame(u"D:", u"StickGame", u"appmanifest_10.acf", u"Stick");
  fake::AddGame(u"E:", u"DiscGame", u"appmanifest_1418630.acf", u"Disc");
  fake::AddFile(u"F:\\mystream", "a file named mystream");
  std::u16string root = fake::AddSteamRoot(u"G:");
  fake::AddGame(u"G:", u"GameB", u"appmanifest_570.acf", u"Bravo");
  std::vector<std::string> before = fake::DumpTree();

  EXPECT_EQ(RunQuorvel(), 0);

  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t游戏目录:G:\\mystream\\GameB\\steamapps\\common\\Bravo=>"
      u"G:\\mystream\\Steam平台\\steamapps\\common\\Bravo acf文件: "
      u"G:\\mystream\\GameB\\steamapps\\appmanifest_570.acf\r\n"};
  EXPECT_EQ(LogLines(), expected);
  EXPECT_EQ(fake::LinkTarget(u"C:\\Fendragate\\8007"), root);
  EXPECT_EQ(fake::ListNames(root + u"\\steamapps\\common"),
            std::vector<std::u16string>{u"Bravo"});
  std::optional<std::string> library =
      fake::ReadFile(root + u"\\config\\libraryfolders.vdf");
  ASSERT_TRUE(library);
  EXPECT_EQ(library->find("DiscGame"), std::string::npos);
  ASSERT_EQ(fake::StartedProcesses().size(), 2u);
  EXPECT_EQ(fake::StartedProcesses()[0].command_line,
            u"reg.exe import G:\\mystream\\Steam平台\\gamepatch\\reg.cfg");
  // The guest's drives are as they were.
  EXPECT_EQ(OnDrives(fake::DumpTree(), "DEF"), OnDrives(before, "DEF"));
}

// The log path is as long as the executable's, the settings path five
// units longer: a file whose path does not fit is missing, the run is not.
TEST_F(RunTest, ExecutablePathUpToTheLimitGivesTheWholeRun) {
  struct Case {
    size_t length;
    bool log, settings;
  } cases[] = {{254, true, true}, {255, true, false}, {259, true, false}};
  for (const Case& c : cases) {
    SetUp();
    fake::AddSteamRoot(u"D:");
    fake::AddGame(u"E:", u"GameA", u"appmanifest_1418630.acf", u"Alpha");
    // The 3 units of the drive root and the 12 of \Quorvel.exe are taken off, so the full path has
    // exactly the wanted length. For 254 the folder has 242 units, and \steam_config.ini adds 17
    // to reach 259, which just fits; at 255 it would be 260.
    std::u16string folder = u"C:\\" + std::u16string(c.length - 3 - 12, u'x');
    fake::AddDirectory(folder);
    fake::SetExecutablePath(folder + u"\\Quorvel.exe");

    EXPECT_EQ(RunQuorvel(), 0) << c.length;

    EXPECT_EQ(fake::KindOf(folder + u"\\Quorvel.log").has_value(), c.log) << c.length;
    // The executable's path is only set and no file is made for it, so the folder lists just the
    // log and the settings, each counted as 0 or 1.
    EXPECT_EQ(fake::ListNames(folder).size(), 0u + c.log + c.settings) << c.length;
    // The default list names the game when the settings were made.
    EXPECT_EQ(fake::KindOf(u"D:\\mystream\\Steam平台\\steamapps\\common\\Alpha")
                  .has_value(),
              !c.settings)
        << c.length;
    EXPECT_EQ(fake::StartedProcesses().size(), 2u) << c.length;
  }
}

// Enough games that the log passes its buffer more than twice: every line
// is there, in order, from a handful of writes, and is on disk before
// reg.exe and the client start.
TEST_F(RunTest, LargeRunLogsEveryLineInAFewWritesBeforeAnythingStarts) {
  constexpr uint64_t kGames = 800;
  std::u16string root = fake::AddSteamRoot(u"D:");
  fake::WriteSettings(u"[Steam启动器配置 by Ostrevan]\r\n游戏ID=1418630");
  std::vector<std::u16string> expected;
  for (uint64_t i = 0; i < kGames; ++i) {
    std::u16string serial = fake::FormatDecimal(1000 + i);
    std::u16string dir = u"Dir" + serial;
    if (i % 2 == 0) {
      std::u16string folder = fake::AddGame(
          u"E:", u"Game" + serial, u"appmanifest_1418630.acf", dir);
      expected.push_back(u"TT:TT:TT\t游戏ID:1418630,目录:" + folder +
                         u" 添加到下载库目录, 不作影射\r\n");
      continue;
    }
    std::u16string manifest = u"appmanifest_" + serial + u".acf";
    std::u16string folder =
        fake::AddGame(u"E:", u"Game" + serial, manifest, dir);
    expected.push_back(u"TT:TT:TT\t游戏目录:" + folder + u"\\steamapps\\common\\" +
                       dir + u"=>" + root + u"\\steamapps\\common\\" + dir +
                       u" acf文件: " + folder + u"\\steamapps\\" + manifest +
                       u"\r\n");
  }

  EXPECT_EQ(RunQuorvel(), 0);

  EXPECT_EQ(LogLines(), expected);
  size_t log_bytes = fake::ReadFile(fake::kLogPath)->size();
  ASSERT_GT(log_bytes, 2 * kTextFileBufferSize);
  // The log's mark goes out as the phase that opens it ends; then every
  // write of the log but the last carries a full buffer, short at most of
  // one line that did not fit whole (no line here takes 1 KiB); the
  // library file and its copy go in one write each; nothing else is
  // written.
  size_t most = 1 + log_bytes / (kTextFileBufferSize - 1024) + 1 + 2;
  EXPECT_LE(fake::OperationCounts().at("WriteToFile"), most);
  ASSERT_EQ(fake::StartedProcesses().size(), 2u);
  for (const fake::StartedProcess& started : fake::StartedProcesses())
    EXPECT_EQ(started.files_open, 0u) << fake::Utf8(started.command_line);
}

// More mapped games than there are temporary names: each file the run
// makes whole has left its temporary name before the next needs one.
TEST_F(RunTest, MoreMappedGamesThanTemporaryNamesAreAllMapped) {
  constexpr int kGames = kLastTemporaryNumber + 2;
  std::u16string root = fake::AddSteamRoot(u"D:");
  for (int i = 0; i < kGames; ++i) {
    std::u16string serial = fake::FormatDecimal(static_cast<uint64_t>(i + 1));
    fake::AddGame(u"E:", u"G" + serial, u"a_" + serial + u".acf", u"D" + serial);
  }

  EXPECT_EQ(RunQuorvel(), 0);

  std::u16string last = fake::FormatDecimal(static_cast<uint64_t>(kGames));
  EXPECT_TRUE(fake::ReadFile(root + u"\\steamapps\\a_" + last + u".acf"));
  EXPECT_TRUE(fake::ReadFile(root + u"\\config\\libraryfolders.vdf"));
  EXPECT_EQ(fake::ReadFile(root + u"\\config\\libraryfolders.vdf"),
            fake::ReadFile(root + u"\\steamapps\\libraryfolders.vdf"));
  EXPECT_EQ(fake::LinkTarget(u"C:\\Fendragate\\8007"), root);
}

// Drive errors are silent while the run looks at the drives; the started
// programs get the error mode the tool was started with.
TEST_F(RunTest, StartedProgramsGetTheStartUpErrorMode) {
  fake::AddSteamRoot(u"D:");
  fake::AddDrive(u'G');
  fake::SetMediaPresent(u'G', false);
  EXPECT_EQ(RunQuorvel(), 0);
  EXPECT_EQ(fake::DriveErrorDialogs(), 0u);
  ASSERT_EQ(fake::StartedProcesses().size(), 2u);
  for (const fake::StartedProcess& started : fake::StartedProcesses())
    EXPECT_FALSE(started.drive_errors_silenced) << fake::Utf8(started.command_line);
}

// The right to create symbolic links is enabled only while a link is
// made: the started programs get the token as the tool was given it,
// whether the right was held disabled (an elevated token), already
// enabled by whoever started the tool, or not held at all.
TEST_F(RunTest, StartedProgramsGetTheTokenAsItWas) {
  for (fake::LinkRight right :
       {fake::LinkRight::kDisabled, fake::LinkRight::kEnabled,
        fake::LinkRight::kAbsent}) {
    SetUp();
    std::u16string root = fake::AddSteamRoot(u"D:");
    fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
    fake::AddDirectoryLink(u"C:\\Fendragate\\8007", root);
    fake::SetLinkRight(right);
    EXPECT_EQ(RunQuorvel(), 0) << static_cast<int>(right);
    EXPECT_EQ(fake::KindOf(root + u"\\steamapps\\common\\Bravo"),
              right == fake::LinkRight::kAbsent
                  ? std::nullopt
                  : std::optional(fake::NodeKind::kDirectoryLink))
        << static_cast<int>(right);
    ASSERT_EQ(fake::StartedProcesses().size(), 2u);
    for (const fake::StartedProcess& started : fake::StartedProcesses())
      EXPECT_EQ(started.link_right, right) << Utf8(started.command_line);
  }
}

// The path has 3 + 260 + 12 = 275 units, past the limit of 259. No log path can be derived from
// it, so the exit code is the only sign of the failure.
TEST_F(RunTest, ExecutablePathTooLongEndsCleanly) {
  fake::AddSteamRoot(u"D:");
  fake::SetExecutablePath(u"C:\\" + std::u16string(260, u'x') + u"\\Quorvel.exe");
  EXPECT_EQ(RunQuorvel(), 1);
  EXPECT_FALSE(fake::KindOf(fake::kLogPath));
  EXPECT_TRUE(fake::StartedProcesses().empty());
}

// Losing both files costs only the log and the list: the run still succeeds and starts both
// programs.
TEST_F(RunTest, ReadOnlyFolderNextToTheExecutableStillRuns) {
  fake::AddSteamRoot(u"D:");
  fake::AddGame(u"E:", u"GameA", u"appmanifest_1418630.acf", u"Alpha");
  fake::MakeUncreatable(fake::kLogPath);
  fake::MakeUncreatable(fake::kSettingsPath);

  EXPECT_EQ(RunQuorvel(), 0);

  EXPECT_FALSE(fake::KindOf(fake::kLogPath));
  EXPECT_FALSE(fake::KindOf(fake::kSettingsPath));
  // Without settings the list is empty, so the game is mapped.
  EXPECT_EQ(fake::KindOf(u"D:\\mystream\\Steam平台\\steamapps\\common\\Alpha"),
            fake::NodeKind::kDirectoryLink);
  EXPECT_EQ(fake::StartedProcesses().size(), 2u);
}

// The executable started through a link in the Steam root's common: the
// run holds the link its folder was found through as itself, so the
// reset, which removes every other link there, leaves this one, and the
// next start through the same path still finds the executable. No rule
// of Windows keeps a link in place for what is open through it.
TEST_F(RunTest, LinkTheExecutableWasStartedThroughStays) {
  std::u16string root = fake::AddSteamRoot(u"D:");
  fake::AddFile(u"E:\\Tools\\Quorvel.exe", "MZ");
  std::u16string link = root + u"\\steamapps\\common\\Tools";
  fake::AddDirectoryLink(link, u"E:\\Tools");
  fake::AddDirectoryLink(root + u"\\steamapps\\common\\Old", u"E:\\Tools");
  fake::SetExecutablePath(link + u"\\Quorvel.exe");

  EXPECT_EQ(RunQuorvel(), 0);

  EXPECT_EQ(fake::ListNames(root + u"\\steamapps\\common"),
            std::vector<std::u16string>{u"Tools"});
  EXPECT_EQ(fake::LinkTarget(link), u"E:\\Tools");
  EXPECT_TRUE(fake::ReadFile(u"E:\\Tools\\Quorvel.log"));
  EXPECT_TRUE(fake::ReadFile(u"E:\\Tools\\steam_config.ini"));
}

}  // namespace
