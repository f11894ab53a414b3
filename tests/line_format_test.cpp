// The one reader of the line format of the contract's cases and the
// scenarios: a field read wrongly would lay out another machine than the
// one written, on both sides of every comparison alike.
#include "tests/lines/line_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lines::Laid;
using lines::LaidKind;
using lines::Line;

TEST(LineFormatTest, LinesAndFieldsAsWritten) {
  std::vector<Line> read = lines::ReadLines(
      "# comment\r\n"
      "\n"
      "dir\tD:\\a \r\n"
      "\r\n"
      "file\tD:\\b\t\tR\n"
      "#dir\tD:\\c\n"
      "arg");
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].number, 3);
  EXPECT_EQ(read[0].directive, "dir");
  EXPECT_EQ(read[0].fields, std::vector<std::string>{"D:\\a "});
  EXPECT_EQ(read[1].number, 5);
  EXPECT_EQ(read[1].fields, (std::vector<std::string>{"D:\\b", "", "R"}));
  EXPECT_EQ(read[2].number, 7);
  EXPECT_TRUE(read[2].fields.empty());
}

TEST(LineFormatTest, TextTakesEscapesAndRepeatsOnly) {
  struct Case {
    std::string field;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"x\\ty\\r\\n\\\\\\\"\\x00\\xfF", true, std::string("x\ty\r\n\\\"\0\xFF", 9)},
      {"<3*a>b<1*<>", true, "aaab<"},
      {"<2*\\n>", true, "<2*\n>"},
      {"\\x3C2*a>", true, "<2*a>"},
      {"<x*a> <2*ab> <*a> 1<2*é>", true, "<x*a> <2*ab> <*a> 1<2*é>"},
      {"<100000*z>", true, std::string(100000, 'z')},
      {"<0*a>", false, ""},
      {"<100001*a>", false, ""},
      {"\\q", false, ""},
      {"\\x4", false, ""},
      {"\\xZZ", false, ""},
      {"end\\", false, ""},
  };
  for (const Case& c : cases) {
    std::string bytes;
    std::string error;
    EXPECT_EQ(lines::ReadText(c.field, &bytes, &error), c.ok) << c.field;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.field;
    } else {
      EXPECT_FALSE(error.empty()) << c.field;
    }
  }
  EXPECT_EQ(lines::TextField("a\tb\\\xFF\""), "a\\x09b\\\\\\xFF\"");
  std::string back;
  std::string error;
  ASSERT_TRUE(lines::ReadText(lines::TextField("a\tb\\\xFF\x7F"), &back, &error));
  EXPECT_EQ(back, "a\tb\\\xFF\x7F");
}

TEST(LineFormatTest, PathsExpandRepeatsAndKeepTheirSpelling) {
  std::u16string path;
  ASSERT_TRUE(lines::ReadPath("\\\\?\\D:\\<3*a>\\Steam平台.", &path));
  EXPECT_EQ(path, u"\\\\?\\D:\\aaa\\Steam平台.");
  EXPECT_FALSE(lines::ReadPath("", &path));
  EXPECT_FALSE(lines::ReadPath("D:\\\xFF", &path));
  EXPECT_FALSE(lines::ReadPath("D:\\<0*a>", &path));
}

TEST(LineFormatTest, AttributesAreLettersOnceOrADash) {
  struct Case {
    const char* field;
    bool ok;
    uint32_t bits;
  } cases[] = {
      {"R", true, 0x1}, {"HS", true, 0x6}, {"SHRA", true, 0x27},
      {"-", true, 0},   {"", false, 0},    {"RR", false, 0},
      {"r", false, 0},  {"RX", false, 0},  {"R-", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t bits = 0xFF;
    EXPECT_EQ(lines::ReadAttributes(c.field, &bits), c.ok) << c.field;
    if (c.ok) {
      EXPECT_EQ(bits, c.bits) << c.field;
    }
  }
}

Laid ReadOne(const std::string& text, std::string* error) {
  std::vector<Line> read = lines::ReadLines(text);
  Laid laid;
  laid.path = u"unread";
  if (read.size() != 1 || !lines::ReadLaid(read[0], &laid, error))
    laid.path = u"unread";
  return laid;
}

TEST(LineFormatTest, LayoutLinesTheTwoFormatsShare) {
  std::string error;
  Laid drive = ReadOne("drive\tF\tno-media", &error);
  EXPECT_EQ(drive.kind, LaidKind::kDrive);
  EXPECT_EQ(drive.drive, u'F');
  EXPECT_FALSE(drive.media);
  EXPECT_TRUE(ReadOne("drive\tE", &error).media);

  Laid folder = ReadOne("dir\tD:\\x\tHS", &error);
  EXPECT_EQ(folder.kind, LaidKind::kFolder);
  EXPECT_EQ(folder.path, u"D:\\x");
  EXPECT_EQ(folder.attributes, 0x6u);
  EXPECT_FALSE(ReadOne("dir\tD:\\x", &error).attributes.has_value());

  Laid file = ReadOne("file\tD:\\f\t<2*x>\\n\tA", &error);
  EXPECT_EQ(file.kind, LaidKind::kFile);
  EXPECT_EQ(file.bytes, "xx\n");
  EXPECT_EQ(file.attributes, 0x20u);

  // 游 is U+6E38.
  EXPECT_EQ(ReadOne("utf16\tD:\\u\t游\\n", &error).bytes,
            std::string("\xFF\xFE\x38\x6E\n\0", 6));
  Laid bare = ReadOne("utf16\tD:\\u\t游\tno-mark\tR", &error);
  EXPECT_EQ(bare.kind, LaidKind::kFile);
  EXPECT_EQ(bare.bytes, "\x38\x6E");
  EXPECT_EQ(bare.attributes, 0x1u);
  EXPECT_EQ(ReadOne("utf16\tD:\\u\tx\tR\tno-mark", &error).bytes,
            std::string("x\0", 2));

  Laid link = ReadOne("link\tD:\\l\tE:\\<2*t>", &error);
  EXPECT_EQ(link.kind, LaidKind::kLink);
  EXPECT_EQ(link.target, u"E:\\tt");
  EXPECT_EQ(ReadOne("file-link\tD:\\l\tE:\\t", &error).kind,
            LaidKind::kFileLink);
}

TEST(LineFormatTest, MalformedLayoutLinesAreRefused) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"folder\tD:\\x", "unknown directive \"folder\""},
      {"dir", "dir takes PATH [ATTRS]"},
      {"dir\tD:\\x\tR\tH", "dir takes PATH [ATTRS]"},
      {"dir\tD:\\x\textra", "dir takes PATH [ATTRS]"},
      {"file\tD:\\x", "file takes PATH TEXT [ATTRS]"},
      {"file\tD:\\x\ty\tno-mark", "file takes PATH TEXT [ATTRS]"},
      {"utf16\tD:\\x\ty\tno-mark\tno-mark",
       "utf16 takes PATH TEXT [ATTRS] [no-mark]"},
      {"link\tD:\\x\tD:\\y\tR", "link takes PATH TARGET"},
      {"link\tD:\\x", "link takes PATH TARGET"},
      {"drive\tF\tno-media\tno-media", "drive takes X [no-media]"},
      {"drive\tDE", "a drive is one letter, A to Z"},
      {"drive\td", "a drive is one letter, A to Z"},
      {"dir\t", "bad path: "},
      {"link\tD:\\x\t<0*a>", "bad path: <0*a>"},
      {"file\tD:\\x\t\\q", "bad escape"},
      {"utf16\tD:\\x\t\\xFF", "utf16 text is not UTF-8"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ReadOne(c.text, &error).path, u"unread") << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
