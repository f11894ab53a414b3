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

// The entries of `folder`, read through its handle and taken in full
// before anything is deleted: a path to the folder could lead elsewhere
// by now, were the folder turned into a link where it stands. False when
// the folder could not be listed to its end: what it holds is then
// unknown.
bool ListEntries(const HeldFolder& folder, std::vector<NamedEntry>* out) {
  std::vector<DirectoryEntry> entries;
  bool complete = ListHeld(folder.inside(), &entries);
  for (const DirectoryEntry& entry : entries) {
    if (IsAddressableName(entry.name))
      out->push_back(NamedEntry{entry.name, entry.attributes});
  }
  return complete;
}

bool ChildPath(const HeldFolder& folder, std::u16string_view name,
               PathBuffer* out) {
  return out->Assign(folder.path().view()) && out->Join(name);
}

// A read-only, hidden or system file loses its bits before it goes, on
// the handle that removes it, opened through the held folder: by path,
// the bits could land on whatever a link swapped in meanwhile leads to.
bool DeleteMarkedFile(const HeldFolder& folder, std::u16string_view name) {
  ScopedHold file;
  if (!file.HoldChild(folder.inside(), name, true, HoldFor::kRemoving))
    return false;
  const EntryFacts& facts = file.facts();
  if ((facts.attributes & (kAttributeDirectory | kAttributeReparsePoint)) ||
      !IsNamedInside(facts, folder.leads_to(), name))
    return false;
  if (facts.names == 1)
    SetHeldAttributes(file.get(), kAttributeNormal);
  return RemoveHeld(file.get());
}

// A folder the walk cannot hold for removing (someone has it open) is
// still emptied if it can be held at all.
bool DeleteFolder(const HeldFolder& folder, std::u16string_view name) {
  HeldFolder here;
  bool removable = here.HoldOwn(folder, name, HoldFor::kRemoving);
  if (!removable && !here.HoldOwn(folder, name, HoldFor::kKeeping))
    return false;
  std::vector<NamedEntry> children;
  ListEntries(here, &children);
  for (const NamedEntry& child : children)
    DeleteEntry(here, child.name, child.attributes);
  if (!removable)
    return false;
  if (here.facts().attributes & kClearableAttributes)
    SetHeldAttributes(here.handle(), kAttributeNormal);
  return RemoveHeld(here.handle());
}

}  // namespace

bool DeleteEntry(const HeldFolder& folder, std::u16string_view name,
                 uint32_t attributes) {
  PathBuffer path;
  if (!ChildPath(folder, name, &path))
    return false;
  // A removal goes through the held folder's handle and never follows
  // the last component: a link goes as itself, whatever it points to, and
  // its attributes are not touched.
  PathBuffer own_name;
  own_name.Assign(name);
  if (IsLinkEntry(attributes))
    return RemoveChild(folder.inside(), own_name.c_str());
  if (attributes & kAttributeDirectory)
    return DeleteFolder(folder, name);
  if (attributes & kClearableAttributes)
    return DeleteMarkedFile(folder, name);
  return RemoveChild(folder.inside(), own_name.c_str());
}

bool DeleteMatching(const HeldFolder& folder, std::u16string_view name_pattern) {
  if (!folder.own())
    return true;
  // A folder that cannot be listed may hold a match that stays.
  std::vector<NamedEntry> children;
  bool all_gone = ListEntries(folder, &children);
  for (const NamedEntry& child : children) {
    PathBuffer path;
    bool matches = MatchesNamePattern(child.name, name_pattern);
    if (!ChildPath(folder, child.name, &path)) {
      // Past the length of a path: a match there, or in a folder there,
      // cannot be deleted.
      if (matches || IsRealFolderEntry(child.attributes))
        all_gone = false;
      continue;
    }
    if (matches) {
      all_gone = DeleteEntry(folder, child.name, child.attributes) && all_gone;
    } else if (IsRealFolderEntry(child.attributes)) {
      HeldFolder inside;
      all_gone = inside.HoldOwn(folder, child.name, HoldFor::kKeeping) &&
                 DeleteMatching(inside, name_pattern) && all_gone;
    }
  }
  return all_gone;
}

bool DeleteMatchingFiles(const HeldFolder& folder,
                         bool (*is_match)(std::u16string_view name)) {
  if (!folder.held())
    return true;
  std::vector<NamedEntry> children;
  bool all_gone = ListEntries(folder, &children);
  for (const NamedEntry& child : children) {
    if ((child.attributes & (kAttributeDirectory | kAttributeReparsePoint)) ||
        !is_match(child.name))
      continue;
    PathBuffer path;
    all_gone = ChildPath(folder, child.name, &path) &&
               DeleteEntry(folder, child.name, child.attributes) && all_gone;
  }
  return all_gone;
}

}  // namespace platform
