#include "fuzz/written_files.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(WrittenFilesTest, AFileCountsAsRewrittenWhenItChangedOrRepeatsTheRunBefore) {
  const std::string mine = "\xEF\xBB\xBF\"libraryfolders\"\r\n";
  const std::string junk = "left by someone";
  struct Case {
    std::optional<std::string> before, after, earlier;
    bool rewritten;
  } cases[] = {
      {std::nullopt, mine, std::nullopt, true},   // created
      {junk, mine, std::nullopt, true},           // replaced
      {junk, junk, std::nullopt, false},          // left alone
      {std::nullopt, std::nullopt, std::nullopt, false},
      {junk, std::nullopt, std::nullopt, false},  // gone: not written
      // Equal draws in two runs give the same text: the second run wrote
      // it all the same.
      {mine, mine, mine, true},
      {junk, junk, mine, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fuzzing::CountsAsRewritten(c.before, c.after, c.earlier),
              c.rewritten)
        << c.before.value_or("-") << " / " << c.after.value_or("-");
}

}  // namespace
