#include "library/reset.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/mapping.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace {

TEST(ResetTest, ClearsCommonAndManifestsAndKeepsTheRest) {
  fake::ResetCafe();
  fake::AddDrive(u'D');
  fake::AddDrive(u'E');
  std::u16string root = fake::AddSteamRoot(u"D:");
  std::u16string game = fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
  fake::AddDirectoryLink(root + u"\\steamapps\\common\\Bravo",
                         game + u"\\steamapps\\common\\Bravo");
  fake::AddFile(root + u"\\steamapps\\common\\Installed\\game.exe", "real");
  fake::AddFile(root + u"\\steamapps\\appmanifest_570.acf", "copy");
  fake::AddFile(root + u"\\steamapps\\libraryfolders.vdf", "list");
  fake::AddFile(root + u"\\steamapps\\workshop\\appworkshop_570.acf", "w");

  RunContext ctx;
  ctx.steam_root.Assign(root);
  ResetSteamRoot(&ctx);

  EXPECT_TRUE(fake::ListNames(root + u"\\steamapps\\common").empty());
  std::vector<std::u16string> left = {u"common", u"libraryfolders.vdf", u"workshop"};
  EXPECT_EQ(fake::ListNames(root + u"\\steamapps"), left);
  EXPECT_TRUE(fake::ListNames(root + u"\\steamapps\\workshop").empty());
  EXPECT_EQ(fake::ReadFile(game + u"\\steamapps\\common\\Bravo\\game.exe"), "game Bravo");
  EXPECT_TRUE(fake::ReadFile(game + u"\\steamapps\\appmanifest_570.acf"));
  EXPECT_TRUE(fake::ReadFile(root + u"\\steam.exe"));
}

TEST(ResetTest, SteamRootWithoutSteamappsIsLeftAsItIs) {
  fake::ResetCafe();
  fake::AddDrive(u'D');
  fake::AddFile(u"D:\\mystream\\Steam平台\\steam.exe", "MZ");
  RunContext ctx;
  ctx.steam_root.Assign(u"D:\\mystream\\Steam平台");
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
    fake::ResetCafe();
    fake::AddDrive(u'D');
    fake::AddDrive(u'E');
    fake::AddDrive(u'F');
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
    ctx.steam_root.Assign(root);
    ResetSteamRoot(&ctx);

    EXPECT_EQ(ctx.steamapps_is_own, c.steamapps_own) << c.what;
    EXPECT_EQ(ctx.common_is_own, c.common_own) << c.what;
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

TEST(ResetTest, ManifestThatStaysIsNoted) {
  fake::ResetCafe();
  fake::AddDrive(u'D');
  std::u16string root = fake::AddSteamRoot(u"D:");
  RunContext ctx;
  ctx.steam_root.Assign(root);
  fake::AddFile(root + u"\\steamapps\\appmanifest_1.acf", "copy");
  ResetSteamRoot(&ctx);
  EXPECT_FALSE(ctx.manifest_left);
  EXPECT_TRUE(ctx.steamapps_is_own && ctx.common_is_own);
  fake::AddFile(root + u"\\steamapps\\appmanifest_2.acf", "copy",
                platform::kAttributeReadOnly);
  fake::MakeUnlistable(root + u"\\steamapps\\common");
  fake::AddFile(root + u"\\steamapps\\appmanifest_3.acf", "copy");
  fake::AddFileLink(root + u"\\steamapps\\appmanifest_4.acf", u"D:\\gone.acf");
  fake::LinksUnremovable(true);
  ResetSteamRoot(&ctx);
  EXPECT_TRUE(ctx.manifest_left);
  EXPECT_FALSE(fake::KindOf(root + u"\\steamapps\\appmanifest_2.acf"));
  EXPECT_TRUE(fake::KindOf(root + u"\\steamapps\\appmanifest_4.acf"));
}

// A steamapps the reset cannot list may still hold last run's leftovers,
// a dangling link among them: the copy that follows must look first, or
// CopyFileW creates the link's target wherever it points.
TEST(ResetTest, SteamappsThatCannotBeListedMayHoldALeftover) {
  fake::ResetCafe();
  fake::AddDrive(u'D');
  fake::AddDrive(u'E');
  std::u16string root = fake::AddSteamRoot(u"D:");
  std::u16string game =
      fake::AddGame(u"E:", u"GameB", u"appmanifest_570.acf", u"Bravo");
  fake::AddFileLink(root + u"\\steamapps\\appmanifest_570.acf",
                    u"E:\\theirs.acf");
  fake::MakeUnlistable(root + u"\\steamapps");

  RunContext ctx;
  ctx.steam_root.Assign(root);
  ResetSteamRoot(&ctx);
  MapGame(&ctx, game, u"appmanifest_570.acf");

  EXPECT_TRUE(ctx.manifest_left);
  EXPECT_FALSE(fake::KindOf(u"E:\\theirs.acf"));
}

}  // namespace
