#include "library/reset.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/mapping.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

TEST(ResetTest, ClearsCommonAndManifestsAndKeepsTheRest) {
  fake::ResetCafeWithDrives(u"DE");
  std::u16string root = fake::AddSteamRoot(u"D:");
  std::u16string game = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
  fake::AddDirectoryLink(root + u"\\steamapps\\common\\Bravo",
                         game + u"\\steamapps\\common\\Bravo");
  fake::AddFile(root + u"\\steamapps\\common\\Installed\\game.exe", "real");
  fake::AddFile(root + u"\\steamapps\\appmanifest_570.acf", "copy");
  fake::AddFile(root + u"\\steamapps\\libraryfolders.vdf", "list");
  fake::AddFile(root + u"\\steamapps\\workshop\\appworkshop_570.acf", "w");

  RunContext ctx;
  ASSERT_TRUE(fake::TakeSteamRoot(&ctx, root));
  ResetSteamRoot(&ctx);

  EXPECT_TRUE(fake::ListNames(root + u"\\steamapps\\common").empty());
  std::vector<std::u16string> left = {u"common", u"libraryfolders.vdf", u"workshop"};
  EXPECT_EQ(fake::ListNames(root + u"\\steamapps"), left);
  EXPECT_TRUE(fake::ListNames(root + u"\\steamapps\\workshop").empty());
  EXPECT_EQ(fake::ReadFile(game + u"\\steamapps\\common\\Bravo\\game.exe"), "game Bravo");
  EXPECT_TRUE(fake::ReadFile(game + u"\\steamapps\\appmanifest_570.acf"));
  EXPECT_TRUE(fake::ReadFile(root + u"\\steam.exe"));
}

// A run cut short may leave files under the run's temporary names where
// it makes files whole; they go, and nothing else of a name like theirs.
TEST(ResetTest, RemovesTheRunsTemporaryFilesFromSteamappsAndConfig) {
  fake::ResetCafeWithDrives(u"DE");
  std::u16string root = fake::AddSteamRoot(u"D:");
  for (std::u16string folder : {root + u"\\steamapps", root + u"\\config"}) {
    fake::AddFile(folder + u"\\~Quorvel-1.tmp", "cut short");
    fake::AddFile(folder + u"\\~Quorvel-9999.tmp", "cut short",
                  platform::kAttributeReadOnly | platform::kAttributeHidden);
    fake::AddFile(folder + u"\\~Quorvel-1.tmp.bak", "theirs");
    fake::AddFile(folder + u"\\~quorvel-2.tmp", "theirs");
    fake::AddDirectory(folder + u"\\~Quorvel-3.tmp");
    fake::AddFile(u"E:\\theirs.txt", "theirs");
    fake::AddFileLink(folder + u"\\~Quorvel-4.tmp", u"E:\\theirs.txt");
  }
  fake::AddFile(root + u"\\config\\config.vdf", "client");
  fake::AddFile(root + u"\\steamapps\\common\\~Quorvel-5.tmp", "in common");
  RunContext ctx;
  ASSERT_TRUE(fake::TakeSteamRoot(&ctx, root));
  ResetSteamRoot(&ctx);
  std::vector<std::u16string> left = {u"common", u"~Quorvel-1.tmp.bak",
                                      u"~quorvel-2.tmp", u"~Quorvel-3.tmp",
                                      u"~Quorvel-4.tmp"};
  EXPECT_EQ(fake::ListNames(root + u"\\steamapps"), left);
  left = {u"config.vdf", u"~Quorvel-1.tmp.bak", u"~quorvel-2.tmp",
          u"~Quorvel-3.tmp", u"~Quorvel-4.tmp"};
  EXPECT_EQ(fake::ListNames(root + u"\\config"), left);
  EXPECT_EQ(fake::ReadFile(u"E:\\theirs.txt"), "theirs");
  EXPECT_TRUE(fake::ListNames(root + u"\\steamapps\\common").empty());
  EXPECT_TRUE(ctx.config.own());
}

TEST(ResetTest, SteamRootWithoutSteamappsIsLeftAsItIs) {
  fake::ResetCafeWithDrives(u"D");
  fake::AddFile(u"D:\\mystream\\Steam平台\\steam.exe", "MZ");
  RunContext ctx;
  ASSERT_TRUE(fake::TakeSteamRoot(&ctx, u"D:\\mystream\\Steam平台"));
  ResetSteamRoot(&ctx);
  std::vector<std::u16string> left = {u"steam.exe"};
  EXPECT_EQ(fake::ListNames(u"D:\\mystream\\Steam平台"), left);
}

// A steamapps or common that is a link leads into someone else's
// folder: the pass that would start there deletes nothing, the other
// goes on, and the run knows which folders are its own.
TEST(ResetTest, LinkedSteamappsOrCommonIsLeftWhole) {
  struct Case {
    const char* what;
    const char16_t* linked;  // under the Steam root
    const char16_t* target;
    bool steamapps_own, common_own, manifest_removed;
  } cases[] = {
      {"common linked to a drive", u"\\steamapps\\common", u"F:\\", true, false,
       true},
      {"steamapps linked to a game's", u"\\steamapps",
       u"E:\\mystream\\GameB\\steamapps", false, false, false},
  };
  for (const Case& c : cases) {
    fake::ResetCafeWithDrives(u"DEF");
    fake::AddFile(u"F:\\Documents\\letter.txt", "keep");
    fake::AddFile(u"F:\\old.acf", "keep");
    fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
    std::u16string root = u"D:\\mystream\\Steam平台";
    fake::AddDirectory(root + u"\\config");
    if (std::u16string_view(c.linked) == u"\\steamapps") {
      fake::AddDirectoryLink(root + c.linked, c.target);
    } else {
      fake::AddFile(root + u"\\steamapps\\appmanifest_1.acf", "copy");
      fake::AddDirectoryLink(root + c.linked, c.target);
    }
    std::vector<std::string> outside_before = fake::DumpTree();

    RunContext ctx;
    ASSERT_TRUE(fake::TakeSteamRoot(&ctx, root));
    ResetSteamRoot(&ctx);

    EXPECT_EQ(ctx.steamapps.own(), c.steamapps_own) << c.what;
    EXPECT_EQ(ctx.common.own(), c.common_own) << c.what;
    EXPECT_EQ(fake::ReadFile(u"F:\\Documents\\letter.txt"), "keep") << c.what;
    EXPECT_EQ(fake::ReadFile(u"F:\\old.acf"), "keep") << c.what;
    EXPECT_TRUE(fake::ReadFile(u"E:\\mystream\\GameB\\steamapps\\appmanifest_570.acf"))
        << c.what;
    EXPECT_EQ(fake::LinkTarget(root + c.linked), c.target) << c.what;
    if (c.manifest_removed) {
      EXPECT_FALSE(fake::KindOf(root + u"\\steamapps\\appmanifest_1.acf"));
    } else {
      EXPECT_EQ(fake::DumpTree(), outside_before) << c.what;
    }
  }
}

// A steamapps the reset cannot list may still hold last run's leftovers,
// a dangling link among them: the copy that follows creates nothing
// through it, wherever it points.
TEST(ResetTest, LeftoverLinkAtACopysDestinationCreatesNothing) {
  fake::ResetCafeWithDrives(u"DE");
  std::u16string root = fake::AddSteamRoot(u"D:");
  std::u16string game =
      fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
  fake::AddFileLink(root + u"\\steamapps\\appmanifest_570.acf",
                    u"E:\\theirs.acf");
  fake::MakeUnlistable(root + u"\\steamapps");

  RunContext ctx;
  ASSERT_TRUE(fake::TakeSteamRoot(&ctx, root));
  ResetSteamRoot(&ctx);
  MapGame(&ctx, game, u"appmanifest_570.acf");

  EXPECT_TRUE(ctx.steamapps.own());
  EXPECT_FALSE(fake::KindOf(u"E:\\theirs.acf"));
  EXPECT_EQ(fake::LinkTarget(root + u"\\steamapps\\appmanifest_570.acf"),
            u"E:\\theirs.acf");
}

// The folders the reset works in stay held for the later phases, and
// nobody can move them, or the store folder they are in, away meanwhile.
TEST(ResetTest, OwnFoldersStayHeld) {
  fake::ResetCafeWithDrives(u"D");
  std::u16string root = fake::AddSteamRoot(u"D:");
  RunContext ctx;
  ASSERT_TRUE(fake::TakeSteamRoot(&ctx, root));
  ResetSteamRoot(&ctx);
  for (std::u16string path : {root, root + u"\\steamapps",
                              root + u"\\steamapps\\common"})
    EXPECT_TRUE(fake::IsHeld(path)) << fake::Utf8(path);
  for (std::u16string path : {root, root + u"\\steamapps",
                              root + u"\\steamapps\\common",
                              std::u16string(u"D:\\mystream")})
    EXPECT_FALSE(fake::MoveEntry(path, path + u".moved")) << fake::Utf8(path);
}

}  // namespace
