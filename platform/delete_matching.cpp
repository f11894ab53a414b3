#include "platform/delete_matching.h"

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

struct NamedEntry {
  std::u16string name;
  uint32_t attributes;
};

constexpr uint32_t kClearableAttributes =
    kAttributeReadOnly | kAttributeHidden | kAttributeSystem;

// The matching entries of `folder`, taken in full before anything is
// deleted, so that deleting never disturbs an open listing.
std::vector<NamedEntry> ListEntries(std::u16string_view folder,
                                    std::u16string_view pattern) {
  std::vector<NamedEntry> out;
  PathBuffer search;
  if (!search.Assign(folder) || !search.Join(pattern))
    return out;
  DirectoryEntry entry;
  Listing* listing = FindFirst(search.c_str(), &entry);
  if (!listing)
    return out;
  do {
    if (!IsDotEntry(entry.name))
      out.push_back(NamedEntry{entry.name, entry.attributes});
  } while (FindNext(listing, &entry));
  FindClose(listing);
  return out;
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
  if (attributes & kClearableAttributes)
    SetAttributes(target.c_str(), kAttributeNormal);
  if (attributes & kAttributeReparsePoint) {
    if (attributes & kAttributeDirectory)
      return RemoveEmptyDirectory(target.c_str());
    return RemoveFile(target.c_str());
  }
  if (!(attributes & kAttributeDirectory))
    return RemoveFile(target.c_str());
  for (const NamedEntry& child : ListEntries(path, u"*.*")) {
    PathBuffer child_path;
    if (ChildPath(path, child.name, &child_path))
      DeleteEntry(child_path.view(), child.attributes);
  }
  return RemoveEmptyDirectory(target.c_str());
}

void DeleteMatching(std::u16string_view folder, std::u16string_view name_pattern) {
  for (const NamedEntry& match : ListEntries(folder, name_pattern)) {
    PathBuffer path;
    if (ChildPath(folder, match.name, &path))
      DeleteEntry(path.view(), match.attributes);
  }
  for (const NamedEntry& child : ListEntries(folder, u"*.*")) {
    bool real_folder = (child.attributes & kAttributeDirectory) &&
                       !(child.attributes & kAttributeReparsePoint);
    PathBuffer path;
    if (real_folder && ChildPath(folder, child.name, &path))
      DeleteMatching(path.view(), name_pattern);
  }
}

}  // namespace platform
