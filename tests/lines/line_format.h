// The line format that the contract's cases (tests/contract/cases.txt)
// and the differential scenarios (tests/scenarios/*.scn) are written in,
// and the layout lines the two share. Each adds directives of its own
// (tests/contract/contract_cases.h, tests/diff/scenario.h) and says what
// its fields may hold beyond what is read here; only this reader splits
// lines and fields and reads PATH, TEXT and ATTRS fields.
//
// One directive per line, its fields after it, each separated by one tab
// (a field may be empty or end in blanks); a CR before the LF is dropped;
// empty lines and lines starting with "#" are skipped.
//
//   PATH   as written, with backslashes, in UTF-8; "\\?\" stays part of it
//   TEXT   bytes, with the C escapes \\ \t \n \r \" and \xNN (one byte);
//          any other backslash is an error
//   ATTRS  some of R, H, S and A (read-only, hidden, system, archive),
//          each once, or "-" for none
//
// In a PATH or TEXT field "<N*c>" stands for N units of the printable
// ASCII character c, N from 1 to 100000: "D:\<200*a>". Repeats are
// expanded before escapes are taken, so "\x3C" writes a "<" that starts
// none.
//
// The layout lines both share; optional fields follow the required ones
// in any order, each at most once:
//
//   drive      X  [no-media]               drive X:, its media out
//   dir        PATH  [ATTRS]               a folder, parents made
//   file       PATH  TEXT  [ATTRS]         a file holding TEXT
//   utf16      PATH  TEXT  [ATTRS]  [no-mark]
//                                          FF FE and the UTF-16LE of the
//                                          UTF-8 TEXT; FF FE left out
//                                          with "no-mark"
//   link       PATH  TARGET                a directory link to TARGET, a
//                                          PATH
//   file-link  PATH  TARGET                a file link
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lines {

struct Line {
  int number = 0;  // from 1
  std::string directive;
  std::vector<std::string> fields;  // after the directive, as written
};

// The fields of `line`, separated by one tab each.
std::vector<std::string_view> SplitFields(std::string_view line);

// The lines of `text`, split at each LF, which is dropped; no line after
// a last LF.
std::vector<std::string_view> SplitLines(std::string_view text);

// The directive lines of `text`, numbered as they stand in it.
std::vector<Line> ReadLines(std::string_view text);

// `field` with every "<N*c>" expanded; false for a count out of range.
bool ExpandRepeats(std::string_view field, std::string* out);

// The bytes a TEXT field stands for; false when it is malformed, with
// `error` saying how.
bool ReadText(std::string_view field, std::string* bytes, std::string* error);

// The UTF-16 of a PATH field; false when it is empty or malformed.
bool ReadPath(std::string_view field, std::u16string* path);

// `bytes` shown with the escapes of a TEXT field: backslashes doubled,
// control bytes and non-ASCII as \xNN.
std::string TextField(std::string_view bytes);

// The bits of an ATTRS field; false when it is none.
bool ReadAttributes(std::string_view field, uint32_t* attributes);

// The message for a directive that a format does not know.
std::string UnknownDirective(std::string_view directive);

enum class LaidKind { kDrive, kFolder, kFile, kLink, kFileLink };

// What one shared layout line lays out.
struct Laid {
  LaidKind kind = LaidKind::kFolder;
  char16_t drive = 0;  // kDrive: the letter, upper case
  bool media = true;   // kDrive: false with "no-media"
  std::u16string path;
  std::string bytes;      // kFile: the bytes, a utf16 line's resolved
  std::u16string target;  // links
  std::optional<uint32_t> attributes;  // when an ATTRS field is written
};

bool IsLayoutDirective(std::string_view directive);

// Reads a line whose directive is a layout directive; false with a
// message when it is malformed.
bool ReadLaid(const Line& line, Laid* laid, std::string* error);

}  // namespace lines
