// Text tests with Windows' rules for names: case is folded the way the
// file system folds it for the scripts that have case.
#pragma once

#include <string_view>

// Upper-case form of one UTF-16 unit (ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic); every other unit is returned as it is.
char16_t FoldCase(char16_t c);

// StrCmpNIW(text, prefix, prefix length) == 0: the first prefix.size()
// units of `text` equal `prefix` without regard to case.
bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix);

// Whole-name equality without regard to case.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

// The wildcard rule of a directory search applied to a long name alone:
// "*" stands for any run of units, "?" for one unit, other units match
// without regard to case; "*.*" matches every name, with a dot or not.
bool MatchesNamePattern(std::u16string_view name, std::u16string_view pattern);
