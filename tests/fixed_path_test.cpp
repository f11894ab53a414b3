#include "launch/fixed_path.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/run_log.h"

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace {

constexpr char16_t kRoot[] = u"D:\\mystream\\Steam平台";
constexpr char16_t kFixed[] = u"C:\\Fendragate\\8007";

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
  EXPECT_EQ(fake::KindOf(u"C:\\Fendragate"), fake::NodeKind::kDirectory);
  EXPECT_EQ(fake::LinkTarget(kFixed), kRoot);
  EXPECT_TRUE(fake::ReadFile(u"C:\\Fendragate\\8007\\steam.exe"));
  EXPECT_TRUE(fake::LogIsEmpty());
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
    EXPECT_TRUE(fake::LogIsEmpty()) << c.what;
  }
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
  };
  for (const Case& c : cases) {
    SetUp();
    c.fault();
    EXPECT_FALSE(Ensure()) << c.what;
    std::vector<std::u16string> expected = {
        u"TT:TT:TT\t影射Steam目录失败! D:\\mystream\\Steam平台\r\n"};
    EXPECT_EQ(fake::LogLines(), expected) << c.what;
    EXPECT_FALSE(fake::KindOf(kFixed)) << c.what;
  }
}

// Someone who may add files to C:\Fendragate puts one into the folder made
// for the link before it becomes the link: that folder is no fixed path,
// and the client is not started from it.
TEST_F(FixedPathTest, FolderFilledBeforeItBecomesTheLinkIsNoFixedPath) {
  fake::SetBetweenOperations([] {
    if (fake::KindOf(kFixed) == fake::NodeKind::kDirectory)
      fake::AddFile(u"C:\\Fendragate\\8007\\steam.exe", "theirs");
  });
  EXPECT_FALSE(Ensure());
  fake::SetBetweenOperations(nullptr);
  std::vector<std::u16string> expected = {
      u"TT:TT:TT\t影射Steam目录失败! D:\\mystream\\Steam平台\r\n"};
  EXPECT_EQ(fake::LogLines(), expected);
  // Not empty, it cannot be taken back; it is left for the operator.
  EXPECT_EQ(fake::KindOf(kFixed), fake::NodeKind::kDirectory);
}

}  // namespace
