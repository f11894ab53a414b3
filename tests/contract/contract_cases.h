// The contract the in-memory machine keeps with Windows, as data: each
// case of tests/contract/cases.txt lays out a few entries and runs steps
// of the platform seam on them, each with the result Windows gives. The
// same cases run on the in-memory machine and, under Wine, on the Win32
// layer; only this reader reads the file.
//
// The cases are written in the line format of tests/lines/line_format.h,
// whose layout lines (drive, dir, file, utf16, link, file-link) they lay
// out on drives C: and D:, D: for the cases' own entries; ATTRS are set
// as the entry is made, none when left out. A case starts with "case
// NAME" and holds its layout, then its steps; besides the shared layout
// lines it takes:
//
//   wine        TEXT                  Wine 8 differs: what it gives, and
//                                     why the case's result is Windows'
//   kind        X  KIND               drive X: is of KIND, not a fixed
//                                     disk (a name drive-kind gives)
//   short-names off                   D: makes no 8.3 names
//   other-name  PATH                  the file gets a second name elsewhere
//   open        PATH                  another opener writes the file
//   hold        PATH  keeping|removing [going]  another opener holds the
//                                     entry itself; "going": and has it
//                                     removed when the hold ends
//   do          OPERATION  ARGUMENTS...  EXPECTED
//
// A step's arguments are PATH fields, or TEXT fields where the operation
// takes text; "<N*c>" in an expected result stands for N units c too.
// The operations and what they give are listed in contract_runner.h. A
// case never depends on another: each starts on an empty machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/lines/line_format.h"

namespace contract {

// A layout line as written, and what it lays out when it is one of the
// shared layout lines.
struct LayoutLine {
  lines::Line line;
  std::optional<lines::Laid> laid;
};

struct Case {
  int number = 0;  // line of "case"
  std::string name;
  std::string wine_differs;  // empty when Wine gives the same
  std::vector<LayoutLine> layout;
  std::vector<lines::Line> steps;
};

// Reads the cases of `text`; false with a message naming the line.
bool ReadCases(std::string_view text, std::vector<Case>* cases,
               std::string* error);

// The UTF-16 of a PATH field; empty when the field is not well-formed.
std::u16string PathOf(std::string_view field);

// UTF-16 of the UTF-8 `text`, empty when it is not well-formed.
std::u16string Utf16Of(std::string_view text);

}  // namespace contract
