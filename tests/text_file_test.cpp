#include "guard/text_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fake/test_text.h"

#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/whole_text.h"

namespace {

// Opens `path` in the executable's folder, held as the run holds it.
bool OpenIn(const char16_t* path, TextEncoding encoding,
            guard::TextFile* file) {
  guard::HeldFolder folder;
  PathBuffer buffer;
  return folder.HoldFound(u"C:\\Cafe") && buffer.Assign(path) &&
         guard::OpenTextFile(folder, buffer, encoding, file);
}

constexpr char16_t kPath[] = u"C:\\Cafe\\out.txt";

uint64_t Count(const char* operation) {
  const auto& counts = fake::OperationCounts();
  auto found = counts.find(operation);
  return found == counts.end() ? 0 : found->second;
}

// Writes and closes made on any file so far.
uint64_t FileCalls() { return Count("WriteToFile") + Count("CloseFile"); }

std::u16string Repeat(std::u16string_view piece, size_t times) {
  std::u16string out;
  for (size_t i = 0; i < times; ++i)
    out += piece;
  return out;
}

class TextFileTest : public testing::Test {
 protected:
  void SetUp() override { fake::ResetCafe(); }
};

// What the file must hold is what one write per text would have left.
TEST_F(TextFileTest, BytesAreThoseOfOneWritePerText) {
  const std::u16string line = u"08:05:09\t游戏目录:E:\\mystream\\GameB\n";
  const std::u16string pair = u"\U0001F600";
  struct Case {
    const char* what;
    TextEncoding encoding;
    std::vector<std::u16string> texts;
  } cases[] = {
      {"nothing", TextEncoding::kUtf16Le, {}},
      {"a few lines", TextEncoding::kUtf16Le, {line, u"", line + u"\r\n"}},
      {"lines well past the buffer", TextEncoding::kUtf16Le,
       std::vector<std::u16string>(5000, line)},
      {"one text larger than the buffer between small ones",
       TextEncoding::kUtf8,
       {line, Repeat(u"平\n", guard::kTextFileBufferSize), line}},
      {"surrogate pairs and lone halves across refills", TextEncoding::kUtf8,
       std::vector<std::u16string>(
           20000, pair + std::u16string(1, char16_t(0xD800)) + u"x")},
      {"texts that fill the buffer exactly", TextEncoding::kUtf8,
       std::vector<std::u16string>(
           3, Repeat(u"a", guard::kTextFileBufferSize / 4))},
  };
  for (const Case& c : cases) {
    SetUp();
    guard::TextFile file;
    ASSERT_TRUE(OpenIn(kPath, c.encoding, &file)) << c.what;
    std::string expected = ByteOrderMark(c.encoding);
    for (const std::u16string& text : c.texts) {
      guard::WriteText(&file, text);
      expected += fake::EncodeText(c.encoding, text);
    }
    guard::CloseTextFile(&file);
    EXPECT_EQ(fake::ReadFile(kPath), expected) << c.what;
    // Every write but the last carries a full buffer, short at most of
    // the bytes of one unit that did not fit.
    uint64_t most = expected.size() / (guard::kTextFileBufferSize - 3) + 1;
    EXPECT_LE(Count("WriteToFile"), most) << c.what;
    EXPECT_FALSE(fake::AnyFileOpen()) << c.what;
  }
}

TEST_F(TextFileTest, NothingReachesTheDiskBeforeCloseUnlessTheBufferFills) {
  guard::TextFile file;
  ASSERT_TRUE(OpenIn(kPath, TextEncoding::kUtf16Le, &file));
  for (int i = 0; i < 100; ++i) guard::WriteText(&file, u"a line\n");
  EXPECT_EQ(fake::ReadFile(kPath), "");
  guard::CloseTextFile(&file);
  // What fits the buffer goes in one write.
  EXPECT_EQ(Count("WriteToFile"), 1u);
  EXPECT_EQ(fake::ReadFile(kPath)->size(), 2u + 100 * 16);
}

// A file that is not open makes no call at all: the machine lets a write
// or close on what is not open pass, where on Windows a closed handle's
// value may by then be another file's.
TEST_F(TextFileTest, FileThatIsNotOpenWritesNothing) {
  guard::TextFile never_opened;
  uint64_t calls = FileCalls();
  guard::WriteText(&never_opened, u"lost");
  guard::CloseTextFile(&never_opened);
  EXPECT_EQ(FileCalls(), calls);

  fake::MakeUncreatable(kPath);
  guard::TextFile refused;
  EXPECT_FALSE(OpenIn(kPath, TextEncoding::kUtf8, &refused));
  calls = FileCalls();
  guard::WriteText(&refused, u"lost");
  guard::CloseTextFile(&refused);
  EXPECT_EQ(FileCalls(), calls);
  EXPECT_FALSE(fake::KindOf(kPath));

  constexpr char16_t kOther[] = u"C:\\Cafe\\other.txt";
  guard::TextFile closed;
  ASSERT_TRUE(OpenIn(kOther, TextEncoding::kUtf8, &closed));
  guard::WriteText(&closed, u"kept\n");
  guard::CloseTextFile(&closed);
  calls = FileCalls();
  guard::WriteText(&closed, u"lost");
  guard::CloseTextFile(&closed);
  EXPECT_EQ(FileCalls(), calls);
  EXPECT_EQ(fake::ReadFile(kOther), "\xEF\xBB\xBFkept\r\n");
}

}  // namespace
