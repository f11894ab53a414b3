// The contract the in-memory machine keeps with Windows, as data: each
// case of tests/contract/cases.txt lays out a few entries and runs steps
// of the platform seam on them, each with the result Windows gives. The
// same cases run on the in-memory machine and, under Wine, on the Win32
// layer; only this reader reads the file.
//
// One directive per line, fields separated by one tab; empty lines and
// lines starting with "#" are skipped. A case starts with "case NAME"
// and holds its layout, then its steps:
//
//   wine        TEXT                  Wine 8 differs: what it gives, and
//                                     why the case's result is Windows'
//   drive       X  [no-media] [KIND]  drive X: besides C: and D:, a fixed
//                                     disk unless KIND names another kind
//                                     (as drive-kind gives them)
//   short-names off                   D: makes no 8.3 names
//   dir         PATH  [ATTRS]         a folder, parents made
//   file        PATH  TEXT  [ATTRS]   a file holding TEXT
//   utf16       PATH  TEXT  [no-mark] FF FE and the UTF-16LE of TEXT
//   link        PATH  TARGET          a directory link
//   file-link   PATH  TARGET          a file link
//   other-name  PATH                  the file gets a second name elsewhere
//   open        PATH                  another opener writes the file
//   hold        PATH  keeping|removing [going]  another opener holds the
//                                     entry itself; "going": and has it
//                                     removed when the hold ends
//   do          OPERATION  ARGUMENTS...  EXPECTED
//
// ATTRS are letters R, H, S, A or "-" for none. Paths are written as they
// are, with backslashes; "<N*c>" in a path or an expected result stands
// for N units c. TEXT,
// profile names and expected contents take C escapes (\\ \t \n \r \xNN
// for one byte). The operations and what they give are listed in
// contract_runner.h. A case never depends on another: each starts on an
// empty machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace contract {

struct Line {
  int number = 0;
  std::string directive;
  std::vector<std::string> fields;  // after the directive, as written
};

struct Case {
  int number = 0;  // line of "case"
  std::string name;
  std::string wine_differs;  // empty when Wine gives the same
  std::vector<Line> layout;
  std::vector<Line> steps;
};

// Reads the cases of `text`; false with a message naming the line.
bool ReadCases(std::string_view text, std::vector<Case>* cases,
               std::string* error);

// The bytes a TEXT field stands for, its C escapes taken.
std::string Unescape(std::string_view text);

// `bytes` written back as a TEXT field: control bytes and non-ASCII as
// \xNN, backslashes doubled.
std::string Escape(std::string_view bytes);

// The UTF-16 of a PATH field, "<N*c>" expanded; empty when the field is
// not well-formed.
std::u16string PathOf(std::string_view field);

// `field` with every "<N*c>" expanded; empty when a count is no number.
std::string ExpandRepeats(std::string_view field);

// UTF-16 of the UTF-8 `text`, empty when it is not well-formed.
std::u16string Utf16Of(std::string_view text);

}  // namespace contract
