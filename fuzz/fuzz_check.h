// What the fuzzers share: trapping on a broken promise, and text folded
// the way the file system compares names.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/text_compare.h"

namespace fuzzing {

// Names the promise before trapping, so that a crash says what broke.
inline void Check(bool ok, const char* promise = "") {
  if (ok)
    return;
  fprintf(stderr, "broken: %s\n", promise);
  __builtin_trap();
}

inline std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    c = FoldCase(c);
  return out;
}

}  // namespace fuzzing
