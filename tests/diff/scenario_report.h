// The report of what a run left (tests/diff/run_dump.h), normalised to
// what can be seen both in the in-memory machine and on the disk under
// Wine. Both sides are rendered here; the two texts are compared line
// by line.
//
//   exit 0
//   processes
//     registry import: D:\mystream\Steam平台\gamepatch\reg.cfg
//     client: C:\Fendragate\8007\steam.exe -noverifyfiles
//   tree
//     C:\Cafe  dir
//     C:\Cafe\Quorvel.log  file 2 utf-16le
//     ...
//
// The registry value "patch<k>" reads as the path of the scenario's k-th
// patch, and the client as the command line in its record. The tree
// covers C:\Cafe (without the executable), C:\Fendragate and the drives
// the scenario declares or the dump has entries on, depth first in NTFS
// listing order (names compared unit by unit, case folded), links not
// entered. A file shows its size, +R +H +S, and its text line by line
// after "| " with C escapes: UTF-16LE after FF FE, UTF-8 after EF BB BF,
// or plain UTF-8; other bytes in hex. The run log's times read HH:MM:SS;
// in a libraryfolders.vdf every random identifier reads R<k>, k counting
// distinct values in file order (so the header and entry 0 share R0), and
// its size reads "*", as does the size of the client program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/diff/run_dump.h"
#include "tests/diff/scenario.h"

namespace diff {

std::string ReportRun(const Scenario& scenario, const RunDump& dump);

// One file of the tree: its size ("*" when masked), the name of its
// encoding (empty for an empty file, "client" for the client program)
// and its content lines without the "| ".
struct RenderedFile {
  std::string size;
  std::string encoding;
  std::vector<std::string> lines;
};

// `client_program`, when known, is the bytes of the stand-in client.
RenderedFile RenderFile(std::u16string_view path,
                        const std::string& bytes,
                        const std::optional<std::string>& client_program);

}  // namespace diff
