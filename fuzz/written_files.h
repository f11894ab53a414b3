// The form of the two text files a run writes.
#pragma once

#include <optional>
#include <string>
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

// Whether the file after a run is one the run wrote: its bytes changed,
// or they are what the run before on the same café wrote there, since
// equal draws write the same library file again.
bool CountsAsRewritten(const std::optional<std::string>& before,
                       const std::optional<std::string>& after,
                       const std::optional<std::string>& earlier_run_wrote);

// Traps unless `bytes` is a well-formed library file; returns its entries.
LibraryShape CheckLibraryFile(const std::string& bytes);

// Traps unless `bytes` is a well-formed run log whose lines carry `time`;
// returns the lines without their times.
std::vector<std::u16string> CheckRunLog(const std::string& bytes,
                                        const platform::LocalTime& time);

}  // namespace fuzzing
