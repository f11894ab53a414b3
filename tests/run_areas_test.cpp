#include "fuzz/run_areas.h"

#include <string>

#include <gtest/gtest.h>

#include "fuzz/fuzz_check.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

using fuzzing::Area;
using fuzzing::Cafe;

constexpr char16_t kRoot[] = u"D:\\mystream\\Steam平台";

// A café on C: to F:, as the fuzzer's builder lays one out.
class RunAreasTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetCafe();
    for (char16_t letter : {u'D', u'E', u'F'}) {
      fake::AddDrive(letter);
      cafe_.drives.push_back(letter);
    }
  }
  std::vector<Area> Areas() {
    return fuzzing::AllowedAreas(cafe_, fuzzing::ExpectedSteamRoot(cafe_));
  }
  // `path` as the tree dump spells it.
  bool MayChange(std::u16string_view path) {
    return fuzzing::InAnyArea(fake::Fold(path), Areas());
  }
  Cafe cafe_;
};

// An entry named as no plain Win32 path names it, through "\\?\" where
// the machine reads such paths literally.
void AddLiteralFile(const std::u16string& path) {
  if (!fake::AddFile(u"\\\\?\\" + path, "x"))
    fake::AddFile(path, "x");
}

struct Place {
  std::u16string path;
  bool may_change;
};

TEST_F(RunAreasTest, OnlyNamedPlacesBelowTheSteamRootMayChange) {
  std::u16string apps = std::u16string(kRoot) + u"\\SteamApps";
  fake::AddFile(std::u16string(kRoot) + u"\\steam.exe", "MZ");
  fake::AddFile(apps + u"\\common\\Real\\game.exe", "x");
  fake::AddDirectoryLink(apps + u"\\common\\Linked", u"F:\\Game");
  fake::AddFile(u"F:\\Game\\game.exe", "x");
  for (const char16_t* name :
       {u"appmanifest_1.acf", u"notes.txt", u"sub\\old_2.acf",
        u"old.acf\\inside.txt", u"appmanifest_1.acfbak", u"libraryfolders.vdf"})
    fake::AddFile(apps + u"\\" + name, "x");
  fake::AddDirectoryLink(std::u16string(kRoot) + u"\\config", u"E:\\conf");
  fake::AddFile(u"E:\\conf\\libraryfolders.vdf", "x");
  ASSERT_EQ(fuzzing::ExpectedSteamRoot(cafe_), kRoot);

  const Place places[] = {
      {apps + u"\\common\\Real", true},
      {apps + u"\\common\\Real\\game.exe", true},
      {apps + u"\\common\\Linked", true},  // removed as itself
      {u"F:\\Game\\game.exe", false},      // what it leads to
      {apps + u"\\common", false},
      {apps, false},
      {apps + u"\\appmanifest_1.acf", true},
      {apps + u"\\sub\\old_2.acf", true},
      {apps + u"\\old.acf\\inside.txt", true},
      {apps + u"\\sub", false},
      {apps + u"\\notes.txt", false},
      {apps + u"\\appmanifest_1.acfbak", false},
      {apps + u"\\libraryfolders.vdf", true},
      {std::u16string(kRoot) + u"\\config", false},
      {u"E:\\conf\\libraryfolders.vdf", false},  // through the linked config
      {std::u16string(kRoot) + u"\\steam.exe", false},
      {u"C:\\Cafe\\Quorvel.log", true},
      {u"C:\\Cafe\\steam_config.ini", true},
      {u"C:\\Cafe\\Quorvel.exe", false},
      {u"C:\\Fendragate", true},
      {u"C:\\Fendragate\\8007", true},
      {u"C:\\Fendragate\\8008", false},
  };
  for (const Place& place : places)
    EXPECT_EQ(MayChange(place.path), place.may_change) << fake::Utf8(place.path);
}

TEST_F(RunAreasTest, NothingBehindALinkedSteamappsOrCommonMayChange) {
  fake::AddFile(std::u16string(kRoot) + u"\\steam.exe", "MZ");
  fake::AddDirectoryLink(std::u16string(kRoot) + u"\\steamapps", u"F:\\");
  fake::AddFile(u"F:\\appmanifest_1.acf", "x");
  fake::AddFile(u"F:\\common\\Game\\game.exe", "x");
  fake::AddFile(u"F:\\libraryfolders.vdf", "x");
  AddLiteralFile(u"E:\\mystream\\Steam平台\\steamapps\\common.\\Game\\x");
  fake::AddDirectoryLink(u"E:\\mystream\\Steam平台\\steamapps\\common",
                         u"F:\\common");
  for (const char16_t* path :
       {u"F:\\appmanifest_1.acf", u"F:\\common\\Game", u"F:\\common\\Game\\game.exe",
        u"F:\\libraryfolders.vdf", u"D:\\mystream\\Steam平台\\steamapps"})
    EXPECT_FALSE(MayChange(path)) << fake::Utf8(path);

  // On E: the same again, with a look-alike of common beside the link.
  fake::SetMediaPresent(u'D', false);
  ASSERT_EQ(fuzzing::ExpectedSteamRoot(cafe_), u"E:\\mystream\\Steam平台");
  EXPECT_FALSE(MayChange(u"E:\\mystream\\Steam平台\\steamapps\\common.\\Game"));
  EXPECT_FALSE(MayChange(u"F:\\common\\Game"));
  EXPECT_TRUE(MayChange(u"E:\\mystream\\Steam平台\\steamapps\\common\\x"));
}

// The Steam root's real folder lies so deep that its places pass 259
// units: they are still told apart, and a link below them still leads
// out of them.
TEST_F(RunAreasTest, PlacesPastThePathLimitKeepTheirLinks) {
  std::u16string deep =
      u"E:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(40, u'b');
  std::u16string apps = deep + u"\\Steam平台\\steamapps";
  // Made through the link: the machine takes no path past 259 units.
  std::u16string named = std::u16string(kRoot) + u"\\steamapps";
  ASSERT_TRUE(fake::AddDirectory(deep));
  ASSERT_TRUE(fake::AddDirectoryLink(u"D:\\mystream", deep));
  ASSERT_TRUE(fake::AddFile(named + u"\\common\\Real\\game.exe", "x"));
  ASSERT_TRUE(fake::AddDirectoryLink(named + u"\\common\\G", u"F:\\Game"));
  fake::AddFile(u"F:\\Game\\game.exe", "x");
  ASSERT_GT((apps + u"\\common\\Real\\game.exe").size(), kMaxPathLength);
  ASSERT_EQ(fuzzing::ExpectedSteamRoot(cafe_), kRoot);

  EXPECT_TRUE(MayChange(apps + u"\\common\\G"));
  EXPECT_TRUE(MayChange(apps + u"\\common\\Real\\game.exe"));
  EXPECT_FALSE(MayChange(u"F:\\Game\\game.exe"));

  std::u16string through = std::u16string(kRoot) + u"\\steamapps\\common\\G";
  std::optional<fuzzing::Way> way = fuzzing::WayOf(through + u"\\game.exe");
  ASSERT_TRUE(way);
  EXPECT_EQ(way->end, u"F:\\GAME\\GAME.EXE");
  std::vector<Area> areas = Areas();
  EXPECT_TRUE(fuzzing::Touched(through + u"\\game.exe", areas));
  EXPECT_TRUE(fuzzing::ContentTouched(through, areas));
  EXPECT_FALSE(fuzzing::Touched(u"F:\\Game\\game.exe", areas));
  EXPECT_FALSE(fuzzing::ContentTouched(u"F:\\Game", areas));
}

TEST_F(RunAreasTest, AWayThroughALoopIsOneTheRunMayHaveChanged) {
  fake::AddDirectoryLink(u"E:\\one", u"E:\\two");
  fake::AddDirectoryLink(u"E:\\two", u"E:\\one");
  fake::AddFile(u"E:\\plain\\x", "x");
  std::vector<Area> areas = Areas();
  EXPECT_FALSE(fuzzing::WayOf(u"E:\\one\\x"));
  EXPECT_TRUE(fuzzing::Touched(u"E:\\one\\x", areas));
  EXPECT_FALSE(fuzzing::Touched(u"E:\\plain\\x", areas));
  // The folder holding the log lists what the run may write there.
  EXPECT_TRUE(fuzzing::ContentTouched(u"C:\\Cafe", areas));
  EXPECT_FALSE(fuzzing::ContentTouched(u"E:\\plain", areas));
}

// The executable may stand where the reset deletes; its settings file
// then goes with the rest, and a second run starts without it.
TEST_F(RunAreasTest, SettingsWhereTheResetDeletesAreKnownAsSuch) {
  std::u16string apps = std::u16string(kRoot) + u"\\steamapps";
  fake::AddFile(apps + u"\\common\\G\\Q.exe", "MZ");
  fake::AddDirectoryLink(u"E:\\into", apps + u"\\common\\G");
  std::vector<Area> areas = Areas();
  for (const Place& place : std::initializer_list<Place>{
           {apps + u"\\common\\G\\steam_config.ini", true},
           {u"E:\\into\\steam_config.ini", true},
           {apps + u"\\old.acf\\steam_config.ini", true},
           {apps + u"\\sub\\steam_config.ini", false},
           {apps + u"\\steam_config.ini", false},
           {std::u16string(kRoot) + u"\\steam_config.ini", false},
           {u"C:\\Cafe\\steam_config.ini", false}}) {
    EXPECT_EQ(fuzzing::DeletedByReset(place.path, areas), place.may_change)
        << fake::Utf8(place.path);
  }
}

}  // namespace
