#include "guard/text_file.h"

#include <algorithm>
#include <optional>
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
    size_t largest = 0;
    uint64_t larger_than_the_buffer = 0;
    for (const std::u16string& text : c.texts) {
      guard::WriteText(&file, text);
      std::string bytes = fake::EncodeText(c.encoding, text);
      expected += bytes;
      if (bytes.size() > guard::kTextFileBufferSize)
        ++larger_than_the_buffer;
      else
        largest = std::max(largest, bytes.size());
    }
    EXPECT_TRUE(guard::CloseTextFile(&file)) << c.what;
    EXPECT_EQ(fake::ReadFile(kPath), expected) << c.what;
    // Every write but the last carries a full buffer, short at most of
    // one text that did not fit whole, or of the bytes of one unit where
    // a text larger than the buffer is cut.
    uint64_t most = expected.size() / (guard::kTextFileBufferSize - largest - 3) + 1 +
                    larger_than_the_buffer;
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

// A file cut short after any of its writes ends where a text ends: lines
// are never cut, unless one is larger than the whole buffer.
TEST_F(TextFileTest, EveryWriteEndsAtTheEndOfAText) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < 4000; ++i)
    texts.push_back(u"08:05:09\t游戏目录:E:\\mystream\\Game" +
                    std::u16string(static_cast<size_t>(i % 37), u'x') + u"\n");
  std::vector<size_t> ends = {2};
  std::string all = "\xFF\xFE";
  for (const std::u16string& text : texts) {
    all += fake::EncodeText(TextEncoding::kUtf16Le, text);
    ends.push_back(all.size());
  }
  std::vector<size_t> written;
  fake::SetBetweenOperations([&] {
    std::optional<std::string> bytes = fake::ReadFile(kPath);
    if (bytes && (written.empty() || written.back() != bytes->size()))
      written.push_back(bytes->size());
  });
  guard::TextFile file;
  ASSERT_TRUE(OpenIn(kPath, TextEncoding::kUtf16Le, &file));
  for (const std::u16string& text : texts)
    guard::WriteText(&file, text);
  EXPECT_TRUE(guard::CloseTextFile(&file));
  fake::SetBetweenOperations(nullptr);
  EXPECT_EQ(fake::ReadFile(kPath), all);
  EXPECT_GT(written.size(), 3u);
  for (size_t size : written)
    EXPECT_TRUE(size == 0 || std::count(ends.begin(), ends.end(), size) == 1)
        << size;
}

// A write that fails is known: nothing more is written after it, and
// the file says so when it is written out and closed.
TEST_F(TextFileTest, FailedWriteIsKnownAndNothingFollowsIt) {
  fake::AddDrive(u'D');
  fake::AddDirectory(u"D:\\w");
  guard::HeldFolder folder;
  ASSERT_TRUE(folder.HoldFound(u"D:\\w"));
  PathBuffer path;
  ASSERT_TRUE(path.Assign(u"D:\\w\\out.txt"));
  guard::TextFile file;
  ASSERT_TRUE(guard::OpenTextFile(folder, path, TextEncoding::kUtf8, &file));
  EXPECT_TRUE(guard::WriteOutText(&file));
  fake::FillDriveAfter(u'D', 10);
  guard::WriteText(&file, u"0123456789abcdef\n");
  EXPECT_FALSE(guard::WriteOutText(&file));
  uint64_t writes = Count("WriteToFile");
  guard::WriteText(&file, u"more\n");
  EXPECT_FALSE(guard::CloseTextFile(&file));
  EXPECT_EQ(Count("WriteToFile"), writes);
  EXPECT_FALSE(fake::AnyFileOpen());
}

}  // namespace
