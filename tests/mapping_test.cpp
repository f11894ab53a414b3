#include "library/mapping.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/run_log.h"
#include "platform/platform.h"

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

using fake::LogLines;

constexpr char16_t kRoot[] = u"D:\\mystream\\Steam平台";

class MappingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake::ResetCafeWithSteamRoot(&ctx_));
    OpenRunLog(&ctx_);
  }
  void Map(std::u16string_view game, std::u16string_view manifest) {
    MapGame(&ctx_, game, manifest);
    EXPECT_EQ(ctx_.steam_root.view(), kRoot);
  }
  std::vector<std::u16string> Lines() {
    CloseRunLog(&ctx_);
    return LogLines();
  }
  // Every entry but the log, which grows as the mapping goes.
  static std::vector<std::string> TreeBesideTheLog() {
    std::vector<std::string> tree = fake::DumpTree();
    std::erase_if(tree, [](const std::string& line) {
      return line.starts_with("C:\\Cafe\\Quorvel.log [");
    });
    return tree;
  }
  std::u16string InRoot(std::u16string_view rest) {
    return std::u16string(kRoot) + std::u16string(rest);
  }
  RunContext ctx_;
};

TEST_F(MappingTest, CopiesTheManifestAndLinksTheFirstGameDirectory) {
  std::u16string game = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Foo");
  // The file is listed before Foo and must be passed over, and Zed is listed after it and must not
  // be linked: one game gets one link, to the first real folder.
  fake::AddFile(game + u"\\steamapps\\common\\aaa.txt", "a file lists first");
  fake::AddDirectory(game + u"\\steamapps\\common\\Zed");

  Map(game, u"appmanifest_570.acf");

  EXPECT_EQ(fake::ReadFile(InRoot(u"\\steamapps\\appmanifest_570.acf")),
            fake::ReadFile(game + u"\\steamapps\\appmanifest_570.acf"));
  EXPECT_EQ(fake::LinkTarget(InRoot(u"\\steamapps\\common\\Foo")),
            u"E:\\mystream\\GameB\\steamapps\\common\\Foo");
  EXPECT_FALSE(fake::KindOf(InRoot(u"\\steamapps\\common\\Zed")));
  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t游戏目录:E:\\mystream\\GameB\\steamapps\\common\\Foo=>"
      u"D:\\mystream\\Steam平台\\steamapps\\common\\Foo acf文件: "
      u"E:\\mystream\\GameB\\steamapps\\appmanifest_570.acf\r\n"};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(MappingTest, SecondGameWithTheSameDirectoryNameFailsItsLinkAndSaysSo) {
  std::u16string first = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Foo");
  std::u16string second = fake::AddGame(u"E:", u"GameC", u"appmanifest_730.acf", u"Foo");
  Map(first, u"appmanifest_570.acf");
  Map(second, u"appmanifest_730.acf");

  std::vector<std::u16string> lines = Lines();
  // One line for the first game, then two for the second: the failed link and the mapping line
  // that is written all the same.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            u"TT:TT:TT\t影射目录失败 D:\\mystream\\Steam平台\\steamapps\\common\\Foo=>"
            u"E:\\mystream\\GameC\\steamapps\\common\\Foo\r\n");
  EXPECT_TRUE(lines[2].starts_with(
      u"TT:TT:TT\t游戏目录:E:\\mystream\\GameC\\steamapps\\common\\Foo=>"));
  EXPECT_EQ(fake::LinkTarget(InRoot(u"\\steamapps\\common\\Foo")),
            u"E:\\mystream\\GameB\\steamapps\\common\\Foo");
  // The name clash stops only the link; the second game's manifest is still copied.
  EXPECT_TRUE(fake::ReadFile(InRoot(u"\\steamapps\\appmanifest_730.acf")));
}

// Two games mapped after a fault: each link that fails is logged before
// its mapping line. Without the right to make links none is tried after
// the first; a name that is taken refuses that one link only.
TEST_F(MappingTest, LinkFailuresAreLoggedBeforeTheMappingLine) {
  struct Case {
    const char* what;
    void (*fault)();
    bool second_linked;
    uint64_t tries;
  } cases[] = {
      {"no right to create links", [] { fake::DenyLinkCreation(true); }, false,
       1},
      {"a system that makes no links", [] { fake::LinksCreateNothing(true); },
       false, 1},
      {"the first name taken",
       [] {
         // With "old" inside it, Foo is a real folder that is not empty, so it can neither be
         // taken for a link nor be cleared away for one.
         fake::AddDirectory(
             u"D:\\mystream\\Steam平台\\steamapps\\common\\Foo\\old");
       },
       true, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    std::u16string first = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Foo");
    std::u16string second = fake::AddGame(u"E:", u"GameC", u"appmanifest_730.acf", u"Bar");
    c.fault();
    Map(first, u"appmanifest_570.acf");
    Map(second, u"appmanifest_730.acf");
    std::vector<std::u16string> lines = Lines();
    // A game whose link fails logs two lines and one that is linked logs a single line: 2 + 2 = 4
    // when both fail, 2 + 1 = 3 when only the first does.
    ASSERT_EQ(lines.size(), c.second_linked ? 3u : 4u) << c.what;
    EXPECT_TRUE(lines[0].starts_with(u"TT:TT:TT\t影射目录失败 ")) << c.what;
    EXPECT_TRUE(lines[1].starts_with(u"TT:TT:TT\t游戏目录:")) << c.what;
    EXPECT_EQ(lines.back().starts_with(u"TT:TT:TT\t游戏目录:E:\\mystream\\GameC"),
              true) << c.what;
    EXPECT_TRUE(fake::ReadFile(InRoot(u"\\steamapps\\appmanifest_570.acf"))) << c.what;
    EXPECT_EQ(fake::KindOf(InRoot(u"\\steamapps\\common\\Bar")) ==
                  fake::NodeKind::kDirectoryLink,
              c.second_linked)
        << c.what;
    // Tells a link that was tried and refused from one that was not tried at all; the log looks
    // the same for both.
    EXPECT_EQ(fake::OperationCounts().at("MakeLinkIn"), c.tries) << c.what;
  }
}

TEST_F(MappingTest, ExistingManifestCopyIsNotOverwritten) {
  std::u16string game = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Foo");
  fake::AddFile(InRoot(u"\\steamapps\\appmanifest_570.acf"), "leftover");
  Map(game, u"appmanifest_570.acf");
  // The copy keeps its old content even though it differs from the game's manifest.
  EXPECT_EQ(fake::ReadFile(InRoot(u"\\steamapps\\appmanifest_570.acf")), "leftover");
}

// What the reset found linked is not the Steam root's own: no copy goes
// into it and no link is made in it, and the mapping says the link failed.
TEST_F(MappingTest, NothingIsWrittenIntoFoldersThatAreNotOwn) {
  struct Case {
    const char* what;
    bool steamapps_own, common_own;
  } cases[] = {
      {"common is a link", true, false},
      {"steamapps is a link", false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    std::u16string game = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Foo");
    // An empty holder is how the context says that a folder is not the Steam root's own. When
    // steamapps is not, common below it cannot be either, so the second case releases both.
    if (!c.common_own)
      ctx_.common.Release();
    if (!c.steamapps_own)
      ctx_.steamapps.Release();
    // Taken after the game is laid out and just before the mapping, so any difference is the
    // mapping's doing.
    std::vector<std::string> before = TreeBesideTheLog();
    Map(game, u"appmanifest_570.acf");
    std::vector<std::u16string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << c.what;
    EXPECT_TRUE(lines[0].starts_with(u"TT:TT:TT\t影射目录失败 ")) << c.what;
    // The copy depends on steamapps alone: it is made when only common is a link, and not when
    // steamapps itself is one.
    EXPECT_EQ(fake::KindOf(InRoot(u"\\steamapps\\appmanifest_570.acf")).has_value(),
              c.steamapps_own)
        << c.what;
    // No link anywhere: nothing is new but the copy.
    std::vector<std::string> after = TreeBesideTheLog();
    std::string copy = fake::Utf8(InRoot(u"\\steamapps\\appmanifest_570.acf"));
    // Drops the copy where there is one; in the steamapps case nothing matches and the trees must
    // be equal as they are.
    std::erase_if(after, [&](const std::string& line) {
      return line.starts_with(copy + " [");
    });
    EXPECT_EQ(after, before) << c.what;
  }
}

// Whatever stands where the copy goes stays as it is, and nothing is
// created through it: a link there, even one whose target is missing,
// counts as a manifest that exists.
TEST_F(MappingTest, ManifestCopyNeverGoesThroughWhatStandsAtItsPlace) {
  struct Case {
    const char* what;
    void (*lay_out)(const std::u16string& destination);
  } cases[] = {
      {"a link whose target is missing", [](const std::u16string& d) {
         fake::AddFileLink(d, u"E:\\theirs.acf");
       }},
      {"a link to someone's file", [](const std::u16string& d) {
         fake::AddFile(u"E:\\theirs.acf", "theirs");
         fake::AddFileLink(d, u"E:\\theirs.acf");
       }},
      {"a directory link", [](const std::u16string& d) {
         fake::AddDirectory(u"E:\\theirs.acf");
         fake::AddDirectoryLink(d, u"E:\\theirs.acf");
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    std::u16string game =
        fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Foo");
    std::u16string destination = InRoot(u"\\steamapps\\appmanifest_570.acf");
    c.lay_out(destination);
    // The whole tree is compared, so a file created at the far end of the link, such as a new
    // E:\theirs.acf, would show up as well.
    std::vector<std::string> before = fake::DumpTree();
    Map(game, u"appmanifest_570.acf");
    std::vector<std::string> after = fake::DumpTree();
    // The game's folder is still linked in these cases, so that one new entry is expected and left
    // out of the comparison.
    std::erase_if(after, [](const std::string& line) {
      return line.find("common\\Foo [link") != std::string::npos;
    });
    EXPECT_EQ(after, before) << c.what;
  }
}

// A manifest is read only as itself, from where its folder holds it: one
// that is a link or other reparse point, no plain file, a file with
// another name, one reached through a link below the game folder, or one
// larger than a manifest is gives no copy, no link and no line here (the
// scan then says the folder is no Steam game).
TEST_F(MappingTest, ManifestThatIsNotPlainlyTheGamesOwnIsNotCopied) {
  constexpr char16_t kManifest[] = u"appmanifest_570.acf";
  struct Case {
    const char* what;
    void (*lay_out)(const std::u16string& steamapps);
    bool mapped;
  } cases[] = {
      {"a file link to someone's file", [](const std::u16string& s) {
         fake::AddFile(u"C:\\Secret\\appmanifest_570.acf", "secret");
         fake::AddFileLink(s + u"\\appmanifest_570.acf",
                           u"C:\\Secret\\appmanifest_570.acf");
       }, false},
      {"a link opened as its target, as Wine opens one",
       [](const std::u16string& s) {
         fake::AddFile(u"C:\\Secret\\appmanifest_570.acf", "secret");
         fake::AddFileLink(s + u"\\appmanifest_570.acf",
                           u"C:\\Secret\\appmanifest_570.acf");
         fake::LinksOpenAsTargets(true);
       }, false},
      {"a folder", [](const std::u16string& s) {
         fake::AddDirectory(s + u"\\appmanifest_570.acf");
       }, false},
      {"a file with another name", [](const std::u16string& s) {
         fake::AddFile(s + u"\\appmanifest_570.acf", "m");
         fake::GiveOtherName(s + u"\\appmanifest_570.acf");
       }, false},
      {"one byte larger than a manifest is", [](const std::u16string& s) {
         fake::AddFile(s + u"\\appmanifest_570.acf",
                       std::string(1024 * 1024 + 1, 'm'));
       }, false},
      {"as large as a manifest may be", [](const std::u16string& s) {
         fake::AddFile(s + u"\\appmanifest_570.acf",
                       std::string(1024 * 1024, 'm'));
       }, true},
  };
  for (const Case& c : cases) {
    SetUp();
    std::u16string game = fake::AddGame(u"E:", u"GameB", u"", u"Foo");
    c.lay_out(game + u"\\steamapps");
    std::optional<std::string> source =
        fake::ReadFile(game + u"\\steamapps\\" + kManifest);
    EXPECT_EQ(MapGame(&ctx_, game, kManifest), c.mapped) << c.what;
    fake::LinksOpenAsTargets(false);
    EXPECT_EQ(fake::ReadFile(InRoot(u"\\steamapps\\appmanifest_570.acf")),
              c.mapped ? source : std::nullopt)
        << c.what;
    EXPECT_EQ(fake::KindOf(InRoot(u"\\steamapps\\common\\Foo")).has_value(),
              c.mapped)
        << c.what;
    EXPECT_EQ(Lines().size(), c.mapped ? 1u : 0u) << c.what;
  }
}

// Links above the game folder are the operator's, as the store folder or
// the game folder may be; below it, a steamapps that leads elsewhere is
// not the game's own.
TEST_F(MappingTest, ManifestIsReadThroughLinksOnlyAboveItsSteamapps) {
  fake::AddDrive(u'F');
  fake::AddFile(u"F:\\games\\Real\\steamapps\\appmanifest_570.acf", "real");
  fake::AddFile(u"F:\\games\\Real\\steamapps\\common\\Foo\\x", "x");
  fake::AddDirectoryLink(u"E:\\mystream\\Linked", u"F:\\games\\Real");
  EXPECT_TRUE(MapGame(&ctx_, u"E:\\mystream\\Linked", u"appmanifest_570.acf"));
  EXPECT_EQ(fake::ReadFile(InRoot(u"\\steamapps\\appmanifest_570.acf")), "real");

  SetUp();
  fake::AddDrive(u'F');
  fake::AddFile(u"F:\\secret\\appmanifest_570.acf", "secret");
  fake::AddFile(u"F:\\secret\\common\\Foo\\x", "x");
  fake::AddDirectory(u"E:\\mystream\\Other");
  fake::AddDirectoryLink(u"E:\\mystream\\Other\\steamapps", u"F:\\secret");
  EXPECT_FALSE(MapGame(&ctx_, u"E:\\mystream\\Other", u"appmanifest_570.acf"));
  EXPECT_FALSE(fake::KindOf(InRoot(u"\\steamapps\\appmanifest_570.acf")));
  EXPECT_FALSE(fake::KindOf(InRoot(u"\\steamapps\\common\\Foo")));
}

// A copy that cannot be made whole leaves nothing, under its name or a
// temporary one; the mapping goes on.
TEST_F(MappingTest, CopyThatFailsLeavesNothingAndTheMappingGoesOn) {
  struct Case {
    const char* what;
    uint64_t room;
    bool fail_flushes;
  } cases[] = {
      {"no room at all", 0, false},
      {"room for part of it", 5, false},
      {"a flush that fails", UINT64_MAX, true},
  };
  for (const Case& c : cases) {
    SetUp();
    std::u16string game = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Foo");
    if (c.room != UINT64_MAX)
      fake::FillDriveAfter(u'D', c.room);
    fake::FailFlushes(c.fail_flushes);
    EXPECT_TRUE(MapGame(&ctx_, game, u"appmanifest_570.acf")) << c.what;
    fake::FailFlushes(false);
    EXPECT_EQ(fake::ListNames(InRoot(u"\\steamapps")),
              std::vector<std::u16string>{u"common"})
        << c.what;
    std::vector<std::u16string> lines = Lines();
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_TRUE(lines.back().starts_with(u"TT:TT:TT\t游戏目录:")) << c.what;
  }
}

TEST_F(MappingTest, NothingToLinkMeansNoCopyNoLinkNoLine) {
  struct Case {
    const char* what;
    void (*lay_out)(const std::u16string& game);
  } cases[] = {
      {"empty common", [](const std::u16string& game) {
         fake::AddDirectory(game + u"\\steamapps\\common");
       }},
      {"only files in common", [](const std::u16string& game) {
         fake::AddFile(game + u"\\steamapps\\common\\readme.txt", "");
       }},
      {"no common", [](const std::u16string&) {}},
  };
  for (const Case& c : cases) {
    SetUp();
    // No game folder is named here, so that each case decides what common holds, if it exists at
    // all.
    std::u16string game = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"");
    c.lay_out(game);
    Map(game, u"appmanifest_570.acf");
    // A game with no folder to link is skipped without a word: even the failed-link line is
    // missing, because no link was tried.
    EXPECT_TRUE(Lines().empty()) << c.what;
    EXPECT_FALSE(fake::KindOf(InRoot(u"\\steamapps\\appmanifest_570.acf"))) << c.what;
  }
}

TEST_F(MappingTest, PathsTooLongAreSkippedWithoutWritingPastABuffer) {
  // The link target fits; the link path in the Steam root does not.
  // The Steam root's common folder with its backslash is 37 units, the
  // game folder's 31.
  std::u16string game_directory(259 - 37 + 1, u'd');
  std::u16string game = fake::AddGame(u"E:", u"G", u"a_1.acf", u"");
  ASSERT_TRUE(fake::AddDirectory(game + u"\\steamapps\\common\\" + game_directory));
  Map(game, u"a_1.acf");
  EXPECT_TRUE(Lines().empty());
  // The path that does not fit drops the whole mapping, so no manifest is left behind for a game
  // that has no folder in the Steam root.
  EXPECT_FALSE(fake::KindOf(InRoot(u"\\steamapps\\a_1.acf")));
}

}  // namespace
