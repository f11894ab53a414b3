#include "fuzz/written_files.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/by_path.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace {

// What a run does to a file, and whether it must show as written.
struct Case {
  const char16_t* path;
  void (*run)(const char16_t* path);
  bool written;
};

void Nothing(const char16_t*) {}

// Writes the bytes the file already holds, as equal draws do.
void WriteSameBytes(const char16_t* path) {
  std::string bytes = fake::ReadFile(path).value_or("");
  platform::EntryFacts facts;
  platform::File* file = by_path::OpenFileForWriting(path, false, &facts);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(platform::EmptyFile(file));
  EXPECT_TRUE(platform::WriteToFile(file, bytes.data(), bytes.size()));
  platform::CloseFile(file);
}

// Writes another file's bytes over it, as the library file's copy is made.
void CopyOver(const char16_t* path) {
  std::string bytes = fake::ReadFile(u"D:\\source.vdf").value_or("");
  platform::EntryFacts facts;
  platform::File* file = by_path::OpenFileForWriting(path, false, &facts);
  if (!file)
    return;
  EXPECT_TRUE(platform::EmptyFile(file));
  EXPECT_TRUE(platform::WriteToFile(file, bytes.data(), bytes.size()));
  platform::CloseFile(file);
}

TEST(WrittenFilesTest, AFileWrittenWithTheBytesItHadStillShowsAsWritten) {
  const Case cases[] = {
      {u"D:\\same.vdf", WriteSameBytes, true},
      {u"D:\\same.vdf", Nothing, false},
      {u"D:\\missing.vdf", CopyOver, true},
      {u"D:\\copied.vdf", CopyOver, true},
      {u"D:\\locked.vdf", CopyOver, false},  // read-only: the copy fails
      {u"D:\\locked.vdf", Nothing, false},
      {u"D:\\folder.vdf", Nothing, false},
  };
  for (const Case& c : cases) {
    fake::ResetCafeWithDrives(u"D");
    fake::AddFile(u"D:\\source.vdf", "same");
    fake::AddFile(u"D:\\same.vdf", "same");
    fake::AddFile(u"D:\\copied.vdf", "same");
    fake::AddFile(u"D:\\locked.vdf", "same",
                  platform::kAttributeReadOnly | platform::kAttributeHidden);
    fake::AddDirectory(u"D:\\folder.vdf");
    fuzzing::MarkUnwritten(c.path);
    c.run(c.path);
    EXPECT_EQ(fuzzing::WrittenSinceMark(c.path), c.written)
        << fake::Utf8(c.path);
    // The mark keeps the bits that decide whether a run may write.
    EXPECT_EQ(fake::AttributesOf(u"D:\\locked.vdf"),
              platform::kAttributeReadOnly | platform::kAttributeHidden);
  }
}

}  // namespace
