/*
 * Thin wrappers that call the formatter and encoder in base/ and return their output as whole
 * strings.
 */
#include "tests/fake/whole_text.h"

#include <limits>

#include "base/format.h"

namespace fake {

std::u16string FormatDecimal(uint64_t value) {
  const FormatArg args[] = {value};
  return FormatText(u"%llu", args);
}

std::u16string FormatClock(int hour, int minute, int second) {
  char16_t clock[kClockLength];
  FormatClockInto(hour, minute, second, clock);
  return std::u16string(clock, kClockLength);
}

std::string EncodeText(TextEncoding encoding, std::u16string_view text) {
  std::string out;
  // The limit is the largest size_t, so no size a text can have reaches it.
  AppendEncodedText(encoding, text, std::numeric_limits<size_t>::max(), &out);
  return out;
}

}  // namespace fake
