#include "library/reset.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
