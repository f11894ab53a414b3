// Runs cut short after every single operation, and runs on a disk that
// fills at every write: what the client reads is the old file or the
// whole new one, and the next whole run ends as a quiet run would.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

constexpr char16_t kRoot[] = u"D:\\mystream\\Steam平台";
constexpr char16_t kLibrary[] =
    u"D:\\mystream\\Steam平台\\config\\libraryfolders.vdf";
constexpr char16_t kCopy[] =
    u"D:\\mystream\\Steam平台\\steamapps\\libraryfolders.vdf";
constexpr char16_t kFixedPath[] = u"C:\\Fendragate\\8007";
constexpr char kOldLibrary[] = "old library";
constexpr char kOldCopy[] = "old copy";
constexpr char kOldLog[] = "\xFF\xFE" "o\0l\0d\0";

// The manifests the café's mapped games hold, by the name of their copy.
struct Manifest {
  std::u16string name;
  std::u16string source;
};

// A café with a listed game, two mapped ones, a folder that is no game,
// a real folder and an earlier run's leftovers in the Steam root, old
// library files and an old log, and no fixed path yet; the settings
// there, or still to be made.
std::vector<Manifest> LayOutCafe(bool with_settings = true) {
  fake::ResetCafeWithDrives(u"DE");
  std::u16string root = fake::AddSteamRoot(u"D:");
  fake::AddFile(kLibrary, kOldLibrary);
  fake::AddFile(kCopy, kOldCopy);
  fake::AddFile(fake::kLogPath, std::string(kOldLog, sizeof(kOldLog) - 1));
  if (with_settings)
    fake::WriteSettings(u"[Steam启动器配置 by Ostrevan]\n游戏ID=1418630");
  fake::AddFile(root + u"\\steamapps\\common\\Installed\\bin\\game.exe",
                "game");
  fake::AddFile(root + u"\\steamapps\\appmanifest_99.acf", "earlier copy");
  fake::AddGame(u"E:", u"Listed", u"appmanifest_1418630.acf", u"L");
  std::vector<Manifest> manifests;
  for (std::u16string id : {u"570", u"730"}) {
    std::u16string game = fake::AddGame(u"E:", u"Game" + id,
                                        u"appmanifest_" + id + u".acf",
                                        u"Dir" + id);
    manifests.push_back({u"appmanifest_" + id + u".acf",
                         game + u"\\steamapps\\appmanifest_" + id + u".acf"});
  }
  fake::AddDirectory(u"E:\\mystream\\Tools");
  return manifests;
}

// What a whole run leaves: its result, the tree, the two library files
// and the log.
struct Outcome {
  int exit_code = -1;
  std::vector<std::string> tree;
  std::optional<std::string> library;
  std::optional<std::string> copy;
  std::optional<std::string> log;
  uint64_t operations = 0;
};

Outcome WholeRun() {
  Outcome outcome;
  uint64_t before = fake::TotalOperations();
  fake::SetRandomValues({});
  outcome.exit_code = RunQuorvel();
  outcome.operations = fake::TotalOperations() - before;
  outcome.tree = fake::DumpTree();
  outcome.library = fake::ReadFile(kLibrary);
  outcome.copy = fake::ReadFile(kCopy);
  outcome.log = fake::ReadFile(fake::kLogPath);
  return outcome;
}

// The entries of the tree named as the run names what it has not yet
// made whole.
std::vector<std::string> TemporaryEntries(const std::vector<std::string>& tree) {
  std::vector<std::string> found;
  for (const std::string& line : tree) {
    if (line.find("\\~Quorvel-") != std::string::npos)
      found.push_back(line);
  }
  return found;
}

// The lines of E:, where the games are: no run changes them.
std::vector<std::string> GameDrive(const std::vector<std::string>& tree) {
  std::vector<std::string> lines;
  for (const std::string& line : tree) {
    if (line.starts_with("E:"))
      lines.push_back(line);
  }
  return lines;
}

// Every manifest copy under its final name is the whole source.
void ExpectWholeCopies(const std::vector<Manifest>& manifests,
                       const std::string& where) {
  for (const Manifest& manifest : manifests) {
    std::optional<std::string> copy = fake::ReadFile(
        std::u16string(kRoot) + u"\\steamapps\\" + manifest.name);
    if (copy) {
      EXPECT_EQ(copy, fake::ReadFile(manifest.source))
          << where << fake::Utf8(manifest.name);
    }
  }
}

// The log is the old one, or a file the run opened: empty, or its
// byte-order mark and whole lines the whole run writes too, in order.
void ExpectLogOfFinishedPhases(const std::optional<std::string>& log,
                               const std::string& whole,
                               bool rebuild_done, const std::string& where) {
  ASSERT_TRUE(log) << where;
  if (*log == std::string(kOldLog, sizeof(kOldLog) - 1) || log->empty()) {
    EXPECT_FALSE(rebuild_done) << where;
    return;
  }
  EXPECT_TRUE(whole.starts_with(*log)) << where;
  EXPECT_TRUE(log->size() == 2 || log->ends_with(std::string("\r\0\n\0", 4)))
      << where;
  // Once a library file or the fixed path is new, the scan has ended, and
  // every line of its games is on the disk.
  if (rebuild_done) {
    EXPECT_EQ(*log, whole) << where;
  }
}

// Cuts a run of the café after each of its operations in turn.
void CutAfterEveryOperation(bool with_settings) {
  std::vector<Manifest> manifests = LayOutCafe(with_settings);
  Outcome quiet = WholeRun();
  ASSERT_EQ(quiet.exit_code, kExitSuccess);
  ASSERT_TRUE(quiet.library && quiet.library->ends_with("}\r\n"));
  ASSERT_NE(quiet.library->find("E:\\\\mystream\\\\Listed"), std::string::npos);
  ASSERT_EQ(quiet.copy, quiet.library);
  // One line for each game and for the folder that is none.
  ASSERT_EQ(fake::LogLines().size(), 4u);
  ASSERT_TRUE(TemporaryEntries(quiet.tree).empty());
  ASSERT_EQ(fake::LinkTarget(kFixedPath), kRoot);
  std::optional<std::string> settings = fake::ReadFile(fake::kSettingsPath);

  for (uint64_t k = 0; k < quiet.operations; ++k) {
    std::string where = "cut after " + std::to_string(k) + ": ";
    LayOutCafe(with_settings);
    std::vector<std::string> games = GameDrive(fake::DumpTree());
    fake::CutShortAfter(k);
    fake::SetRandomValues({});
    RunQuorvel();
    ASSERT_TRUE(fake::WasCutShort()) << where;
    fake::EndCutShortRun();

    std::optional<std::string> library = fake::ReadFile(kLibrary);
    std::optional<std::string> copy = fake::ReadFile(kCopy);
    EXPECT_TRUE(library == kOldLibrary || library == quiet.library) << where;
    EXPECT_TRUE(copy == kOldCopy || copy == quiet.copy) << where;
    std::optional<std::string> made = fake::ReadFile(fake::kSettingsPath);
    EXPECT_TRUE(!made || made == settings) << where;
    ExpectWholeCopies(manifests, where);
    std::optional<fake::NodeKind> fixed = fake::KindOf(kFixedPath);
    EXPECT_TRUE(!fixed || (fixed == fake::NodeKind::kDirectoryLink &&
                           fake::LinkTarget(kFixedPath) == kRoot))
        << where;
    bool rebuild_done = library != kOldLibrary || copy != kOldCopy || fixed;
    ExpectLogOfFinishedPhases(fake::ReadFile(fake::kLogPath), *quiet.log,
                              rebuild_done, where);
    EXPECT_EQ(GameDrive(fake::DumpTree()), games) << where;
    EXPECT_FALSE(fake::AnyEntryHeld()) << where;

    Outcome next = WholeRun();
    EXPECT_EQ(next.exit_code, quiet.exit_code) << where;
    EXPECT_EQ(next.tree, quiet.tree) << where;
    EXPECT_EQ(next.library, quiet.library) << where;
    EXPECT_EQ(next.log, quiet.log) << where;
    EXPECT_EQ(TemporaryEntries(next.tree), std::vector<std::string>()) << where;
    if (testing::Test::HasFailure())
      break;
  }
}

TEST(CutShortTest, EveryCutLeavesWholeFilesAndTheNextRunEndsAsAQuietOne) {
  CutAfterEveryOperation(true);
}

// The settings are made once, whole: one cut short would be kept for good.
TEST(CutShortTest, EveryCutOfAFirstRunLeavesTheSettingsWholeOrToBeMade) {
  CutAfterEveryOperation(false);
}

// A Steam root's drive that fills at any byte: each library file is the
// old one, named in the log, or the whole new one; a manifest copy is
// whole or absent; nothing is left under a temporary name; and the run
// fails unless everything fitted.
TEST(CutShortTest, FullDiskAtEveryWriteKeepsTheOldFilesAndFails) {
  const std::u16string kept = u"TT:TT:TT\t库配置文件未能重写,原文件保留不变: ";
  std::vector<Manifest> manifests = LayOutCafe();
  Outcome quiet = WholeRun();
  ASSERT_EQ(quiet.exit_code, kExitSuccess);
  bool everything_fitted = false;
  for (uint64_t room = 0; !everything_fitted && room < 100000; ++room) {
    std::string where = "room for " + std::to_string(room) + " bytes: ";
    LayOutCafe();
    fake::FillDriveAfter(u'D', room);
    fake::SetRandomValues({});
    int exit_code = RunQuorvel();
    std::optional<std::string> library = fake::ReadFile(kLibrary);
    std::optional<std::string> copy = fake::ReadFile(kCopy);
    std::vector<std::u16string> lines = fake::LogLines();
    auto named = [&](const char16_t* path) {
      return std::count(lines.begin(), lines.end(),
                        kept + path + u"\r\n") == 1;
    };
    EXPECT_TRUE(library == kOldLibrary || library == quiet.library) << where;
    EXPECT_TRUE(copy == kOldCopy || copy == quiet.copy) << where;
    EXPECT_EQ(named(kLibrary), library == kOldLibrary) << where;
    EXPECT_EQ(named(kCopy), copy == kOldCopy) << where;
    ExpectWholeCopies(manifests, where);
    std::vector<std::string> tree = fake::DumpTree();
    EXPECT_EQ(TemporaryEntries(tree), std::vector<std::string>()) << where;
    everything_fitted = library == quiet.library && copy == quiet.copy;
    EXPECT_EQ(exit_code, everything_fitted ? kExitSuccess : kExitFailure)
        << where;
    // The client is started all the same, from the library that is whole.
    EXPECT_EQ(fake::StartedProcesses().size(), 2u) << where;
    if (testing::Test::HasFailure())
      break;
  }
  EXPECT_TRUE(everything_fitted);
}

}  // namespace
