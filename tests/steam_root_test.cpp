#include "steam/steam_root.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace {

TEST(SteamRootTest, FirstDriveWithTheFolderWinsSpelledTheStoredWay) {
  struct Case {
    const char* what;
    std::function<void()> lay_out;
    std::u16string root;  // empty: none found
  } cases[] = {
      {"C: and D: both", [] {
         fake::AddSteamRoot(u"C:");
         fake::AddSteamRoot(u"D:");
       }, u"C:\\mystream\\Steam平台"},
      {"D: has mystream only", [] {
         fake::AddDirectory(u"D:\\mystream\\GameA");
         fake::AddSteamRoot(u"E:");
       }, u"E:\\mystream\\Steam平台"},
      {"case variant on disk", [] {
         fake::AddDirectory(u"D:\\MyStream\\STEAM平台");
       }, u"D:\\mystream\\Steam平台"},
      {"Steam平台 is a file", [] {
         fake::AddFile(u"D:\\mystream\\Steam平台", "");
       }, u"D:\\mystream\\Steam平台"},
      {"mystream is a file", [] {
         fake::AddFile(u"D:\\mystream", "");
         fake::AddSteamRoot(u"E:");
       }, u"E:\\mystream\\Steam平台"},
      {"drive without media passed over", [] {
         fake::AddSteamRoot(u"D:");
         fake::SetMediaPresent(u'D', false);
         fake::AddSteamRoot(u"E:");
       }, u"E:\\mystream\\Steam平台"},
      {"Steam平台2 is not the root", [] {
         fake::AddDirectory(u"D:\\mystream\\Steam平台2");
       }, u""},
      {"nothing anywhere", [] {}, u""},
  };
  for (const Case& c : cases) {
    fake::ResetCafeWithDrives(u"DE");
    c.lay_out();
    RunContext ctx;
    EXPECT_EQ(FindSteamRoot(&ctx), !c.root.empty()) << c.what;
    EXPECT_EQ(ctx.steam_root.view(), c.root) << c.what;
  }
}

// A stick or a disc whose letter comes first, holding what looks like a
// Steam root, never becomes it: its reg.cfg would be imported with the
// run's rights.
TEST(SteamRootTest, GuestMediaNeverHoldTheSteamRoot) {
  for (platform::DriveKind kind :
       {platform::DriveKind::kRemovable, platform::DriveKind::kCdRom}) {
    fake::ResetCafe();
    fake::AddDrive(u'D', kind);
    fake::AddSteamRoot(u"D:");
    RunContext alone;
    EXPECT_FALSE(FindSteamRoot(&alone)) << static_cast<int>(kind);

    fake::AddDrive(u'E');
    fake::AddSteamRoot(u"E:");
    RunContext ctx;
    EXPECT_TRUE(FindSteamRoot(&ctx)) << static_cast<int>(kind);
    EXPECT_EQ(ctx.steam_root.view(), u"E:\\mystream\\Steam平台")
        << static_cast<int>(kind);
  }
}

TEST(SteamRootTest, DriveAttachedDuringTheFetchIsSeen) {
  fake::ResetCafeWithDrives(u"DE");
  fake::AddSteamRoot(u"E:");
  fake::AttachDriveDuringFetch(u'F');
  RunContext ctx;
  EXPECT_TRUE(FindSteamRoot(&ctx));
  EXPECT_EQ(ctx.steam_root.view(), u"E:\\mystream\\Steam平台");
}

}  // namespace
