#include "library/game_id.h"

std::u16string ReadGameId(std::u16string_view manifest_name) {
  size_t underscore = manifest_name.find(u'_');
  if (underscore == 0 || underscore == std::u16string_view::npos)
    return std::u16string();
  std::u16string_view rest = manifest_name.substr(underscore + 1);
  std::u16string_view id = rest.substr(0, rest.find(u'.'));
  if (id.empty() || id.size() > kMaxGameIdLength)
    return std::u16string();
  return std::u16string(id);
}

static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsListedGameId(std::u16string_view list, std::u16string_view id) {
  if (id.empty())
    return false;
  for (size_t at = list.find(id); at != std::u16string_view::npos;
       at = list.find(id, at + 1)) {
    size_t end = at + id.size();
    bool digit_before = at > 0 && IsDigit(list[at - 1]);
    bool digit_after = end < list.size() && IsDigit(list[end]);
    if (!digit_before && !digit_after)
      return true;
  }
  return false;
}
