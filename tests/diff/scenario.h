// A scenario of the differential suite: one café machine described in a
// small line format. Only this reader reads it; the Wine suite gets the
// scenario laid out flat from `quorvel_scenario --layout`.
//
// One directive per line, fields separated by one tab; empty lines and
// lines starting with "#" are skipped. Paths are written as they are,
// with backslashes; text fields take C escapes (\\ \t \n \r \" \xNN).
//
//   drive       D                    drive D:, E: or F: is used
//   dir         PATH                 a folder, parents made
//   file        PATH  TEXT           a file holding the UTF-8 of TEXT
//   utf16       PATH  TEXT           a file holding FF FE and UTF-16LE TEXT
//   attrib      PATH  LETTERS        R, H, S set on an entry made above
//   link        PATH  TARGET         a directory link made before the run
//   client      PATH                 the stand-in Steam client program
//   patch       PATH                 a registry patch that records PATH
//   arg         TEXT                 one command-line argument
//   wine-links  create-nothing,unremovable
//
// "wine-links" says, in one place, what must differ from Windows only
// because Wine creates no directory link and cannot remove a Unix
// symlink; the in-memory machine then behaves the same way.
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
};

struct AttributeSetting {
  std::u16string path;
  uint32_t attributes = 0;  // read-only, hidden and system bits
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

// The fields of `line`, separated by one tab each.
std::vector<std::string_view> SplitFields(std::string_view line);

// The lines of `text`, split at each LF, which is dropped; no line after
// a last LF.
std::vector<std::string_view> SplitLines(std::string_view text);

// Reads `text`, the content of scenario `name`; false with a message that
// names the line when a line is malformed.
bool ParseScenario(std::string_view name,
                   std::string_view text,
                   Scenario* out,
                   std::string* error);

}  // namespace diff
