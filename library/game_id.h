// The game ID carried in a manifest's file name, and whether the
// settings list it.
#pragma once

#include <string>
#include <string_view>

// Longest game ID a manifest name may give.
constexpr size_t kMaxGameIdLength = 11;

// The characters after the first "_" of `manifest_name` up to the next
// "." or the end; empty when the name begins with "_", has no "_", has
// nothing before the next ".", or the ID is longer than 11 units.
std::u16string ReadGameId(std::u16string_view manifest_name);

// True when `id` stands in `list` as a whole number: found there, with no
// decimal digit right before or right after it. An empty ID never counts.
bool IsListedGameId(std::u16string_view list, std::u16string_view id);
