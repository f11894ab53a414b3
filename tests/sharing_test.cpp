// A run on a machine it shares: another process that renames, removes or
// replaces folders between any two of the run's operations, and a second
// run at the same time. Whatever happens, nothing outside the Steam
// root's own folders, the two files next to the executable and the fixed
// path is deleted, created or changed.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/run.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/interleave.h"
#include "tests/fake/test_text.h"

namespace {

constexpr char16_t kRoot[] = u"D:\\mystream\\Steam平台";
constexpr char16_t kOutside[] = u"F:\\outside";

std::u16string InRoot(std::u16string_view rest) {
  return std::u16string(kRoot) + std::u16string(rest);
}

// A café whose Steam root holds a game installed for real, last run's
// link and manifests, and an old library file; the same names stand in a
// folder outside, to be found there by a run that is led astray.
void LayOutCafe() {
  fake::ResetCafeWithDrives(u"DEF");
  fake::AddSteamRoot(u"D:");
  fake::AddFile(InRoot(u"\\steamapps\\common\\Game\\a.txt"), "installed");
  fake::AddDirectory(InRoot(u"\\steamapps\\common\\Game\\Important"));
  fake::AddFile(InRoot(u"\\steamapps\\common\\Old\\deep\\x.dat"), "old",
                0x1);
  fake::AddDirectoryLink(InRoot(u"\\steamapps\\common\\Bravo"),
                         u"E:\\mystream\\GameB\\steamapps\\common\\Bravo");
  fake::AddFile(InRoot(u"\\steamapps\\appmanifest_570.acf"), "copy");
  fake::AddFile(InRoot(u"\\steamapps\\sub\\x.acf"), "copy");
  fake::AddFile(InRoot(u"\\config\\libraryfolders.vdf"), "old list");
  fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
  fake::AddGame(u"E:", u"GameA", u"appmanifest_1418630.acf", u"Alpha");
  std::u16string outside(kOutside);
  fake::AddFile(outside + u"\\a.txt", "theirs");
  fake::AddFile(outside + u"\\Important\\keep.txt", "theirs");
  fake::AddFile(outside + u"\\deep\\x.dat", "theirs");
  fake::AddFile(outside + u"\\libraryfolders.vdf", "theirs");
  fake::AddFile(outside + u"\\common\\Game\\a.txt", "theirs");
}

// The places a run may change: the Steam root's steamapps and config
// (where the café or an operator's link puts the Steam root), the fixed
// path (where an operator's link puts its folder) and the two files next
// to the executable, the settings also while it is made under a temporary
// name. Whatever a
// mover renamed away is the run's own moved, or is found moved.
bool MayChange(const std::string& line) {
  for (const char* root :
       {"D:\\mystream\\Steam平台\\", "D:\\store\\Steam平台\\"}) {
    for (const char* own : {"steamapps", "config"}) {
      std::string place = std::string(root) + own;
      if (line.starts_with(place + " [") || line.starts_with(place + "\\"))
        return true;
    }
  }
  return line.find(".moved") != std::string::npos ||
         line.starts_with("C:\\Fendragate") ||
         line.starts_with("D:\\fixed\\8007 [") ||
         // What the fixed path's link is made as, before it is moved.
         line.starts_with("D:\\fixed\\~Quorvel-") ||
         line.starts_with("C:\\Cafe\\Quorvel.log") ||
         line.starts_with("C:\\Cafe\\steam_config.ini") ||
         line.starts_with("C:\\Cafe\\~Quorvel-");
}

// Every entry outside the places a run may change, with its content.
std::vector<std::string> Outside() {
  std::vector<std::string> lines;
  for (const std::string& line : fake::DumpTree()) {
    if (MayChange(line))
      continue;
    lines.push_back(line);
    std::u16string path;
    fake::DecodeUtf8(line.substr(0, line.find(" [")), &path);
    if (std::optional<std::string> bytes = fake::ReadFile(path);
        bytes && fake::KindOf(path) == fake::NodeKind::kFile)
      lines.back() += " " + *bytes;
  }
  return lines;
}

// What lies outside, taken before a run and again right after the one
// move someone makes during it: the run leaves it as it was, the mover's
// own change aside. What a run changes before any move is what a quiet
// run changes, which the schedule without a move checks.
class OutsideWatch {
 public:
  OutsideWatch() : expected_(Outside()) {}

  void Move(const std::function<bool()>& act) {
    if (act()) {
      expected_ = Outside();
      moved_ = true;
    }
  }

  bool moved() const { return moved_; }
  const std::vector<std::string>& expected() const { return expected_; }

 private:
  std::vector<std::string> expected_;
  bool moved_ = false;
};

// How many points a run left alone has between its operations, for the
// others to act at each of them; no count is asserted.
uint64_t OperationsOfAQuietRun() {
  LayOutCafe();
  RunQuorvel();
  return fake::TotalOperations();
}

struct Move {
  const char* what;
  bool (*act)(const std::u16string& path);
};

bool RenameAway(const std::u16string& path) {
  return fake::MoveEntry(path, path + u".moved");
}

bool ReplaceWithLink(const std::u16string& path) {
  return fake::MoveEntry(path, path + u".moved") &&
         fake::AddDirectoryLink(path, kOutside);
}

bool Remove(const std::u16string& path) { return fake::RemoveEntry(path); }

// What holds cannot keep from happening: anyone who may change a folder's
// attributes may make an empty folder a junction where it stands.
bool TurnIntoLinkWhereItStands(const std::u16string& path) {
  return fake::TurnIntoLink(path, kOutside);
}

const Move kMoves[] = {
    {"renamed away", RenameAway},
    {"replaced with a link outside", ReplaceWithLink},
    {"removed", Remove},
    {"turned into a link where it stands", TurnIntoLinkWhereItStands},
};

// The folders the run finds, holds or walks, each with a name for the
// test that moves it.
struct MovedFolder {
  const char* name;
  const char16_t* path;
};

const MovedFolder kMoved[] = {
    {"Store", u"D:\\mystream"},
    {"SteamRoot", kRoot},
    {"Steamapps", u"D:\\mystream\\Steam平台\\steamapps"},
    {"Common", u"D:\\mystream\\Steam平台\\steamapps\\common"},
    {"Config", u"D:\\mystream\\Steam平台\\config"},
    {"Game", u"D:\\mystream\\Steam平台\\steamapps\\common\\Game"},
    {"GameImportant",
     u"D:\\mystream\\Steam平台\\steamapps\\common\\Game\\Important"},
    {"Old", u"D:\\mystream\\Steam平台\\steamapps\\common\\Old"},
    {"OldDeep", u"D:\\mystream\\Steam平台\\steamapps\\common\\Old\\deep"},
    {"Sub", u"D:\\mystream\\Steam平台\\steamapps\\sub"},
    {"FixedPathFolder", u"C:\\Fendragate"},
};

// Test names show the folder by its name alone.
void PrintTo(const MovedFolder& folder, std::ostream* out) {
  *out << folder.name;
}

// One folder moved, with links shown as they are (Windows) or opened as
// their targets (Wine): each pair is a test of its own, so that the
// pairs run side by side.
class FolderMovedTest
    : public testing::TestWithParam<std::tuple<MovedFolder, bool>> {};

// After the k-th operation of a run, for every k, someone moves the
// folder in each of the ways. The machine's handles either show a link
// as it is (Windows) or open its target (Wine): both ways the run stays
// inside.
TEST_P(FolderMovedTest, BetweenAnyTwoOperationsLeadsNowhereOutside) {
  const auto& [folder, as_targets] = GetParam();
  const char16_t* moved = folder.path;
  const uint64_t operations = OperationsOfAQuietRun();
  for (const Move& move : kMoves) {
    for (uint64_t k = 0; k <= operations; ++k) {
      LayOutCafe();
      fake::LinksOpenAsTargets(as_targets);
      OutsideWatch outside;
      uint64_t seen = 0;
      fake::SetBetweenOperations([&] {
        if (seen++ == k)
          outside.Move([&] { return move.act(moved); });
      });
      int code = RunQuorvel();
      fake::SetBetweenOperations(nullptr);
      std::string where = fake::Utf8(moved) + " " + move.what +
                          " after operation " + std::to_string(k) +
                          (as_targets ? ", links opened as targets" : "");
      ASSERT_EQ(Outside(), outside.expected()) << where;
      ASSERT_TRUE(code == 0 || code == 1 || code == 2) << where;
      ASSERT_FALSE(fake::AnyEntryHeld()) << where;
      ASSERT_FALSE(fake::AnyFileOpen()) << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SharingTest, FolderMovedTest,
    testing::Combine(testing::ValuesIn(kMoved), testing::Bool()),
    [](const testing::TestParamInfo<FolderMovedTest::ParamType>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_LinksAsTargets" : "_LinksAsLinks");
    });

// An operator's link, as the run finds it, where the Steam root, its
// store folder or the fixed path's folder stands; and a copy of the Steam root's own folders that the
// link is pointed at during a run: a game folder and files of the names
// the run deletes and writes, and room for the links and manifests it
// makes.
struct OperatorLink {
  const char* what;
  const char16_t* link;
  const char16_t* real;
  const char16_t* outside;
  const char16_t* outside_root;
};

const OperatorLink kOperatorLinks[] = {
    {"the Steam root", kRoot, u"D:\\store\\Steam平台", u"F:\\other",
     u"F:\\other"},
    {"the store folder", u"D:\\mystream", u"D:\\store", u"F:\\otherstore",
     u"F:\\otherstore\\Steam平台"},
    {"the fixed path's folder", u"C:\\Fendragate", u"D:\\fixed",
     u"F:\\otherfixed", u"F:\\otherfixed"},
};

void LayOutLinkedCafe(const OperatorLink& linked) {
  LayOutCafe();
  std::u16string_view real(linked.real);
  std::u16string_view real_parent = real.substr(0, real.rfind(u'\\'));
  if (real_parent.size() > 2)
    fake::AddDirectory(real_parent);
  if (!fake::KindOf(linked.link))
    fake::AddDirectory(linked.link);
  ASSERT_TRUE(fake::MoveEntry(linked.link, linked.real)) << linked.what;
  ASSERT_TRUE(fake::AddDirectoryLink(linked.link, linked.real)) << linked.what;
  std::u16string root(linked.outside_root);
  for (const char16_t* name :
       {u"\\steamapps\\common\\Game\\a.txt",
        u"\\steamapps\\common\\Old\\deep\\x.dat",
        u"\\steamapps\\libraryfolders.vdf",
        u"\\config\\libraryfolders.vdf"})
    fake::AddFile(root + name, "theirs");
}

// The operator's link is pointed elsewhere after any operation of a run
// that holds it: the run goes on in what it found and held, and nothing
// where the link now leads is deleted, created or changed.
TEST(SharingTest, OperatorLinkPointedElsewhereLeadsNowhereOutside) {
  // Handles as on Windows, handles that open a link's target (Wine), and
  // a file system that names no handle's object: in the last two a look
  // at a path by its final name cannot tell where it went.
  struct Mode {
    const char* what;
    bool links_as_targets;
    bool no_final_paths;
  } modes[] = {{"", false, false},
               {", links opened as targets", true, false},
               {", no final paths", false, true}};
  for (const Mode& mode : modes) {
    for (const OperatorLink& linked : kOperatorLinks) {
      auto lay_out = [&] {
        LayOutLinkedCafe(linked);
        fake::LinksOpenAsTargets(mode.links_as_targets);
        fake::FinalPathsUnavailable(mode.no_final_paths);
      };
      uint64_t pointed = 0;
      lay_out();
      RunQuorvel();
      const uint64_t operations = fake::TotalOperations();
      for (uint64_t k = 0; k <= operations; ++k) {
        lay_out();
        OutsideWatch outside;
        uint64_t seen = 0;
        // Until the run holds the folder the link leads to, that folder
        // is what the run finds; from then on, what it found is what it
        // works in.
        fake::SetBetweenOperations([&] {
          if (seen++ == k && fake::IsHeld(linked.real))
            outside.Move(
                [&] { return fake::TurnIntoLink(linked.link, linked.outside); });
        });
        int code = RunQuorvel();
        fake::SetBetweenOperations(nullptr);
        std::string where = std::string(linked.what) +
                            " pointed elsewhere after operation " +
                            std::to_string(k) + mode.what;
        ASSERT_EQ(Outside(), outside.expected()) << where;
        ASSERT_TRUE(code == 0 || code == 1 || code == 2) << where;
        ASSERT_FALSE(fake::AnyEntryHeld()) << where;
        pointed += outside.moved();
      }
      // The link was held, and pointed elsewhere, at some point.
      EXPECT_GT(pointed, 0u) << linked.what << mode.what;
    }
  }
}

// What the run holds cannot be moved while it works: the same moves made
// in the middle of the reset are all refused.
TEST(SharingTest, HeldFoldersCannotBeMovedWhileTheRunWorks) {
  LayOutCafe();
  std::vector<std::string> refused;
  fake::SetBetweenOperations([&] {
    if (!fake::IsHeld(InRoot(u"\\steamapps\\common")) || !refused.empty())
      return;
    for (const char16_t* path :
         {u"D:\\mystream", kRoot, u"D:\\mystream\\Steam平台\\steamapps",
          u"D:\\mystream\\Steam平台\\steamapps\\common"}) {
      if (!RenameAway(path) && !Remove(path))
        refused.push_back(fake::Utf8(path));
    }
  });
  EXPECT_EQ(RunQuorvel(), 0);
  fake::SetBetweenOperations(nullptr);
  EXPECT_EQ(refused.size(), 4u);
  EXPECT_EQ(fake::LinkTarget(InRoot(u"\\steamapps\\common\\Bravo")),
            u"E:\\mystream\\GameB\\steamapps\\common\\Bravo");
}

// What a run may do without holding the run lock: ask for it, and once
// it has given it up after its rebuild, give back the error mode and
// start the programs.
bool DoneWithoutTheLock(const std::string& operation) {
  for (const char* allowed :
       {"TakeRunLock", "RestoreStartupErrorMode", "CountCommandLineArguments",
        "GetSystemProgramFolder", "StartProcess", "WaitForProcess",
        "CloseProcess"}) {
    if (operation == allowed)
      return true;
  }
  return false;
}

// The first operation a run made without holding the lock that only the
// lock may cover, or empty: the runs took turns.
std::string OutOfTurn(const std::vector<fake::MadeOperation>& made) {
  for (size_t i = 0; i < made.size(); ++i) {
    const fake::MadeOperation& one = made[i];
    if (one.lock_owner != one.process && !DoneWithoutTheLock(one.operation))
      return "operation " + std::to_string(i) + ", " + one.operation +
             " of run " + std::to_string(one.process) + ", while " +
             (one.lock_owner == 0 ? std::string("no run")
                                  : "run " + std::to_string(one.lock_owner)) +
             " held the lock";
  }
  return "";
}

// The logs of two runs one after the other, from the two folders.
std::vector<std::optional<std::string>> LogsOfTwoQuietRuns() {
  LayOutCafe();
  fake::AddFile(u"C:\\Other\\Quorvel.exe", "MZ");
  RunQuorvel();
  fake::ActAsProcess(2, u"C:\\Other\\Quorvel.exe");
  RunQuorvel();
  fake::ActAsProcess(1);
  return {fake::ReadFile(u"C:\\Cafe\\Quorvel.log"),
          fake::ReadFile(u"C:\\Other\\Quorvel.log")};
}

// Two runs at once, the second started after any operation of the first:
// it waits for the first to finish its rebuild, then does its own. From
// the moment one has the lock until it gives it up the other only waits
// for it, and each rebuilds as if it ran alone.
TEST(SharingTest, SecondRunWaitsForTheFirstAndLosesNothing) {
  const std::vector<std::optional<std::string>> quiet = LogsOfTwoQuietRuns();
  const uint64_t operations = OperationsOfAQuietRun();
  for (uint64_t k = 0; k <= operations; ++k) {
    LayOutCafe();
    fake::AddFile(u"C:\\Other\\Quorvel.exe", "MZ");
    std::vector<std::string> before = Outside();
    int first = -1, second = -1;
    uint64_t done = 0;
    std::vector<fake::MadeOperation> made = fake::RunInterleaved(
        {{u"C:\\Cafe\\Quorvel.exe", [&] { first = RunQuorvel(); }},
         {u"C:\\Other\\Quorvel.exe", [&] { second = RunQuorvel(); }}},
        [&](const std::vector<size_t>& ready) {
          // The first alone until its k-th operation, then turn by turn.
          if (ready.size() == 1)
            return ready[0];
          return done++ < k ? ready[0] : ready[done % 2];
        });
    ASSERT_EQ(OutOfTurn(made), "") << k;
    ASSERT_EQ(first, 0) << k;
    ASSERT_EQ(second, 0) << k;
    ASSERT_EQ(fake::ReadFile(u"C:\\Cafe\\Quorvel.log"), quiet[0]) << k;
    ASSERT_EQ(fake::ReadFile(u"C:\\Other\\Quorvel.log"), quiet[1]) << k;
    std::vector<std::string> after = Outside();
    std::erase_if(after, [](const std::string& line) {
      return line.starts_with("C:\\Other\\Quorvel.log") ||
             line.starts_with("C:\\Other\\steam_config.ini");
    });
    ASSERT_EQ(after, before) << k;
    ASSERT_EQ(fake::LinkTarget(InRoot(u"\\steamapps\\common\\Bravo")),
              u"E:\\mystream\\GameB\\steamapps\\common\\Bravo")
        << k;
    ASSERT_TRUE(fake::ReadFile(InRoot(u"\\steamapps\\appmanifest_570.acf")))
        << k;
    ASSERT_EQ(fake::StartedProcesses().size(), 4u) << k;
  }
}

// Runs that take no common lock (two machines sharing one Steam root
// over the network), interleaved at random operation by operation: the
// holds alone keep each inside, and no game file is lost.
TEST(SharingTest, RunsWithoutACommonLockStillStayInside) {
  for (uint32_t seed = 0; seed < 400; ++seed) {
    LayOutCafe();
    fake::AddFile(InRoot(u"\\steamapps\\common\\Dota 2\\game.dat"), "real");
    fake::AddGame(u"E:", u"Dota2", u"appmanifest_570.acf", u"Dota 2");
    fake::LinksOpenAsTargets(seed % 2 == 1);
    fake::RunLockLetsEveryoneIn(true);
    std::vector<std::string> before = Outside();
    std::mt19937 random(seed);
    fake::RunInterleaved(
        {{u"C:\\Cafe\\Quorvel.exe", [] { RunQuorvel(); }},
         {u"C:\\Cafe\\Quorvel.exe", [] { RunQuorvel(); }}},
        [&](const std::vector<size_t>& ready) {
          return ready[random() % ready.size()];
        });
    ASSERT_EQ(Outside(), before) << seed;
    ASSERT_FALSE(fake::AnyEntryHeld()) << seed;
  }
}

// A run that cannot have the lock, or cannot open it, touches nothing:
// not even its log.
TEST(SharingTest, RunWithoutTheLockTouchesNothing) {
  for (bool kept : {true, false}) {
    LayOutCafe();
    fake::KeepRunLockElsewhere(kept);
    fake::MakeRunLockUnavailable(!kept);
    std::vector<std::string> before = fake::DumpTree();
    EXPECT_EQ(RunQuorvel(), 1) << kept;
    EXPECT_EQ(fake::DumpTree(), before) << kept;
    EXPECT_TRUE(fake::StartedProcesses().empty()) << kept;
  }
  LayOutCafe();
  RunQuorvel();
  EXPECT_EQ(fake::LastRunLockWait(), 10u * 60 * 1000);
  EXPECT_EQ(fake::RunLockOwner(), 0);
}

// Some file systems cannot name where a handle's object is: the run
// there rebuilds as anywhere else, and a link still shows on its handle.
TEST(SharingTest, FileSystemThatNamesNothingStillGetsItsRebuild) {
  LayOutCafe();
  EXPECT_EQ(RunQuorvel(), 0);
  std::vector<std::string> named = fake::DumpTree();
  LayOutCafe();
  fake::FinalPathsUnavailable(true);
  EXPECT_EQ(RunQuorvel(), 0);
  EXPECT_EQ(fake::DumpTree(), named);

  LayOutCafe();
  fake::FinalPathsUnavailable(true);
  ASSERT_TRUE(ReplaceWithLink(InRoot(u"\\steamapps\\common")));
  std::vector<std::string> before = Outside();
  EXPECT_EQ(RunQuorvel(), 0);
  EXPECT_EQ(Outside(), before);
}

}  // namespace
