// The reader of the raw dump the Wine suite writes: a record read wrongly
// would show the renderer another run than the one that happened.
#include "tests/diff/run_dump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunDumpTest, RefusesMalformedRecords) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no exit line"},
      {"dir\t44\t0\n", "no exit line"},
      {"exit\t0\nexit\t1", "line 2: one exit line with a decimal code"},
      {"exit\t-1", "line 1: one exit line with a decimal code"},
      {"exit\t0\nregistry\t41\nregistry\t41",
       "line 3: registry given twice"},
      {"exit\t0\nstarted\t4", "line 2: not hex"},
      {"exit\t0\nsomething\t41", "line 2: bad record 'something'"},
      {"exit\t0\nfile\t44\t0", "line 2: bad file record"},
      {"exit\t0\ndir\tff\t0", "line 2: bad dir record"},
      {"exit\t0\ndir\t44\tx", "line 2: bad dir record"},
      {"exit\t0\nlink\t44", "line 2: bad link record"},
  };
  for (const Case& c : cases) {
    diff::RunDump run;
    std::string error;
    EXPECT_FALSE(diff::ParseRunDump(c.text, &run, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
