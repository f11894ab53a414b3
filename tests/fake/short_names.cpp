// 8.3 short names as NTFS makes them where a drive has them on: a name
// that is not a valid 8.3 name gets an alias of its first six usable
// units, "~N" and the first three of its extension, and past ~4 two units,
// four hex digits of a hash and "~N". Only their shape and their
// uniqueness in the folder matter: listings match wildcards against them
// and paths may name an entry by them.
#include "tests/fake/machine_state.h"

namespace fake {
namespace {

bool IsShortNameUnit(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         (c >= u'0' && c <= u'9') ||
         std::u16string_view(u"!#$%&'()-@^_`{}~").find(c) !=
             std::u16string_view::npos;
}

bool AllShortNameUnits(std::u16string_view text) {
  for (char16_t c : text) {
    if (!IsShortNameUnit(c))
      return false;
  }
  return true;
}

bool IsValidShortName(std::u16string_view name) {
  size_t dot = name.find(u'.');
  std::u16string_view base = name.substr(0, dot);
  std::u16string_view extension =
      dot == std::u16string_view::npos ? u"" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3 ||
      (dot != std::u16string_view::npos && extension.empty()))
    return false;
  return AllShortNameUnits(base) && AllShortNameUnits(extension);
}

// Upper case, spaces and dots dropped, units 8.3 cannot hold as "_", at
// most `limit` of them.
std::u16string ShortUnits(std::u16string_view text, size_t limit) {
  std::u16string out;
  for (char16_t c : text) {
    if (out.size() == limit)
      break;
    if (c == u' ' || c == u'.')
      continue;
    out.push_back(IsShortNameUnit(c) ? FoldUnit(c) : u'_');
  }
  return out;
}

uint32_t NameHash(std::u16string_view name) {
  uint32_t hash = 2166136261u;
  for (char16_t c : Fold(name))
    hash = (hash ^ c) * 16777619u;
  return hash;
}

std::u16string Hex4(uint32_t value) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  for (int shift = 12; shift >= 0; shift -= 4)
    out.push_back(kDigits[(value >> shift) & 0xF]);
  return out;
}

}  // namespace

std::u16string NewShortName(const Node& folder, std::u16string_view name) {
  if (IsValidShortName(name))
    return std::u16string();
  // The extension starts at the last dot that is neither first nor last,
  // as Wine picks it.
  size_t dot = std::u16string_view::npos;
  for (size_t i = 1; i + 1 < name.size(); ++i) {
    if (name[i] == u'.')
      dot = i;
  }
  std::u16string base = ShortUnits(name.substr(0, dot), 6);
  if (base.empty())
    base = u"_";
  std::u16string extension;
  if (dot != std::u16string_view::npos)
    extension = ShortUnits(name.substr(dot + 1), 3);
  if (!extension.empty())
    extension = u"." + extension;
  uint32_t hash = NameHash(name);
  for (uint32_t n = 1;; ++n) {
    std::u16string stem =
        n <= 4 ? base : base.substr(0, 2) + Hex4(hash + (n - 5) / 9);
    char16_t number = static_cast<char16_t>(u'0' + (n <= 4 ? n : (n - 5) % 9 + 1));
    std::u16string candidate = stem + u'~' + number + extension;
    if (!folder.Find(candidate))
      return candidate;
  }
}

void SetShortNamesUnder(Node* folder, bool on) {
  for (auto& [key, child] : folder->children) {
    if (!child->short_name.empty())
      folder->by_short_name.erase(child->short_name);
    child->short_name = on ? NewShortName(*folder, child->name) : u"";
    if (!child->short_name.empty())
      folder->by_short_name[child->short_name] = child.get();
    if (child->kind == NodeKind::kDirectory)
      SetShortNamesUnder(child.get(), on);
  }
}

}  // namespace fake
