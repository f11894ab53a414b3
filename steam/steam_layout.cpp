#include "steam/steam_layout.h"

#include <string>

namespace {

// The decimal digits of a number from 1 to 9999, no leading zero.
bool IsTemporaryNumber(std::u16string_view digits) {
  if (digits.empty() || digits.size() > 4 || digits[0] == u'0')
    return false;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9')
      return false;
  }
  return true;
}

}  // namespace

bool IsRunTemporaryName(std::u16string_view name) {
  std::u16string_view prefix = kTemporaryNamePrefix;
  std::u16string_view suffix = kTemporaryNameSuffix;
  if (name.size() <= prefix.size() + suffix.size() ||
      !name.starts_with(prefix) || !name.ends_with(suffix))
    return false;
  return IsTemporaryNumber(name.substr(
      prefix.size(), name.size() - prefix.size() - suffix.size()));
}

bool FormTemporaryName(int number, PathBuffer* out) {
  out->Clear();
  if (number < kFirstTemporaryNumber || number > kLastTemporaryNumber)
    return false;
  std::u16string digits;
  for (int rest = number; rest > 0; rest /= 10)
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
  return out->Assign(kTemporaryNamePrefix) && out->Append(digits) &&
         out->Append(kTemporaryNameSuffix);
}
