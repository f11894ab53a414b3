#include "platform/delete_matching.h"

#include <string>
#include <vector>

#include "base/text_compare.h"
#include "platform/directory_listing.h"
#include "platform/platform.h"

namespace platform {

namespace {

struct NamedEntry {
  std::u16string name;
  uint32_t attributes;
};

constexpr uint32_t kClearableAttributes =
    kAttributeReadOnly | kAttributeHidden | kAttributeSystem;

bool IsLinkEntry(uint32_t attributes) {
  return (attributes & kAttributeReparsePoint) != 0;
}

bool IsRealFolderEntry(uint32_t attributes) {
  return (attributes & kAttributeDirectory) && !IsLinkEntry(attributes);
}

// The entries of `folder`, taken in full before anything is deleted, so
// that deleting never disturbs an open listing. False when the folder
// could not be listed to its end: what it holds is then unknown.
bool ListEntries(std::u16string_view folder, std::vector<NamedEntry>* out) {
  DirectoryListing listing(folder, u"*.*");
  DirectoryEntry entry;
  while (listing.Next(&entry))
    out->push_back(NamedEntry{entry.name, entry.attributes});
  return listing.complete();
}

bool ChildPath(std::u16string_view folder, std::u16string_view name,
               PathBuffer* out) {
  return out->Assign(folder) && out->Join(name);
}

}  // namespace

bool DeleteEntry(std::u16string_view path, uint32_t attributes) {
  PathBuffer target;
  if (!target.Assign(path))
    return false;
  // A link's attributes are not touched: changing them can reach the
  // target. One that refuses removal stays.
  if (IsLinkEntry(attributes)) {
    if (attributes & kAttributeDirectory)
      return RemoveEmptyDirectory(target.c_str());
    return RemoveFile(target.c_str());
  }
  if (!(attributes & kAttributeDirectory)) {
    if (attributes & kClearableAttributes)
      SetAttributes(target.c_str(), kAttributeNormal);
    return RemoveFile(target.c_str());
  }
  // The listing said "folder"; the path must say so too before the walk
  // goes in, or it would go wherever the path leads.
  if (!IsRealFolder(target.c_str()))
    return false;
  if (attributes & kClearableAttributes)
    SetAttributes(target.c_str(), kAttributeNormal);
  std::vector<NamedEntry> children;
  ListEntries(path, &children);
  for (const NamedEntry& child : children) {
    PathBuffer child_path;
    if (ChildPath(path, child.name, &child_path))
      DeleteEntry(child_path.view(), child.attributes);
  }
  return RemoveEmptyDirectory(target.c_str());
}

bool DeleteMatching(std::u16string_view folder, std::u16string_view name_pattern) {
  PathBuffer here;
  if (!here.Assign(folder) || !IsRealFolder(here.c_str()))
    return true;
  // A folder that cannot be listed may hold a match that stays.
  std::vector<NamedEntry> children;
  bool all_gone = ListEntries(folder, &children);
  for (const NamedEntry& child : children) {
    PathBuffer path;
    if (!ChildPath(folder, child.name, &path)) {
      // Past the length of a path: a match there, or in a folder there,
      // cannot be deleted.
      if (MatchesNamePattern(child.name, name_pattern) ||
          IsRealFolderEntry(child.attributes))
        all_gone = false;
      continue;
    }
    if (MatchesNamePattern(child.name, name_pattern))
      all_gone = DeleteEntry(path.view(), child.attributes) && all_gone;
    else if (IsRealFolderEntry(child.attributes))
      all_gone = DeleteMatching(path.view(), name_pattern) && all_gone;
  }
  return all_gone;
}

}  // namespace platform
