// The form of the two text files a run writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace fuzzing {

// What the library file says about its entries.
struct LibraryEntry {
  std::string key;
  std::string path;
  std::string label;
  std::string content_id;
};

struct LibraryShape {
  std::string content_stats_id;
  std::vector<LibraryEntry> entries;  // the blocks at depth 1
};

// Clears the archive bit of the file at `path`, its other bits kept.
// Windows sets the bit again whenever a file is written, so a file that
// a run writes with the very bytes it had (equal draws give the same
// library file) still shows that it was written.
void MarkUnwritten(std::u16string_view path);

// True when a file is at `path` that was written since MarkUnwritten.
bool WrittenSinceMark(std::u16string_view path);

// Traps unless `bytes` is a well-formed library file; returns its entries.
LibraryShape CheckLibraryFile(const std::string& bytes);

// Traps unless `bytes` is a well-formed run log whose lines carry `time`;
// returns the lines without their times.
std::vector<std::u16string> CheckRunLog(const std::string& bytes,
                                        const platform::LocalTime& time);

}  // namespace fuzzing
