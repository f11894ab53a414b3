// The run's own formatter and encoder over whole texts, for tests that
// need a value the product would write: a game's serial, a clock, the
// bytes of a text. Checks of the formatter and encoder themselves use
// tests/fake/test_text.h instead, which shares none of their code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/encoding.h"

namespace fake {

std::u16string FormatDecimal(uint64_t value);

// "HH:MM:SS".
std::u16string FormatClock(int hour, int minute, int second);

std::string EncodeText(TextEncoding encoding, std::u16string_view text);

}  // namespace fake
