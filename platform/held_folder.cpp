#include "platform/held_folder.h"

#include <vector>

#include "base/text_compare.h"

namespace platform {

bool ScopedHold::Hold(const char16_t* path, bool as_itself, HoldFor purpose) {
  Release();
  held_ = HoldEntry(path, as_itself, purpose, &facts_);
  return held_ != nullptr;
}

bool ScopedHold::HoldChild(Held* folder, std::u16string_view name,
                           bool as_itself, HoldFor purpose) {
  Release();
  PathBuffer own_name;
  if (folder == nullptr || !own_name.Assign(name))
    return false;
  held_ = platform::HoldChild(folder, own_name.c_str(), as_itself, purpose,
                              &facts_);
  return held_ != nullptr;
}

bool ScopedHold::MakeFolder(Held* folder, std::u16string_view name) {
  Release();
  PathBuffer own_name;
  if (folder == nullptr || !own_name.Assign(name))
    return false;
  held_ = MakeFolderIn(folder, own_name.c_str(), &facts_);
  return held_ != nullptr;
}

void ScopedHold::Release() {
  if (held_)
    ReleaseHeld(held_);
  held_ = nullptr;
  facts_ = EntryFacts();
}

bool IsNamedInside(const EntryFacts& facts, const EntryFacts& parent_facts,
                   std::u16string_view name) {
  // A file system that names none of its objects leaves the handle's own
  // facts to tell. A name that did not fit, or one given for one of the
  // two only, tells nothing and is refused.
  if (!facts.named && !parent_facts.named)
    return true;
  std::u16string_view parent = parent_facts.final_path.view();
  std::u16string_view path = facts.final_path.view();
  if (parent.empty() || path.empty())
    return false;
  if (path.size() <= parent.size())
    return false;
  // A drive root's final path ends in its backslash; a folder's does not.
  size_t start = parent.size();
  if (!parent.ends_with(u'\\')) {
    if (path[start] != u'\\')
      return false;
    ++start;
  }
  return EqualsIgnoreCase(path.substr(0, parent.size()), parent) &&
         EqualsIgnoreCase(path.substr(start), name);
}

bool IsRealFolderFacts(const EntryFacts& facts) {
  return (facts.attributes & kAttributeDirectory) &&
         !(facts.attributes & kAttributeReparsePoint);
}

bool HeldFolder::HoldFound(std::u16string_view path) {
  Release();
  if (!path_.Assign(path) ||
      !self_.Hold(path_.c_str(), true, HoldFor::kKeeping) ||
      !HoldThrough(nullptr, path)) {
    Release();
    return false;
  }
  return true;
}

bool HeldFolder::HoldFoundIn(const HeldFolder& parent,
                             std::u16string_view name) {
  Release();
  if (!parent.held() || !path_.Assign(parent.path().view()) ||
      !path_.Join(name) ||
      !self_.HoldChild(parent.inside(), name, true, HoldFor::kKeeping) ||
      !HoldThrough(parent.inside(), name)) {
    Release();
    return false;
  }
  return true;
}

bool HeldFolder::MakeIn(const HeldFolder& parent, std::u16string_view name) {
  Release();
  if (parent.held() && path_.Assign(parent.path().view()) &&
      path_.Join(name) && self_.MakeFolder(parent.inside(), name)) {
    own_ = true;
    return true;
  }
  Release();
  return false;
}

bool HeldFolder::MakeOrHoldFoundIn(const HeldFolder& parent,
                                   std::u16string_view name) {
  return MakeIn(parent, name) || HoldFoundIn(parent, name);
}

bool HeldFolder::HoldThrough(Held* parent, std::u16string_view name) {
  if (self_.facts().attributes & kAttributeReparsePoint) {
    bool held =
        parent ? through_.HoldChild(parent, name, false, HoldFor::kKeeping)
               : through_.Hold(path_.c_str(), false, HoldFor::kKeeping);
    if (!held)
      return false;
  }
  return (leads_to().attributes & kAttributeDirectory) != 0;
}

bool HeldFolder::HoldOwn(const HeldFolder& parent, std::u16string_view name,
                         HoldFor purpose) {
  Release();
  if (!parent.held() || !path_.Assign(parent.path().view()) ||
      !path_.Join(name) ||
      !self_.HoldChild(parent.inside(), name, true, purpose) ||
      !IsRealFolderFacts(self_.facts()) ||
      !IsNamedInside(self_.facts(), parent.leads_to(), name)) {
    Release();
    return false;
  }
  own_ = true;
  return true;
}

bool IsNameTaken(const HeldFolder& folder, std::u16string_view name) {
  ScopedHold entry;
  if (entry.HoldChild(folder.inside(), name, true, HoldFor::kKeeping))
    return true;
  std::vector<DirectoryEntry> entries;
  if (folder.held())
    ListHeld(folder.inside(), &entries);
  for (const DirectoryEntry& listed : entries) {
    if (EqualsIgnoreCase(listed.name, name))
      return true;
  }
  return false;
}

void HeldFolder::Release() {
  self_.Release();
  through_.Release();
  path_.Clear();
  own_ = false;
}

}  // namespace platform
