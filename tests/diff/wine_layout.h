// A scenario flat, as the Wine suite lays it out on disk: one line for
// each thing to make, in the order to make it, fields separated by one
// tab, text and bytes in hex (paths as UTF-8):
//
//   drive   D
//   dir     PATH
//   file    PATH  BYTES       utf16 and patch lines resolved to their bytes
//   patch   PATH  BYTES       a file that is also a registry patch
//   client  PATH              the stand-in client program
//   link    PATH  TARGET
//   attrib  PATH  LETTERS     some of R, H and S
//   arg     TEXT
//
// Wine's own link behaviour needs no line.
#pragma once

#include <string>

#include "tests/diff/scenario.h"

namespace diff {

std::string WineLayout(const Scenario& scenario);

}  // namespace diff
