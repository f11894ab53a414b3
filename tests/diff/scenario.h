// A scenario of the differential suite: one café machine, written in the
// line format of tests/lines/line_format.h, and beside it, in NAME.expected,
// the report (tests/diff/scenario_report.h) a run on it gives. Only this
// reader reads it; the Wine suite gets the scenario laid out flat from
// `quorvel_scenario --layout`.
//
// Of the shared layout lines a scenario takes these, as shown:
//
//   drive       D                    drive D:, E: or F: is used
//   dir         PATH  [ATTRS]        a folder, parents made
//   file        PATH  TEXT  [ATTRS]  a file holding TEXT
//   utf16       PATH  TEXT  [ATTRS]  [no-mark]
//   link        PATH  TARGET         a directory link made before the run
//
// ATTRS are some of R, H and S, added to what the entry has once
// everything is laid out. A scenario's own lines:
//
//   client      PATH                 the stand-in Steam client program
//   patch       PATH                 a registry patch that records PATH
//   arg         TEXT                 one command-line argument
//   wine-links  create-nothing,unremovable
//
// "wine-links" says, in one place, what must differ from Windows only
// because Wine creates no directory link and cannot remove a Unix
// symlink; the in-memory machine then behaves the same way.
//
// A PATH written after "\\?\" is made literally on both machines: its
// names may end in a dot or a blank or name a device ("\\?\D:\x\lib.").
// A link target is always a plain path.
//
// On C: only C:\Cafe (the executable's folder) and C:\Fendragate may be
// used. A name is spelled the same way everywhere in a scenario, link
// targets included: Unix keeps two spellings apart where Windows does not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diff {

enum class EntryKind { kFolder, kFile, kLink, kClient, kPatch };

struct Entry {
  EntryKind kind = EntryKind::kFolder;
  std::u16string path;
  std::string bytes;      // files, clients and patches
  std::u16string target;  // links
  bool literal = false;   // `path` was written after "\\?\"
};

struct AttributeSetting {
  std::u16string path;
  uint32_t attributes = 0;  // read-only, hidden and system bits
  bool literal = false;
};

struct Scenario {
  std::string name;
  std::vector<char16_t> drives;  // besides C:, in order of declaration
  std::vector<Entry> entries;    // in file order
  std::vector<AttributeSetting> attributes;
  std::vector<std::u16string> arguments;
  bool links_create_nothing = false;
  bool links_unremovable = false;
};

// The bytes that stand for the client program in the in-memory machine.
extern const char kClientBytes[];

// The registry patch for the `index`-th patch line (from 0) of scenario
// `name`: it sets HKCU\Software\QuorvelTest value `name` to "patch<index>".
std::string PatchBytes(std::string_view name, int index);

// Reads `text`, the content of scenario `name`; false with a message that
// names the line when a line is malformed.
bool ParseScenario(std::string_view name,
                   std::string_view text,
                   Scenario* out,
                   std::string* error);

}  // namespace diff
