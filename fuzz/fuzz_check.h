// What the fuzzers share: trapping on a broken promise.
#pragma once

#include <cstdio>

namespace fuzzing {

// Names the promise before trapping, so that a crash says what broke.
inline void Check(bool ok, const char* promise = "") {
  if (ok)
    return;
  fprintf(stderr, "broken: %s\n", promise);
  __builtin_trap();
}

}  // namespace fuzzing
