#include "library/scan.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/run_log.h"

#include "library/library_file.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace {

using fake::LogLines;

constexpr char16_t kRoot[] = u"D:\\mystream\\Steam平台";

class ScanTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake::ResetCafeWithSteamRoot(&ctx_));
    fake::AddDrive(u'F');
    SetList(u"1418630");
  }
  void SetList(std::u16string_view list) {
    std::u16string(list).copy(ctx_.game_id_list, list.size());
    ctx_.game_id_list[list.size()] = 0;
  }
  // Scans with the log open and returns the scan's result.
  bool Scan() {
    OpenRunLog(&ctx_);
    BeginLibraryFile(&ctx_);
    bool listed = ScanGameFolders(&ctx_);
    FinishLibraryFile(&ctx_);
    CloseRunLog(&ctx_);
    return listed;
  }
  std::string Library() {
    return *fake::ReadFile(std::u16string(kRoot) + u"\\config\\libraryfolders.vdf");
  }
  bool Linked(std::u16string_view game_directory) {
    return fake::KindOf(std::u16string(kRoot) + u"\\steamapps\\common\\" +
                        std::u16string(game_directory)) ==
           fake::NodeKind::kDirectoryLink;
  }
  RunContext ctx_;
};

TEST_F(ScanTest, ListedGamesAreNumberedAcrossDrivesInScanOrder) {
  fake::AddGame(u"F:", u"Zeta", u"appmanifest_1418630.acf", u"Z");
  fake::AddGame(u"E:", u"beta", u"appmanifest_570.acf", u"B");
  fake::AddGame(u"E:", u"Alpha", u"appmanifest_1418630.acf", u"A");
  fake::AddGame(u"D:", u"Gamma", u"appmanifest_1418630.acf", u"G");
  SetList(u"570,1418630");

  EXPECT_TRUE(Scan());

  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t游戏ID:1418630,目录:D:\\mystream\\Gamma 添加到下载库目录, 不作影射\r\n",
      u"TT:TT:TT\t游戏ID:1418630,目录:E:\\mystream\\Alpha 添加到下载库目录, 不作影射\r\n",
      u"TT:TT:TT\t游戏ID:570,目录:E:\\mystream\\beta 添加到下载库目录, 不作影射\r\n",
      u"TT:TT:TT\t游戏ID:1418630,目录:F:\\mystream\\Zeta 添加到下载库目录, 不作影射\r\n",
  };
  EXPECT_EQ(LogLines(), expected);
  std::string library = Library();
  size_t gamma = library.find("\t\"1\"\r\n\t{\r\n\t\t\"path\"\t\t\"D:\\\\mystream\\\\Gamma\"");
  size_t alpha = library.find("\t\"2\"\r\n\t{\r\n\t\t\"path\"\t\t\"E:\\\\mystream\\\\Alpha\"");
  size_t beta = library.find("\t\"3\"\r\n\t{\r\n\t\t\"path\"\t\t\"E:\\\\mystream\\\\beta\"");
  size_t zeta = library.find("\t\"4\"\r\n\t{\r\n\t\t\"path\"\t\t\"F:\\\\mystream\\\\Zeta\"");
  EXPECT_NE(gamma, std::string::npos);
  EXPECT_LT(gamma, alpha);
  EXPECT_LT(alpha, beta);
  EXPECT_LT(beta, zeta);
  EXPECT_NE(zeta, std::string::npos);
  EXPECT_EQ(ctx_.next_entry_number, 5);
  EXPECT_FALSE(Linked(u"A"));
}

// A game folder may itself be a directory link to a folder elsewhere; it
// is visited and named as it stands in the store folder.
TEST_F(ScanTest, LinkedGameFoldersAreVisitedUnderTheirOwnNames) {
  fake::AddFile(u"F:\\games\\RealListed\\steamapps\\appmanifest_1418630.acf", "listed");
  fake::AddFile(u"F:\\games\\RealMapped\\steamapps\\appmanifest_570.acf", "mapped");
  fake::AddFile(u"F:\\games\\RealMapped\\steamapps\\common\\M\\game.exe", "game");
  fake::AddDirectoryLink(u"E:\\mystream\\LinkedListed", u"F:\\games\\RealListed");
  fake::AddDirectoryLink(u"E:\\mystream\\LinkedMapped", u"F:\\games\\RealMapped");

  EXPECT_TRUE(Scan());

  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t游戏ID:1418630,目录:E:\\mystream\\LinkedListed 添加到下载库目录, 不作影射\r\n",
      u"TT:TT:TT\t游戏目录:E:\\mystream\\LinkedMapped\\steamapps\\common\\M=>"
      u"D:\\mystream\\Steam平台\\steamapps\\common\\M acf文件: "
      u"E:\\mystream\\LinkedMapped\\steamapps\\appmanifest_570.acf\r\n",
  };
  EXPECT_EQ(LogLines(), expected);
  EXPECT_NE(Library().find("\t\"1\"\r\n\t{\r\n"
                           "\t\t\"path\"\t\t\"E:\\\\mystream\\\\LinkedListed\"\r\n"
                           "\t\t\"label\"\t\t\"LinkedListed\"\r\n"),
            std::string::npos)
      << Library();
  EXPECT_EQ(fake::LinkTarget(std::u16string(kRoot) + u"\\steamapps\\common\\M"),
            u"E:\\mystream\\LinkedMapped\\steamapps\\common\\M");
  EXPECT_EQ(fake::ReadFile(std::u16string(kRoot) + u"\\steamapps\\appmanifest_570.acf"),
            "mapped");
}

TEST_F(ScanTest, OnlyTheFirstManifestInListingOrderCounts) {
  std::u16string game = fake::AddGame(u"E:", u"Two", u"appmanifest_730.acf", u"T");
  fake::AddFile(game + u"\\steamapps\\appmanifest_1418630.acf", "second? no: first");
  EXPECT_TRUE(Scan());
  // "appmanifest_1418630.acf" lists before "appmanifest_730.acf".
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(LogLines()[0],
            u"TT:TT:TT\t游戏ID:1418630,目录:E:\\mystream\\Two 添加到下载库目录, 不作影射\r\n");
  EXPECT_FALSE(Linked(u"T"));
}

TEST_F(ScanTest, FoldersThatAreNotGamesAreLoggedOrPassedOver) {
  fake::AddDirectory(u"E:\\mystream\\Tools");                // no steamApps
  fake::AddDirectory(u"E:\\mystream\\Empty\\steamapps");     // no manifest
  fake::AddFile(u"E:\\mystream\\readme.txt", "files are not games");
  fake::AddFile(u"E:\\mystream\\fake.acf", "");
  fake::AddDirectory(u"D:\\mystream\\STEAM平台2\\steamapps");   // root's prefix
  fake::AddGame(u"E:", u"Steam平台", u"appmanifest_570.acf", u"Other");
  // A mapped game whose manifest is a link is none the run copies.
  fake::AddGame(u"E:", u"Linked", u"", u"L");
  fake::AddFile(u"F:\\secret\\appmanifest_730.acf", "secret");
  fake::AddFileLink(u"E:\\mystream\\Linked\\steamapps\\appmanifest_730.acf",
                    u"F:\\secret\\appmanifest_730.acf");

  EXPECT_TRUE(Scan());

  // D:'s Steam平台 and STEAM平台2 pass silently; E:'s Steam平台 is a game.
  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t非Steam平台游戏,不作处理! 游戏目录:E:\\mystream\\Empty\r\n",
      u"TT:TT:TT\t非Steam平台游戏,不作处理! 游戏目录:E:\\mystream\\Linked\r\n",
      u"TT:TT:TT\t游戏目录:E:\\mystream\\Steam平台\\steamapps\\common\\Other=>"
      u"D:\\mystream\\Steam平台\\steamapps\\common\\Other acf文件: "
      u"E:\\mystream\\Steam平台\\steamapps\\appmanifest_570.acf\r\n",
      u"TT:TT:TT\t非Steam平台游戏,不作处理! 游戏目录:E:\\mystream\\Tools\r\n",
  };
  EXPECT_EQ(LogLines(), expected);
  EXPECT_EQ(Library().find("\t\"1\"\r\n"), std::string::npos);
  EXPECT_FALSE(Linked(u"L"));
}

// Laid out literally, as NTFS may hold them. A name ending in a dot or a
// space, or a device name, would be opened as another entry: such game
// folders and game directories are passed over without a line, and only
// a long name ending in ".acf" is a manifest, whatever its 8.3 name.
TEST_F(ScanTest, LookAlikeNamesArePassedOverAndManifestsGoByLongName) {
  constexpr char16_t kStore[] = u"\\\\?\\E:\\mystream\\";
  std::u16string store = kStore;
  fake::AddFile(store + u"Dots...\\steamapps\\appmanifest_1.acf", "m");
  fake::AddFile(store + u"Dots...\\steamapps\\common\\D\\d.exe", "d");
  fake::AddFile(store + u"Dots\\steamapps\\common\\Other\\o.exe", "o");
  fake::AddFile(store + u"Blank \\steamapps\\appmanifest_2.acf", "m");
  fake::AddFile(store + u"CON\\steamapps\\appmanifest_3.acf", "m");
  fake::AddFile(store + u"G3\\steamapps\\appmanifest_4.acf", "m");
  fake::AddFile(store + u"G3\\steamapps\\common\\G3 \\g.exe", "trimmed away");
  fake::AddFile(store + u"G3\\steamapps\\common\\Next\\n.exe", "n");
  fake::AddFile(store + u"Old\\steamapps\\x.acf_old", "not a manifest");
  fake::AddFile(store + u"Old\\steamapps\\common\\O\\o.exe", "o");
  SetList(u"");

  EXPECT_TRUE(Scan());

  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t非Steam平台游戏,不作处理! 游戏目录:E:\\mystream\\Dots\r\n",
      u"TT:TT:TT\t游戏目录:E:\\mystream\\G3\\steamapps\\common\\Next=>"
      u"D:\\mystream\\Steam平台\\steamapps\\common\\Next acf文件: "
      u"E:\\mystream\\G3\\steamapps\\appmanifest_4.acf\r\n",
      u"TT:TT:TT\t非Steam平台游戏,不作处理! 游戏目录:E:\\mystream\\Old\r\n",
  };
  EXPECT_EQ(LogLines(), expected);
  EXPECT_FALSE(fake::KindOf(std::u16string(kRoot) + u"\\steamapps\\common\\G3"));
  EXPECT_FALSE(fake::KindOf(std::u16string(kRoot) + u"\\steamapps\\common\\D"));
}

TEST_F(ScanTest, UnlistedAndEmptyIdsAreMappedWhateverTheList) {
  fake::AddGame(u"E:", u"NoId", u"appmanifest.acf", u"N");
  fake::AddGame(u"E:", u"Part", u"appmanifest_630.acf", u"P");
  SetList(u"1418630");
  EXPECT_TRUE(Scan());
  EXPECT_TRUE(Linked(u"N"));
  EXPECT_TRUE(Linked(u"P"));
  EXPECT_EQ(Library().find("\t\"1\"\r\n"), std::string::npos);
}

TEST_F(ScanTest, ListedGameWithoutCommonStillGetsItsEntry) {
  fake::AddGame(u"E:", u"Bare", u"appmanifest_1418630.acf", u"");
  EXPECT_TRUE(Scan());
  EXPECT_NE(Library().find("\"E:\\\\mystream\\\\Bare\""), std::string::npos);
}

TEST_F(ScanTest, UnlistableStoreFolderStopsTheScan) {
  fake::AddGame(u"E:", u"Alpha", u"appmanifest_1418630.acf", u"A");
  fake::AddGame(u"F:", u"Zeta", u"appmanifest_1418630.acf", u"Z");
  fake::MakeUnlistable(u"E:\\mystream");
  EXPECT_FALSE(Scan());
  EXPECT_TRUE(fake::LogIsEmpty());

  SetUp();
  fake::AddFile(u"E:\\mystream", "a file named mystream");
  EXPECT_FALSE(Scan());
}

// What a guest brings on a stick or a disc is not looked at: no game of
// it is listed or mapped, nothing is logged of it, and a file named
// mystream there stops nothing.
TEST_F(ScanTest, GuestMediaArePassedOverSilently) {
  struct Case {
    const char* what;
    platform::DriveKind kind;
    bool file_named_store;
  } cases[] = {
      {"stick with games", platform::DriveKind::kRemovable, false},
      {"disc with games", platform::DriveKind::kCdRom, false},
      {"stick with a file named mystream", platform::DriveKind::kRemovable,
       true},
      {"disc with a file named mystream", platform::DriveKind::kCdRom, true},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::AddDrive(u'G', c.kind);
    if (c.file_named_store) {
      fake::AddFile(u"G:\\mystream", "a file named mystream");
    } else {
      fake::AddGame(u"G:", u"Listed", u"appmanifest_1418630.acf", u"L");
      fake::AddGame(u"G:", u"Mapped", u"appmanifest_570.acf", u"M");
      fake::AddDirectory(u"G:\\mystream\\NoGame");
    }
    // A fixed drive after the guest's is still scanned.
    fake::AddDrive(u'H');
    fake::AddGame(u"H:", u"Zeta", u"appmanifest_1418630.acf", u"Z");

    EXPECT_TRUE(Scan()) << c.what;

    std::vector<std::u16string> expected = {
        u"TT:TT:TT\t游戏ID:1418630,目录:H:\\mystream\\Zeta 添加到下载库目录, 不作影射\r\n"};
    EXPECT_EQ(LogLines(), expected) << c.what;
    EXPECT_EQ(Library().find("G:\\\\mystream"), std::string::npos) << c.what;
    EXPECT_FALSE(Linked(u"M")) << c.what;
    EXPECT_EQ(ctx_.next_entry_number, 2) << c.what;
  }
}

TEST_F(ScanTest, NamesTooLongForAPathAreSkippedAndTheScanGoesOn) {
  // "E:\mystream\" + name + "\steamApps\*.acf" passes 259 units.
  std::u16string long_name(232, u'n');
  fake::AddDirectory(u"E:\\mystream\\" + long_name);
  std::u16string longest_fitting(259 - 12 - 11 - 5, u'm');  // pattern fits exactly
  fake::AddDirectory(u"E:\\mystream\\" + longest_fitting + u"\\steamapps");
  fake::AddGame(u"F:", u"Zeta", u"appmanifest_1418630.acf", u"Z");

  EXPECT_TRUE(Scan());

  std::vector<std::u16string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(longest_fitting), std::u16string::npos);
  EXPECT_NE(lines[1].find(u"F:\\mystream\\Zeta"), std::u16string::npos);
}

}  // namespace
