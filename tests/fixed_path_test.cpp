#include "launch/fixed_path.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/run_log.h"

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

constexpr char16_t kRoot[] = u"D:\\mystream\\Steam平台";
constexpr char16_t kFixed[] = u"C:\\Fendragate\\8007";
constexpr char16_t kFolder[] = u"C:\\Fendragate";
// The name the run makes its first link under before it is moved.
constexpr char16_t kFirstTemporary[] = u"C:\\Fendragate\\~Quorvel-1.tmp";

std::vector<std::u16string> Names(std::initializer_list<const char16_t*> names) {
  return std::vector<std::u16string>(names.begin(), names.end());
}

class FixedPathTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetCafeWithSteamRoot(&ctx_);
    OpenRunLog(&ctx_);
  }
  bool Ensure() {
    bool ok = EnsureFixedSteamPath(&ctx_);
    CloseRunLog(&ctx_);
    return ok;
  }
  RunContext ctx_;
};

TEST_F(FixedPathTest, FirstRunMakesTheFolderAndTheLink) {
  EXPECT_TRUE(Ensure());
  EXPECT_EQ(fake::KindOf(kFolder), fake::NodeKind::kDirectory);
  EXPECT_EQ(fake::LinkTarget(kFixed), kRoot);
  EXPECT_TRUE(fake::ReadFile(u"C:\\Fendragate\\8007\\steam.exe"));
  // Made under a temporary name and moved: nothing else is left.
  EXPECT_EQ(fake::ListNames(kFolder), Names({u"8007"}));
  EXPECT_EQ(fake::OperationCounts().at("RenameHeldInto"), 1u);
  EXPECT_TRUE(fake::LogIsEmpty());
}

// At no moment does the fixed path's name hold anything but the whole
// link: the folder it is made as, and the link before its move, have a
// temporary name.
TEST_F(FixedPathTest, TheNameNeverHoldsAnythingButTheLink) {
  std::vector<std::string> seen;
  fake::SetBetweenOperations([&] {
    std::optional<fake::NodeKind> kind = fake::KindOf(kFixed);
    if (kind && (*kind != fake::NodeKind::kDirectoryLink ||
                 fake::LinkTarget(kFixed) != kRoot))
      seen.push_back("not the link");
  });
  EXPECT_TRUE(Ensure());
  fake::SetBetweenOperations(nullptr);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(fake::LinkTarget(kFixed), kRoot);
}

TEST_F(FixedPathTest, AnythingAlreadyThereIsLeftUntouched) {
  struct Case {
    const char* what;
    void (*lay_out)();
    fake::NodeKind kind;
  } cases[] = {
      {"link to an old Steam root", [] {
         fake::AddDirectoryLink(kFixed, u"E:\\mystream\\Steam平台");
       }, fake::NodeKind::kDirectoryLink},
      {"link whose target is gone", [] {
         fake::AddDirectoryLink(kFixed, u"Q:\\gone");
       }, fake::NodeKind::kDirectoryLink},
      {"real folder", [] { fake::AddDirectory(kFixed); }, fake::NodeKind::kDirectory},
      {"file", [] { fake::AddFile(kFixed, "x"); }, fake::NodeKind::kFile},
  };
  for (const Case& c : cases) {
    SetUp();
    c.lay_out();
    std::u16string target_before = fake::LinkTarget(kFixed);
    fake::DenyLinkCreation(true);  // would fail if it tried
    EXPECT_TRUE(Ensure()) << c.what;
    EXPECT_EQ(fake::KindOf(kFixed), c.kind) << c.what;
    EXPECT_EQ(fake::LinkTarget(kFixed), target_before) << c.what;
    EXPECT_EQ(fake::ListNames(kFolder), Names({u"8007"})) << c.what;
    EXPECT_TRUE(fake::LogIsEmpty()) << c.what;
  }
}

// A fixed path that another opener holds without sharing, which the
// run cannot open, stands all the same: nothing is made beside it.
TEST_F(FixedPathTest, FixedPathThatCannotBeOpenedStandsAllTheSame) {
  fake::AddDirectoryLink(kFixed, u"E:\\old");
  platform::EntryFacts facts;
  platform::Held* other =
      platform::HoldEntry(kFixed, true, platform::HoldFor::kRemoving, &facts);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(Ensure());
  platform::ReleaseHeld(other);
  EXPECT_EQ(fake::LinkTarget(kFixed), u"E:\\old");
  EXPECT_EQ(fake::ListNames(kFolder), Names({u"8007"}));
  EXPECT_EQ(fake::OperationCounts().count("MakeLinkIn"), 0u);
  EXPECT_TRUE(fake::LogIsEmpty());
}

// A run cut short between the link's data and its move leaves the link
// under its temporary name, one cut short before the data an empty
// folder. The next run removes what it could have left, through the held
// folder, and nothing else of that name or any other.
TEST_F(FixedPathTest, LeftoversOfRunsCutShortGoAndNothingElse) {
  const std::u16string folder = kFolder;
  fake::AddDirectory(folder + u"\\~Quorvel-1.tmp");
  fake::AddDirectoryLink(folder + u"\\~Quorvel-2.tmp", kRoot);
  fake::AddFile(folder + u"\\~Quorvel-3.tmp", "cut");
  fake::AddDirectoryLink(folder + u"\\~Quorvel-9999.tmp", u"Q:\\gone");
  // Not what a run makes, or not its name.
  fake::AddFile(folder + u"\\~Quorvel-4.tmp\\inside.txt", "theirs");
  fake::AddFile(folder + u"\\~Quorvel-5.tmp", "r", platform::kAttributeReadOnly);
  fake::AddFile(folder + u"\\~Quorvel-6.tmp", "h", platform::kAttributeHidden);
  fake::AddFile(folder + u"\\~Quorvel-7.tmp", "two names");
  fake::GiveOtherName(folder + u"\\~Quorvel-7.tmp");
  fake::AddFileLink(folder + u"\\~Quorvel-8.tmp", u"D:\\mystream\\x.txt");
  fake::AddFile(u"D:\\mystream\\x.txt", "target");
  for (const char16_t* name :
       {u"~Quorvel-0.tmp", u"~Quorvel-10000.tmp", u"~Quorvel-01.tmp",
        u"~quorvel-10.tmp", u"~Quorvel-11.TMP", u"x~Quorvel-12.tmp",
        u"~Quorvel-13.tmp.txt", u"~Quorvel-.tmp"})
    fake::AddDirectory(folder + u"\\" + name);

  EXPECT_TRUE(Ensure());

  EXPECT_EQ(fake::LinkTarget(kFixed), kRoot);
  std::vector<std::u16string> expected = {
      u"8007",           u"x~Quorvel-12.tmp",    u"~Quorvel-.tmp",
      u"~Quorvel-0.tmp", u"~Quorvel-01.tmp",     u"~Quorvel-10000.tmp",
      u"~quorvel-10.tmp", u"~Quorvel-11.TMP",    u"~Quorvel-13.tmp.txt",
      u"~Quorvel-4.tmp", u"~Quorvel-5.tmp",      u"~Quorvel-6.tmp",
      u"~Quorvel-7.tmp", u"~Quorvel-8.tmp"};
  std::vector<std::u16string> names = fake::ListNames(kFolder);
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(fake::ReadFile(u"D:\\mystream\\x.txt"), "target");
  EXPECT_TRUE(fake::ReadFile(std::u16string(kRoot) + u"\\steam.exe"));
  EXPECT_TRUE(fake::LogIsEmpty());
}

// A quiet run whose fixed path stands removes leftovers too.
TEST_F(FixedPathTest, LeftoverBesideAFixedPathGoesToo) {
  fake::AddDirectoryLink(kFixed, kRoot);
  fake::AddDirectoryLink(kFirstTemporary, kRoot);
  EXPECT_TRUE(Ensure());
  EXPECT_EQ(fake::ListNames(kFolder), Names({u"8007"}));
}

// Someone makes the name between the link's making and its move: what
// they made stays and counts as found, and the link made goes again.
TEST_F(FixedPathTest, NameTakenBeforeTheMoveKeepsWhatWasPutThere) {
  struct Case {
    const char* what;
    void (*take)();
    fake::NodeKind kind;
  } cases[] = {
      {"a folder", [] { fake::AddDirectory(kFixed); },
       fake::NodeKind::kDirectory},
      {"a link elsewhere",
       [] { fake::AddDirectoryLink(kFixed, u"E:\\old"); },
       fake::NodeKind::kDirectoryLink},
  };
  for (const Case& c : cases) {
    SetUp();
    bool taken = false;
    fake::SetBetweenOperations([&] {
      if (!taken &&
          fake::KindOf(kFirstTemporary) == fake::NodeKind::kDirectoryLink) {
        taken = true;
        c.take();
      }
    });
    EXPECT_TRUE(Ensure()) << c.what;
    fake::SetBetweenOperations(nullptr);
    EXPECT_TRUE(taken) << c.what;
    EXPECT_EQ(fake::KindOf(kFixed), c.kind) << c.what;
    EXPECT_NE(fake::LinkTarget(kFixed), kRoot) << c.what;
    EXPECT_EQ(fake::ListNames(kFolder), Names({u"8007"})) << c.what;
    EXPECT_TRUE(fake::LogIsEmpty()) << c.what;
  }
}

// A temporary name that is taken, by what the run may not remove, is
// passed over for the next one.
TEST_F(FixedPathTest, TakenTemporaryNameIsPassedOver) {
  fake::AddFile(std::u16string(kFirstTemporary) + u"\\inside.txt", "theirs");
  EXPECT_TRUE(Ensure());
  EXPECT_EQ(fake::LinkTarget(kFixed), kRoot);
  EXPECT_EQ(fake::ListNames(kFolder), Names({u"8007", u"~Quorvel-1.tmp"}));
}

// A leftover removed while another program still has it open keeps its
// name until that program lets go: nothing can be made there meanwhile,
// and the next temporary name is taken instead.
TEST_F(FixedPathTest, TemporaryNameOnItsWayOutIsPassedOver) {
  fake::AddDirectory(kFirstTemporary);
  platform::EntryFacts facts;
  platform::Held* other = platform::HoldEntry(
      kFirstTemporary, true, platform::HoldFor::kRemoving, &facts);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(platform::RemoveHeld(other));
  EXPECT_TRUE(Ensure());
  EXPECT_EQ(fake::LinkTarget(kFixed), kRoot);
  platform::ReleaseHeld(other);
  EXPECT_EQ(fake::ListNames(kFolder), Names({u"8007"}));
  EXPECT_TRUE(fake::LogIsEmpty());
}

TEST_F(FixedPathTest, LinkThatCannotBeMadeIsLoggedWithTheSteamRoot) {
  struct Case {
    const char* what;
    void (*fault)();
  } cases[] = {
      {"no right to create links", [] { fake::DenyLinkCreation(true); }},
      {"success that left nothing", [] { fake::LinksCreateNothing(true); }},
      {"parent cannot be made", [] {
         fake::MakeUncreatableDirectory(u"C:\\Fendragate");
       }},
      // Nothing can be held there, and what is there is no fixed path.
      {"parent is a file", [] { fake::AddFile(u"C:\\Fendragate", "x"); }},
      // The move is refused, with nothing at the name: the link made
      // under the temporary name goes again.
      {"move refused", [] { fake::MakeUncreatableDirectory(kFixed); }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.fault();
    EXPECT_FALSE(Ensure()) << c.what;
    std::vector<std::u16string> expected = {
        u"TT:TT:TT\t影射Steam目录失败! D:\\mystream\\Steam平台\r\n"};
    EXPECT_EQ(fake::LogLines(), expected) << c.what;
    EXPECT_FALSE(fake::KindOf(kFixed)) << c.what;
    EXPECT_FALSE(fake::KindOf(kFirstTemporary)) << c.what;
  }
}

// Someone who may add files to C:\Fendragate puts one into the folder made
// for the link before it becomes the link: that folder never becomes the
// fixed path, and the client is not started from it.
TEST_F(FixedPathTest, FolderFilledBeforeItBecomesTheLinkIsNoFixedPath) {
  fake::SetBetweenOperations([] {
    if (fake::KindOf(kFirstTemporary) == fake::NodeKind::kDirectory)
      fake::AddFile(std::u16string(kFirstTemporary) + u"\\steam.exe", "theirs");
  });
  EXPECT_FALSE(Ensure());
  fake::SetBetweenOperations(nullptr);
  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t影射Steam目录失败! D:\\mystream\\Steam平台\r\n"};
  EXPECT_EQ(fake::LogLines(), expected);
  EXPECT_FALSE(fake::KindOf(kFixed));
  // Not empty, it cannot be taken back; it is left for the operator.
  EXPECT_EQ(fake::KindOf(kFirstTemporary), fake::NodeKind::kDirectory);
}

}  // namespace
