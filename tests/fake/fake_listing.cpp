// Directory listings with FindFirstFileW's wildcard rules: the name
// pattern is turned into the DOS wildcards the file system matches with
// ("*.*" becomes "*"; "?" matches nothing at a dot or at the end; "*"
// before a dot stops at the name's last dot). An entry matches by its
// long name or by its 8.3 short name, so "*.acf" finds "x.acfold"
// (X~1.ACF); the entry is given by its long name.
#include <algorithm>

#include "tests/fake/machine_state.h"

namespace fake {
namespace {

constexpr char16_t kDosStar = u'<';
constexpr char16_t kDosQuestion = u'>';
constexpr char16_t kDosDot = u'"';

std::u16string ToDosWildcards(std::u16string_view pattern) {
  if (pattern == u"*.*")
    return u"*";
  std::u16string out = Fold(pattern);
  for (size_t i = 0; i < out.size(); ++i) {
    char16_t next = i + 1 < out.size() ? pattern[i + 1] : 0;
    if (pattern[i] == u'?')
      out[i] = kDosQuestion;
    else if (pattern[i] == u'.' && (next == u'?' || next == u'*' || next == 0))
      out[i] = kDosDot;
    else if (pattern[i] == u'*' && next == u'.')
      out[i] = kDosStar;
  }
  return out;
}

// Matches a folded name against a folded DOS pattern, by position.
struct Matcher {
  std::u16string_view pattern;
  std::u16string_view name;
  size_t last_dot;

  bool Match(size_t p, size_t n) const;
  bool MatchStar(size_t p, size_t n, size_t limit) const;
};

bool Matcher::MatchStar(size_t p, size_t n, size_t limit) const {
  for (size_t k = n; k <= limit; ++k) {
    if (Match(p + 1, k))
      return true;
  }
  return false;
}

bool Matcher::Match(size_t p, size_t n) const {
  if (p == pattern.size())
    return n == name.size();
  char16_t c = pattern[p];
  bool at_end = n == name.size();
  if (c == u'*')
    return MatchStar(p, n, name.size());
  if (c == kDosStar) {
    // Stops before the last dot, unless already past it.
    bool before_dot = last_dot != std::u16string_view::npos && last_dot >= n;
    return MatchStar(p, n, before_dot ? last_dot : name.size());
  }
  if (c == kDosQuestion) {
    bool stops = at_end || name[n] == u'.';
    return Match(p + 1, stops ? n : n + 1);
  }
  if (c == kDosDot) {
    if (at_end)
      return Match(p + 1, n);
    return name[n] == u'.' && Match(p + 1, n + 1);
  }
  return !at_end && (c == u'?' || c == name[n]) && Match(p + 1, n + 1);
}

bool NameMatches(std::u16string_view dos_pattern, std::u16string_view name) {
  std::u16string folded = Fold(name);
  Matcher matcher = {dos_pattern, folded, folded.rfind(u'.')};
  return matcher.Match(0, 0);
}

platform::DirectoryEntry EntryOf(std::u16string_view name,
                                 uint32_t attributes) {
  platform::DirectoryEntry entry = {};
  size_t length = std::min(name.size(), kMaxPathLength);
  std::copy_n(name.data(), length, entry.name);
  entry.attributes = attributes;
  return entry;
}

// Every matching entry of `folder` in NTFS order; "." and ".." first in
// any folder but a drive root.
std::vector<platform::DirectoryEntry> MatchingEntries(
    const Node& folder, std::u16string_view dos_pattern) {
  std::vector<platform::DirectoryEntry> entries;
  if (folder.parent) {
    if (NameMatches(dos_pattern, u"."))
      entries.push_back(EntryOf(u".", ReportedAttributes(folder)));
    if (NameMatches(dos_pattern, u".."))
      entries.push_back(EntryOf(u"..", ReportedAttributes(*folder.parent)));
  }
  for (const auto& [key, child] : folder.children) {
    if (NameMatches(dos_pattern, child->name) ||
        (!child->short_name.empty() &&
         NameMatches(dos_pattern, child->short_name)))
      entries.push_back(EntryOf(child->name, ReportedAttributes(*child)));
  }
  return entries;
}

// The folder a pattern lists, links followed all the way.
const Node* ListedFolder(std::u16string_view folder_text) {
  Location where;
  if (!LocateText(folder_text, true, &where) || !where.node)
    return nullptr;
  const Node* folder = where.node;
  // A listing opens the folder without sharing deletion, as Wine's
  // does: a folder held for removing cannot be listed.
  if (folder->kind != NodeKind::kDirectory || folder->unlistable ||
      folder->removing_holds > 0)
    return nullptr;
  return folder;
}

// Splits a pattern into the folder to list and the name to match. A last
// component of "." or ".." is taken back first, as Win32 normalises it.
// After "\\?\" only a backslash separates and the length limit is that
// of a literal path.
bool SplitPattern(std::u16string_view pattern, std::u16string* folder,
                  std::u16string* name) {
  bool literal = IsLiteralPath(pattern);
  size_t slash = pattern.find_last_of(literal ? u"\\" : u"\\/");
  size_t limit = literal ? kMaxLiteralPathLength : kMaxPathLength;
  if (pattern.size() > limit || slash == std::u16string_view::npos ||
      slash + 1 == pattern.size())
    return false;
  *folder = std::u16string(pattern.substr(0, slash + 1));
  *name = std::u16string(pattern.substr(slash + 1));
  if (literal || (*name != u"." && *name != u".."))
    return true;
  ParsedPath path;
  if (!ParsePath(pattern, &path) || path.parts.empty())
    return false;
  *name = path.parts.back();
  path.parts.pop_back();
  *folder = PathKey(path) + u"\\";
  return true;
}

}  // namespace
}  // namespace fake

namespace platform {

Listing* FindFirst(const char16_t* pattern, DirectoryEntry* entry) {
  if (!fake::Count("FindFirst"))
    return nullptr;
  std::u16string folder_text;
  std::u16string name;
  if (!fake::SplitPattern(fake::TextOf(pattern), &folder_text, &name))
    return nullptr;
  const fake::Node* folder = fake::ListedFolder(folder_text);
  if (!folder)
    return nullptr;
  auto listing = std::make_unique<Listing>();
  listing->entries = fake::MatchingEntries(*folder, fake::ToDosWildcards(name));
  if (listing->entries.empty() || folder->listing_fails_after == 0)
    return nullptr;
  listing->fails_at = folder->listing_fails_after;
  *entry = listing->entries[0];
  listing->next = 1;
  fake::TheMachine().listings.push_back(std::move(listing));
  return fake::TheMachine().listings.back().get();
}

bool FindNext(Listing* listing, DirectoryEntry* entry) {
  if (!fake::Count("FindNext"))
    return false;
  if (!fake::Owns(fake::TheMachine().listings, listing) ||
      listing->next >= listing->fails_at)
    return false;
  if (listing->next >= listing->entries.size()) {
    listing->at_end = true;
    return false;
  }
  *entry = listing->entries[listing->next++];
  return true;
}

bool ListedToTheEnd(const Listing* listing) {
  return fake::Owns(fake::TheMachine().listings, listing) && listing->at_end;
}

void FindClose(Listing* listing) {
  if (!fake::Count("FindClose"))
    return;
  fake::Release(&fake::TheMachine().listings, listing);
}

bool ListHeld(Held* folder, std::vector<DirectoryEntry>* entries) {
  if (!fake::Count("ListHeld"))
    return false;
  if (!fake::Owns(fake::TheMachine().helds, folder))
    return false;
  const fake::Node& node = *folder->node;
  // A folder turned into a link where it stands holds nothing of its own.
  if (node.kind == fake::NodeKind::kDirectoryLink) {
    entries->clear();
    return true;
  }
  if (node.kind != fake::NodeKind::kDirectory || node.unlistable)
    return fake::Fail(5, false);
  std::vector<DirectoryEntry> all = fake::MatchingEntries(node, u"*");
  size_t given = std::min(all.size(), node.listing_fails_after);
  entries->assign(all.begin(), all.begin() + given);
  return given == all.size();
}

}  // namespace platform
