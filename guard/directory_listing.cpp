#include "guard/directory_listing.h"

#include "base/text_compare.h"
#include "guard/attributes.h"

namespace guard {

namespace {

// A port number as Windows reads it: 1 to 9, and the Latin-1
// superscripts one, two and three, which it counts as digits too.
bool IsPortDigit(char16_t c) {
  return (c >= u'1' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' ||
         c == u'\u00B3';
}

// CON, PRN, AUX, NUL, COM and LPT with a port digit, whatever follows a
// dot.
bool IsDeviceName(std::u16string_view name) {
  std::u16string_view base = name.substr(0, name.find(u'.'));
  while (!base.empty() && base.back() == u' ')
    base.remove_suffix(1);
  for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
    if (EqualsIgnoreCase(base, device))
      return true;
  }
  if (base.size() != 4 || !IsPortDigit(base[3]))
    return false;
  std::u16string_view stem = base.substr(0, 3);
  return EqualsIgnoreCase(stem, u"COM") || EqualsIgnoreCase(stem, u"LPT");
}

}  // namespace

bool IsAddressableName(std::u16string_view name) {
  if (name.empty() || IsDotEntry(name)) return false;
  if (name.back() == u'.' || name.back() == u' ')
    return false;
  return !IsDeviceName(name);
}

DirectoryListing::DirectoryListing(std::u16string_view folder,
                                   std::u16string_view name_pattern)
    : name_pattern_(name_pattern) {
  PathBuffer search;
  if (!search.Assign(folder) || !search.Join(name_pattern))
    return;
  listing_.Reset(platform::FindFirst(search.c_str(), &first_));
  first_pending_ = listing_.valid();
}

bool DirectoryListing::Next(platform::DirectoryEntry* entry) {
  if (!listing_.valid())
    return false;
  for (;;) {
    if (first_pending_) {
      *entry = first_;
      first_pending_ = false;
    } else if (!platform::FindNext(listing_.get(), entry)) {
      return false;
    }
    if (IsAddressableName(entry->name) &&
        MatchesNamePattern(entry->name, name_pattern_))
      return true;
  }
}

}  // namespace guard
