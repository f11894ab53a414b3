#include "check/key_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/test_text.h"

namespace {

KeyValue Pair(std::u16string key, std::u16string value) {
  return KeyValue{std::move(key), false, std::move(value), {}};
}

KeyValue Block(std::u16string key, std::vector<KeyValue> children) {
  return KeyValue{std::move(key), true, u"", std::move(children)};
}

TEST(KeyValuesTest, ReadsWhatTheClientWrites) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<KeyValue> expected;
  };
  const Case cases[] = {
      {"a manifest with tabs and a nested block",
       "\"AppState\"\n{\n\t\"appid\"\t\t\"570\"\n\t\"installdir\"\t\t\"dota 2 "
       "beta\"\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"schinese\"\n\t}\n}"
       "\n",
       {Block(u"AppState",
              {Pair(u"appid", u"570"), Pair(u"installdir", u"dota 2 beta"),
               Block(u"UserConfig", {Pair(u"language", u"schinese")})})}},
      {"a byte-order mark, CR LF and an empty block",
       "\xEF\xBB\xBF\"libraryfolders\"\r\n{\r\n\t\"apps\"\r\n\t{\r\n\t}\r\n}"
       "\r\n",
       {Block(u"libraryfolders", {Block(u"apps", {})})}},
      {"bare words, comments and Chinese",
       "// first line\nAppState // after a key\n{ installdir 古剑奇谭三 }",
       {Block(u"AppState", {Pair(u"installdir", u"古剑奇谭三")})}},
      {"escapes in quotes, an unknown one kept",
       "\"k\" \"a\\\"b\\\\c\\nd\\te\\qf\"",
       {Pair(u"k", u"a\"b\\c\nd\te\\qf")}},
      {"a comment mark inside quotes is text",
       "\"k\" \"//not\"",
       {Pair(u"k", u"//not")}},
      {"a bare word ends at a brace or a quote",
       "a{b\"c\"}",
       {Block(u"a", {Pair(u"b", u"c")})}},
      {"nothing at all", "  // only a comment", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyValue> entries;
    EXPECT_EQ(ReadKeyValues(c.text, &entries), KeyValuesError::kNone);
    EXPECT_EQ(entries, c.expected);
  }
}

TEST(KeyValuesTest, RefusesBadInputWholly) {
  std::string deep;
  for (int i = 0; i <= kMaxKeyValuesDepth; ++i)
    deep += "\"k\" { ";
  struct Case {
    const char* name;
    std::string text;
    KeyValuesError error;
  };
  const Case cases[] = {
      {"larger than the limit",
       "\"k\" \"" + std::string(kMaxKeyValuesBytes, 'x') + "\"",
       KeyValuesError::kTooLarge},
      {"a binary file", std::string("MZ\x90\0\x03", 5),
       KeyValuesError::kNotText},
      {"Latin-1, not UTF-8", "\"k\" \"caf\xE9\"", KeyValuesError::kNotText},
      {"an overlong form", "\"k\" \"\xC0\xAF\"", KeyValuesError::kNotText},
      {"an encoded surrogate", "\"k\" \"\xED\xA0\x80\"",
       KeyValuesError::kNotText},
      {"UTF-8 cut in a character", "\"k\" \"\xE5\x8F",
       KeyValuesError::kNotText},
      {"a quote left open", "\"AppState\" { \"installdir\" \"cut",
       KeyValuesError::kUnclosedQuote},
      {"a quote ended by an escaped quote", "\"k\" \"v\\\"",
       KeyValuesError::kUnclosedQuote},
      {"a block left open", "\"AppState\" { \"a\" \"b\"",
       KeyValuesError::kUnclosedBlock},
      {"a closing brace too many", "\"a\" { } }", KeyValuesError::kStrayClose},
      {"a key without a value", "\"a\" \"b\" \"c\"",
       KeyValuesError::kMissingValue},
      {"a key before a closing brace", "\"a\" { \"b\" }",
       KeyValuesError::kMissingValue},
      {"a block without a key", "{ \"a\" \"b\" }",
       KeyValuesError::kMissingValue},
      {"nested one level too deep", deep, KeyValuesError::kTooDeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyValue> entries = {Pair(u"left", u"over")};
    EXPECT_EQ(ReadKeyValues(c.text, &entries), c.error);
    EXPECT_TRUE(entries.empty());
  }
}

TEST(KeyValuesTest, TakesBlocksAsDeepAsTheLimit) {
  std::string text;
  for (int i = 0; i < kMaxKeyValuesDepth; ++i)
    text += "\"k\" { ";
  text += "\"x\" \"y\" " +
          std::string(static_cast<size_t>(kMaxKeyValuesDepth), '}');
  std::vector<KeyValue> entries;
  EXPECT_EQ(ReadKeyValues(text, &entries), KeyValuesError::kNone);
  EXPECT_EQ(ReadKeyValues("\"k\" { " + text + "}", &entries),
            KeyValuesError::kTooDeep);
}

TEST(KeyValuesTest, FindsValuesAsTheClientDoes) {
  std::vector<KeyValue> entries;
  ASSERT_EQ(ReadKeyValues("\"appstate\" { \"InstallDir\" \"first\" "
                          "\"installdir\" \"second\" \"Block\" { } }",
                          &entries),
            KeyValuesError::kNone);
  const std::u16string* found =
      FindValue(entries, {u"AppState", u"installdir"});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, u"first");
  EXPECT_EQ(FindValue(entries, {u"AppState"}), nullptr);
  EXPECT_EQ(FindValue(entries, {u"AppState", u"block"}), nullptr);
  EXPECT_EQ(FindValue(entries, {u"AppState", u"missing"}), nullptr);
  EXPECT_EQ(FindValue(entries, {u"AppState", u"installdir", u"deeper"}),
            nullptr);
}

}  // namespace
