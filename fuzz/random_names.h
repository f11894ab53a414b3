// Names for the folders and files of a random café.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace fuzzing {

std::u16string Repeat(std::u16string_view unit, size_t count);

// 1 to `max` units of a small ASCII alphabet (dots, blanks, "_", "~").
std::u16string ConsumeAscii(FuzzedDataProvider* in, size_t max);

// A few Han characters, sometimes with ASCII after them.
std::u16string ConsumeChinese(FuzzedDataProvider* in);

// "Steam平台" in some letter case, sometimes with more after it.
std::u16string ConsumeSteamLikeName(FuzzedDataProvider* in);

// Any of the shapes: ASCII, Chinese, Steam-like, half surrogate pairs,
// long enough to meet the path limit, letters whose case folds, raw units.
// Never holds "[" or "]", which would make tree dump lines ambiguous.
std::u16string ConsumeName(FuzzedDataProvider* in);

}  // namespace fuzzing
