// What a run left, as found and not yet normalised: the Wine suite writes
// it from the disk, the in-memory side builds it from its machine, and
// one renderer (tests/diff/scenario_report.h) makes the report of both.
//
// As text, one record a line, fields separated by one tab, text and
// bytes in hex (paths and targets as UTF-8):
//
//   exit            CODE                 the exit code, in decimal
//   client-program  BYTES                the stand-in client program
//   registry        TEXT                 the value the scenario's patches
//                                        set, when it is there
//   client-record   BYTES                what the stand-in client wrote
//                                        when it was started
//   started         TEXT                 the command line of another
//                                        started program
//   dir             PATH  ATTRIBUTES     a folder, its attributes in hex
//   file            PATH  ATTRIBUTES  BYTES
//   link            PATH  TARGET         a link, not entered
//
// The entries are C:\Cafe and C:\Fendragate with everything below them
// and everything below the roots of D:, E: and F:, in any order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diff {

enum class DumpedKind { kFolder, kFile, kLink };

struct DumpedEntry {
  DumpedKind kind = DumpedKind::kFolder;
  std::u16string path;
  uint32_t attributes = 0;  // folders and files
  std::string bytes;        // files
  std::u16string target;    // links
};

struct RunDump {
  int exit_code = 0;
  std::optional<std::string> client_program;
  std::optional<std::string> registry_value;
  std::optional<std::string> client_record;
  std::vector<std::string> other_processes;
  std::vector<DumpedEntry> entries;
};

// Reads the text form; false with a message that names the line when a
// line is malformed or there is no exit line.
bool ParseRunDump(std::string_view text, RunDump* out, std::string* error);

}  // namespace diff
