#include "launch/launch_steam.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace {

constexpr char16_t kFixed[] = u"C:\\Fendragate\\8007";

// The client is reached through the fixed path, as the phase before
// leaves it.
class LaunchSteamTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetCafeWithDrives(u"D");
    ASSERT_TRUE(ctx_.steam_root.Assign(fake::AddSteamRoot(u"D:")));
    fake::AddDirectoryLink(kFixed, ctx_.steam_root.view());
  }
  RunContext ctx_;
};

TEST_F(LaunchSteamTest, ImportsHiddenAndWaitsThenStartsTheClientShown) {
  EXPECT_TRUE(LaunchSteam(&ctx_));
  const std::vector<fake::StartedProcess>& started = fake::StartedProcesses();
  ASSERT_EQ(started.size(), 2u);

  EXPECT_EQ(started[0].application, u"C:\\Windows\\system32\\reg.exe");
  EXPECT_EQ(started[0].command_line,
            u"reg.exe import D:\\mystream\\Steam平台\\gamepatch\\reg.cfg");
  EXPECT_EQ(started[0].show_window, platform::kShowHidden);
  EXPECT_TRUE(started[0].waited);
  EXPECT_TRUE(started[0].closed);

  EXPECT_EQ(started[1].application, u"");
  EXPECT_EQ(started[1].command_line, u"C:\\Fendragate\\8007\\steam.exe -noverifyfiles");
  EXPECT_EQ(started[1].show_window, platform::kShowWindow);
  EXPECT_FALSE(started[1].waited);
  EXPECT_TRUE(started[1].closed);
}

TEST_F(LaunchSteamTest, AnyArgumentStartsNothing) {
  struct Case {
    int count;
    size_t started;
  } cases[] = {{0, 2}, {1, 2}, {2, 0}, {5, 0}};
  for (const Case& c : cases) {
    SetUp();
    fake::SetCommandLineArgumentCount(c.count);
    EXPECT_TRUE(LaunchSteam(&ctx_)) << c.count;
    EXPECT_EQ(fake::StartedProcesses().size(), c.started) << c.count;
  }
}

// A client that cannot be started is told, whatever keeps it from
// starting; the import is made before all the same.
TEST_F(LaunchSteamTest, ClientThatDoesNotStartIsTold) {
  struct Case {
    const char* what;
    void (*fault)();
  } cases[] = {
      {"no fixed path", [] { fake::RemoveEntry(kFixed); }},
      {"fixed path to a folder without the client",
       [] {
         fake::RemoveEntry(kFixed);
         fake::AddDirectoryLink(kFixed, u"D:\\old");
         fake::AddDirectory(u"D:\\old");
       }},
      {"fixed path whose target is gone",
       [] {
         fake::RemoveEntry(kFixed);
         fake::AddDirectoryLink(kFixed, u"D:\\gone");
       }},
      {"a folder named steam.exe",
       [] {
         fake::RemoveEntry(u"D:\\mystream\\Steam平台\\steam.exe");
         fake::AddDirectory(u"D:\\mystream\\Steam平台\\steam.exe");
       }},
      {"the system refuses every start",
       [] { fake::FailProcessStarts(true); }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.fault();
    EXPECT_FALSE(LaunchSteam(&ctx_)) << c.what;
    EXPECT_EQ(fake::OperationCounts().at("StartProcess"), 2u) << c.what;
    for (const fake::StartedProcess& started : fake::StartedProcesses())
      EXPECT_EQ(started.show_window, platform::kShowHidden) << c.what;
  }
}

// Only the first start fails: the call-back runs as each operation
// begins, so starts succeed from the second one on.
void FailTheFirstStart() {
  fake::FailProcessStarts(true);
  fake::SetBetweenOperations([] {
    const auto& counts = fake::OperationCounts();
    auto starts = counts.find("StartProcess");
    // The count already includes the start that is just beginning, so at 2 the failure is lifted
    // in time for the second one.
    if (starts != counts.end() && starts->second >= 2)
      fake::FailProcessStarts(false);
  });
}

TEST_F(LaunchSteamTest, ImportThatDoesNotStartStillLetsTheClientStart) {
  FailTheFirstStart();
  EXPECT_TRUE(LaunchSteam(&ctx_));
  fake::SetBetweenOperations(nullptr);
  ASSERT_EQ(fake::StartedProcesses().size(), 1u);
  EXPECT_EQ(fake::StartedProcesses()[0].command_line,
            u"C:\\Fendragate\\8007\\steam.exe -noverifyfiles");
  EXPECT_EQ(fake::StartedProcesses()[0].show_window, platform::kShowWindow);
  EXPECT_TRUE(fake::StartedProcesses()[0].closed);
}

TEST_F(LaunchSteamTest, ProcessesThatDoNotStartAreNeverWaitedOn) {
  fake::FailProcessStarts(true);
  EXPECT_FALSE(LaunchSteam(&ctx_));
  EXPECT_TRUE(fake::StartedProcesses().empty());
  // No call on a process that is not there: the machine lets one pass
  // that Windows would make on a handle that is not a process.
  EXPECT_EQ(fake::OperationCounts().count("WaitForProcess"), 0u);
  EXPECT_EQ(fake::OperationCounts().count("CloseProcess"), 0u);
}

TEST_F(LaunchSteamTest, SystemFolderTooLongSkipsTheImportButNotTheClient) {
  fake::SetSystemProgramFolder(u"C:\\" + std::u16string(254, u's'));
  EXPECT_TRUE(LaunchSteam(&ctx_));
  ASSERT_EQ(fake::StartedProcesses().size(), 1u);
  EXPECT_EQ(fake::StartedProcesses()[0].show_window, platform::kShowWindow);
}

}  // namespace
