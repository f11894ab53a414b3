#include "guard/delete_matching.h"

#include <string>
#include <vector>

#include "base/text_compare.h"
#include "guard/attributes.h"
#include "guard/directory_listing.h"
#include "platform/platform.h"

namespace guard {

namespace {

struct NamedEntry {
  std::u16string name;
  uint32_t attributes;
};

// The entries of `folder`, read through its handle and taken in full
// before anything is deleted: a path to the folder could lead elsewhere
// by now, were the folder turned into a link where it stands. False when
// the folder could not be listed to its end: what it holds is then
// unknown.
bool ListEntries(const HeldFolder& folder, std::vector<NamedEntry>* out) {
  std::vector<platform::DirectoryEntry> entries;
  bool complete = platform::ListHeld(folder.inside(), &entries);
  for (const platform::DirectoryEntry& entry : entries) {
    if (IsAddressableName(entry.name))
      out->push_back(NamedEntry{entry.name, entry.attributes});
  }
  return complete;
}

// A read-only, hidden or system file loses its bits before it goes, on
// the handle that removes it, opened through the held folder: by path,
// the bits could land on whatever a link swapped in meanwhile leads to.
bool DeleteMarkedFile(const HeldFolder& folder, std::u16string_view name) {
  ScopedHold file;
  if (!file.HoldChild(folder.inside(), name, true,
                      platform::HoldFor::kRemoving))
    return false;
  const platform::EntryFacts& facts = file.facts();
  if (!IsPlainFile(facts.attributes) ||
      !IsNamedInside(facts, folder.leads_to(), name))
    return false;
  // A read-only bit that stays makes the removal below fail, and says so.
  if (facts.names == 1)
    (void)platform::SetHeldAttributes(file.get(), platform::kAttributeNormal);
  return platform::RemoveHeld(file.get());
}

// A folder the walk cannot hold for removing (someone has it open) is
// still emptied if it can be held at all.
bool DeleteFolder(const HeldFolder& folder, std::u16string_view name) {
  HeldFolder here;
  bool removable = here.HoldOwn(folder, name, platform::HoldFor::kRemoving);
  if (!removable && !here.HoldOwn(folder, name, platform::HoldFor::kKeeping))
    return false;
  // Whatever stays inside, the folder's own removal below fails and says
  // so: the folder is not empty.
  std::vector<NamedEntry> children;
  (void)ListEntries(here, &children);
  for (const NamedEntry& child : children)
    (void)DeleteEntry(here, child.name, child.attributes);
  if (!removable)
    return false;
  // A read-only bit that stays makes the removal below fail, and says so.
  if (HasKeptAttributes(here.facts().attributes))
    (void)platform::SetHeldAttributes(here.handle(),
                                      platform::kAttributeNormal);
  return platform::RemoveHeld(here.handle());
}

}  // namespace

bool DeleteEntry(const HeldFolder& folder, std::u16string_view name,
                 uint32_t attributes) {
  if (!PathCanName(folder, name))
    return false;
  // A removal goes through the held folder's handle and never follows
  // the last component: a link goes as itself, whatever it points to, and
  // its attributes are not touched.
  PathBuffer own_name;
  // The name fits: the path that ends in it did.
  (void)own_name.Assign(name);
  if (IsLink(attributes))
    return platform::RemoveChild(folder.inside(), own_name.c_str());
  if (IsFolder(attributes))
    return DeleteFolder(folder, name);
  if (HasKeptAttributes(attributes))
    return DeleteMarkedFile(folder, name);
  return platform::RemoveChild(folder.inside(), own_name.c_str());
}

bool DeleteMatching(const HeldFolder& folder, std::u16string_view name_pattern) {
  if (!folder.own())
    return true;
  // A folder that cannot be listed may hold a match that stays.
  std::vector<NamedEntry> children;
  bool all_gone = ListEntries(folder, &children);
  for (const NamedEntry& child : children) {
    bool matches = MatchesNamePattern(child.name, name_pattern);
    if (!PathCanName(folder, child.name)) {
      // Past the length of a path: a match there, or in a folder there,
      // cannot be deleted.
      if (matches || IsRealFolder(child.attributes))
        all_gone = false;
      continue;
    }
    if (matches) {
      all_gone = DeleteEntry(folder, child.name, child.attributes) && all_gone;
    } else if (IsRealFolder(child.attributes)) {
      HeldFolder inside;
      all_gone =
          inside.HoldOwn(folder, child.name, platform::HoldFor::kKeeping) &&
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
    if (!IsPlainFile(child.attributes) || !is_match(child.name))
      continue;
    all_gone = DeleteEntry(folder, child.name, child.attributes) && all_gone;
  }
  return all_gone;
}

}  // namespace guard
