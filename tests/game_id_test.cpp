/*
 * Checks how a game id is cut out of a manifest file name and how an id is looked up in a list of
 * ids.
 */
#include "library/game_id.h"

#include <gtest/gtest.h>

namespace {

// In "a_57.0.acf" the id starts after the underscore and stops at the first dot, giving 57. Eleven
// units are still an id, twelve give an empty one.
TEST(GameIdTest, ReadsTheIdBetweenFirstUnderscoreAndNextDot) {
  struct Case {
    std::u16string name, id;
  } cases[] = {
      {u"appmanifest_570.acf", u"570"},
      {u"appmanifest_1418630.acf", u"1418630"},
      {u"a_b_c.acf", u"b_c"},
      {u"a_570", u"570"},
      {u"a_57.0.acf", u"57"},
      {u"_570.acf", u""},
      {u"appmanifest570.acf", u""},
      {u"appmanifest_.acf", u""},
      {u"appmanifest_", u""},
      {u"", u""},
      {u"a_12345678901.acf", u"12345678901"},
      {u"a_123456789012.acf", u""},
      {u"a_" + std::u16string(40, u'9') + u".acf", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadGameId(c.name), c.id) << std::string(c.name.begin(), c.name.end());
}

// A hit with a digit beside it is no match, so 630 is not found in 1418630. In "5700,570" the
// first hit is followed by a 0, and the search must go on to the second.
TEST(GameIdTest, AnIdIsListedOnlyAsAWholeNumber) {
  struct Case {
    std::u16string list, id;
    bool listed;
  } cases[] = {
      {u"1418630", u"1418630", true},
      {u"1418630", u"630", false},
      {u"1418630", u"8630", false},
      {u"1418630", u"30", false},
      {u"570,730", u"570", true},
      {u"570,730", u"730", true},
      {u"570 730", u"730", true},
      {u"570;730", u"570", true},
      {u"570,730", u"57", false},
      {u"570,730", u"0", false},
      {u"5700,570", u"570", true},
      {u"", u"570", false},
      {u"570", u"", false},
      {u"abc", u"b", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsListedGameId(c.list, c.id), c.listed)
        << std::string(c.list.begin(), c.list.end()) << " / "
        << std::string(c.id.begin(), c.id.end());
}

}  // namespace
