/*
 * Pins down FormatText and the fake's clock and decimal helpers, which build UTF-16 text: how
 * arguments fill placeholders, and what is left standing when they do not fit.
 */
#include "base/format.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "tests/fake/test_text.h"
#include "tests/fake/whole_text.h"

namespace {

TEST(FormatTest, PlaceholdersTakeArgumentsInOrder) {
  const FormatArg args[] = {u"08:05:09", u"E:\\mystream\\GameB"};
  EXPECT_EQ(FormatText(u"%s\t游戏目录:%s\n", args),
            u"08:05:09\t游戏目录:E:\\mystream\\GameB\n");

  // The middle value is 2^64 - 1, which a signed conversion would print as -1. "%%" uses up no
  // argument, so three arguments serve three placeholders.
  const FormatArg numbers[] = {int32_t{-12}, uint64_t{18446744073709551615u},
                               int32_t{0}};
  EXPECT_EQ(FormatText(u"%d|%llu|%d|100%%", numbers),
            u"-12|18446744073709551615|0|100%");
}

TEST(FormatTest, MissingOrMismatchedArgumentsLeaveThePlaceholder) {
  const FormatArg one[] = {u"x"};
  EXPECT_EQ(FormatText(u"%s %s", one), u"x %s");
  const FormatArg wrong[] = {int32_t{3}};
  EXPECT_EQ(FormatText(u"[%s]", wrong), u"[%s]");
  // An argument's own "%s" is text, not a placeholder.
  const FormatArg percent[] = {u"%s", u"y"};
  EXPECT_EQ(FormatText(u"%s %s", percent), u"%s y");
}

// 8, 5, 9 must be padded to 08:05:09.
TEST(FormatTest, ClockIsTwoDigitsEach) {
  EXPECT_EQ(fake::FormatClock(8, 5, 9), u"08:05:09");
  EXPECT_EQ(fake::FormatClock(23, 59, 0), u"23:59:00");
  EXPECT_EQ(fake::FormatDecimal(0), u"0");
}

}  // namespace
