// The form of the two text files a run writes: the library file and the
// run log.

#include "fuzz/written_files.h"

#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "platform/platform.h"
#include "tests/by_path.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fuzzing {

namespace {

// Lines of a text whose every line ends in CR LF; false on a bare CR or
// LF or a last line without its end.
bool SplitCrLfLines(std::string_view text,
                    std::vector<std::string_view>* lines) {
  size_t start = 0;
  while (start < text.size()) {
    // Whichever of CR and LF comes first is found, so a bare LF fails the test for CR and a bare
    // CR the test of the byte after it. Empty text passes with no lines.
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos || text[end] != '\r' ||
        end + 1 >= text.size() || text[end + 1] != '\n')
      return false;
    lines->push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return true;
}

// `"text"` at the start of `line`, taken off it.
bool TakeQuoted(std::string_view* line, std::string_view* text) {
  if (line->empty() || line->front() != '"')
    return false;
  // There are no escapes: the next quote closes the text, even after a backslash. For
  // `"path"<tab><tab>"x"`, close is 5, the text is path and the line keeps the two tabs and `"x"`.
  size_t close = line->find('"', 1);
  if (close == std::string_view::npos)
    return false;
  *text = line->substr(1, close - 1);
  line->remove_prefix(close + 1);
  return true;
}

constexpr char kLibraryPromise[] = "libraryfolders.vdf well formed";

constexpr char kLogPromise[] = "run log well formed";

void RecordValue(int depth, std::string_view key, std::string_view value,
                 LibraryShape* shape) {
  if (depth == 1 && key == "contentstatsid")
    shape->content_stats_id = value;
  // Values directly in an entry's block belong to the entry pushed last. Those in deeper blocks
  // are passed over, and a repeated key overwrites the earlier value.
  if (depth != 2 || shape->entries.empty())
    return;
  LibraryEntry& entry = shape->entries.back();
  if (key == "path")
    entry.path = value;
  else if (key == "label")
    entry.label = value;
  else if (key == "contentid")
    entry.content_id = value;
}

// One line of the library file, indented by `depth` tabs; updates the
// depth and whether a block may open next.
void CheckLibraryLine(std::string_view line, int* depth, bool* block_may_open,
                      LibraryShape* shape) {
  size_t tabs = line.find_first_not_of('\t');
  // An empty line or one of tabs alone gives npos, which must not reach remove_prefix.
  Check(tabs != std::string_view::npos, kLibraryPromise);
  line.remove_prefix(tabs);
  if (line == "{") {
    // A brace is indented like the name above it, so the opening one is compared before the depth
    // grows and the closing one after it shrinks. Entry "0" and both its braces have one tab, its
    // values two.
    Check(*block_may_open && static_cast<int>(tabs) == *depth, kLibraryPromise);
    ++*depth;
    *block_may_open = false;
    return;
  }
  Check(!*block_may_open, kLibraryPromise);
  if (line == "}") {
    Check(*depth > 0, kLibraryPromise);
    --*depth;
    Check(static_cast<int>(tabs) == *depth, kLibraryPromise);
    return;
  }
  Check(static_cast<int>(tabs) == *depth, kLibraryPromise);
  std::string_view key;
  Check(TakeQuoted(&line, &key), kLibraryPromise);
  if (line.empty()) {
    *block_may_open = true;
    // The entry is added at its name line, before its block opens, so that RecordValue finds it at
    // the back.
    if (*depth == 1)
      shape->entries.push_back({std::string(key), "", "", ""});
    return;
  }
  std::string_view value;
  Check(line.starts_with("\t\t"), kLibraryPromise);
  line.remove_prefix(2);
  // A third tab fails here, since the value must start with its quote; emptiness is tested after
  // TakeQuoted has shortened the line.
  Check(TakeQuoted(&line, &value) && line.empty(), kLibraryPromise);
  RecordValue(*depth, key, value, shape);
}

// Entry 0 is the fixed Steam path sharing the header's draw; the others
// are numbered on without gaps and name X:\\mystream\\<label>.
void CheckLibraryEntries(const LibraryShape& shape) {
  Check(!shape.entries.empty(), kLibraryPromise);
  const LibraryEntry& first = shape.entries[0];
  Check(first.path == "C:\\\\Fendragate\\\\8007" && first.label == "SteamRoot",
        kLibraryPromise);
  Check(!shape.content_stats_id.empty() &&
            shape.content_stats_id == first.content_id,
        kLibraryPromise);
  for (size_t i = 0; i < shape.entries.size(); ++i) {
    const LibraryEntry& entry = shape.entries[i];
    // Keys must be plain decimal positions, so a gap, a duplicate or a leading zero fails.
    Check(entry.key == std::to_string(i) && !entry.content_id.empty(),
          kLibraryPromise);
    if (i == 0)
      continue;
    std::string_view path = entry.path;
    // The size test keeps remove_prefix(4) in range. Any first character passes as the drive; the
    // backslashes are compared doubled, as the file holds them.
    Check(path.size() > 3 && path.substr(1, 3) == ":\\\\", kLibraryPromise);
    path.remove_prefix(4);
    Check(path == "mystream\\\\" + entry.label, kLibraryPromise);
  }
}

}  // namespace

void MarkUnwritten(std::u16string_view path) {
  std::u16string text(path);
  std::optional<uint32_t> attributes = fake::AttributesOf(text);
  if (fake::KindOf(text) != fake::NodeKind::kFile || !attributes)
    return;
  by_path::SetAttributes(text.c_str(),
                          *attributes & ~(platform::kAttributeArchive |
                                          platform::kAttributeNormal));
}

bool WrittenSinceMark(std::u16string_view path) {
  std::optional<uint32_t> attributes = fake::AttributesOf(path);
  return fake::KindOf(path) == fake::NodeKind::kFile && attributes &&
         (*attributes & platform::kAttributeArchive);
}

LibraryShape CheckLibraryFile(const std::string& bytes) {
  // This must hold before substr(3), which throws on fewer than three bytes.
  Check(bytes.starts_with("\xEF\xBB\xBF"), kLibraryPromise);
  std::string_view text = std::string_view(bytes).substr(3);
  Check(text.ends_with("}\r\n"), kLibraryPromise);
  std::u16string decoded;
  Check(fake::DecodeUtf8(text, &decoded), kLibraryPromise);
  std::vector<std::string_view> lines;
  Check(SplitCrLfLines(text, &lines), kLibraryPromise);
  Check(!lines.empty() && lines.front() == "\"libraryfolders\"",
        kLibraryPromise);
  int depth = 0;
  // The name on the first line is checked above, not by CheckLibraryLine, so the state starts as
  // if that line had just been read: only a brace may follow.
  bool block_may_open = true;
  LibraryShape shape;
  for (size_t i = 1; i < lines.size(); ++i) {
    Check(depth > 0 || i == 1,
          kLibraryPromise);  // nothing after the closing line
    CheckLibraryLine(lines[i], &depth, &block_may_open, &shape);
  }
  Check(depth == 0 && !block_may_open, kLibraryPromise);
  CheckLibraryEntries(shape);
  return shape;
}

// Checks the log's form and returns its lines without their times.
std::vector<std::u16string> CheckRunLog(const std::string& bytes,
                                        const platform::LocalTime& time) {
  Check(bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE',
        kLogPromise);
  Check(bytes.size() % 2 == 0, kLogPromise);
  std::u16string text = fake::FromUtf16Le(std::string_view(bytes).substr(2));
  char clock[16];
  snprintf(clock, sizeof clock, "%02d:%02d:%02d\t", time.hour, time.minute,
           time.second);
  std::u16string stamp(clock, clock + strlen(clock));
  // Each search below relies on this final LF: without it, find would give npos, end would wrap to
  // 0 and the loop would not finish.
  Check(text.empty() || text.back() == u'\n', kLogPromise);
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start) + 1;
    std::u16string_view line =
        std::u16string_view(text).substr(start, end - start);
    // One stamp serves every line, so a line logged with another second fails.
    Check(line.starts_with(stamp), kLogPromise);
    Check(line.size() >= 2 && line[line.size() - 2] == u'\r', kLogPromise);
    // The line is copied because `text` ends with this call; its CR LF stays on it.
    lines.emplace_back(line.substr(stamp.size()));
    start = end;
  }
  return lines;
}

}  // namespace fuzzing
