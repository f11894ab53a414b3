#include "platform/directory_link.h"

#include <gtest/gtest.h>

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace {

constexpr char16_t kLink[] = u"D:\\mystream\\Steam平台\\steamapps\\common\\Foo";
constexpr char16_t kTarget[] = u"E:\\mystream\\GameB\\steamapps\\common\\Foo";

class DirectoryLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::ResetCafeWithDrives(u"DE");
    fake::AddDirectory(u"D:\\mystream\\Steam平台\\steamapps\\common");
    fake::AddDirectory(kTarget);
  }
};

TEST_F(DirectoryLinkTest, OnlyALinkMadeNowCounts) {
  struct Case {
    const char* what;
    void (*lay_out)();
    bool made;
  } cases[] = {
      {"nothing in the way", [] {}, true},
      {"no right to create links", [] { fake::DenyLinkCreation(true); }, false},
      {"success that left nothing", [] { fake::LinksCreateNothing(true); },
       false},
      // The old entry exists afterwards, yet no link was made.
      {"success that left nothing over a leftover folder",
       [] {
         fake::AddDirectory(std::u16string(kLink) + u"\\old");
         fake::LinksCreateNothing(true);
       },
       false},
      // Windows refuses a taken path itself; only an implementation that
      // reports success without creating anything gets here, and what
      // stands there is a directory link all the same.
      {"success that left nothing over a leftover link",
       [] {
         fake::AddDirectoryLink(kLink, u"F:\\gone");
         fake::LinksCreateNothing(true);
       },
       true},
      {"success that left nothing over a leftover file link",
       [] {
         fake::AddFileLink(kLink, u"F:\\gone.txt");
         fake::LinksCreateNothing(true);
       },
       false},
  };
  for (const Case& c : cases) {
    SetUp();
    c.lay_out();
    EXPECT_EQ(platform::MakeCheckedDirectoryLink(kLink, kTarget), c.made)
        << c.what;
    if (c.made && !fake::LinkTarget(kLink).starts_with(u"F:")) {
      EXPECT_EQ(fake::LinkTarget(kLink), kTarget) << c.what;
    }
  }
}

}  // namespace
