// The file operations of the platform on the in-memory machine, and the
// tests' own calls by path, each refusing what NTFS and Win32 refuse.
#include "tests/by_path.h"
#include "tests/fake/machine_state.h"

namespace fake {
namespace {

bool IsUncreatable(const std::set<std::u16string>& paths,
                   const ParsedPath& path) {
  return paths.count(PathKey(path)) > 0;
}

bool IsFolderLike(const Node& node) {
  return node.kind == NodeKind::kDirectory ||
         node.kind == NodeKind::kDirectoryLink;
}

bool HasAttribute(const Node& node, uint32_t attribute) {
  return (node.attributes & attribute) != 0;
}

// Truncates the file found at `where`, or creates it.
Node* WriteFileAt(const Location& where, uint32_t attributes) {
  Node* file = where.node;
  if (!file)
    file = CreateNode(where.parent, where.name, NodeKind::kFile);
  file->bytes.clear();
  file->attributes = attributes;
  return file;
}

bool DriveHasMedia(char16_t letter) {
  auto drive = TheMachine().drives.find(letter);
  return drive != TheMachine().drives.end() && drive->second.media;
}

// A new entry may be made at `where`: its folder is not about to go, no
// fault keeps it out, and its drive is not full.
bool MayMakeAt(const Location& where) {
  return !where.parent->delete_pending &&
         !TheMachine().uncreatable_files.count(PathKeyOf(where)) &&
         RoomOn(FinalPathOf(*where.parent)[0]) > 0;
}

// A handle open for writing on `node`, which the open may have made.
platform::File* OpenNode(Node* node, bool created) {
  auto file = std::make_unique<platform::File>();
  file->created = created;
  file->node = node;
  file->node->open = true;
  file->drive = FinalPathOf(*node)[0];
  TheMachine().files.push_back(std::move(file));
  return TheMachine().files.back().get();
}

// Appends what fits on the drive; false when not all of it did.
bool Append(platform::File* file, std::string_view bytes) {
  if (!Owns(TheMachine().files, file) || !DriveHasMedia(file->drive))
    return false;
  uint64_t room = RoomOn(file->drive);
  size_t fits = room < bytes.size() ? static_cast<size_t>(room) : bytes.size();
  file->node->bytes.append(bytes.substr(0, fits));
  return fits == bytes.size();
}

bool IsInside(const Node* node, const Node* folder) {
  for (const Node* at = folder; at; at = at->parent) {
    if (at == node)
      return true;
  }
  return false;
}

bool InUseInside(const Node& folder) {
  for (const auto& [key, child] : folder.children) {
    if (InUse(*child))
      return true;
  }
  return false;
}

// What a replacing rename may put itself in the place of: a file or a
// file link that nobody has open, not read-only, not about to go. A
// folder, a directory link among them, is never replaced.
bool IsReplaceable(const Node& target) {
  return !IsFolderLike(target) && !RefusesDeleteAccess(target) &&
         !HasAttribute(target, platform::kAttributeReadOnly);
}

// FileRenameInfo relative to the held folder `folder`, on an entry opened
// with the right to delete: the name as stored, on the same drive, never
// into the entry itself, and a folder only while nothing inside it is
// open. A name where something stands is refused unless `replace` and
// that is replaceable; a fault that keeps an entry from being made there
// keeps this one out too.
bool RenameNode(Node* node, const platform::Held* folder, const char16_t* name,
                bool replace) {
  Location where;
  Node* into = HeldFolderNode(folder);
  if (!node->parent || node->delete_pending || !into ||
      !LocateChild(into, TextOf(name), false, &where) ||
      into->delete_pending || FinalPathOf(*into)[0] != FinalPathOf(*node)[0] ||
      IsInside(node, into) || (IsFolderLike(*node) && InUseInside(*node)))
    return false;
  const std::set<std::u16string>& uncreatable =
      IsFolderLike(*node) ? TheMachine().uncreatable_directories
                          : TheMachine().uncreatable_files;
  if (uncreatable.count(PathKeyOf(where)))
    return false;
  if (where.node && where.node != node) {
    if (!replace || !IsReplaceable(*where.node))
      return false;
    into->Drop(where.node);
  }
  MoveNode(node, into, where.name);
  return true;
}

// Where a new entry goes: the parent exists, is not about to go, and
// nothing is there yet.
bool LocateNew(const char16_t* text, ParsedPath* path, Location* out) {
  return ParsePath(TextOf(text), path) && !path->parts.empty() &&
         Locate(*path, false, out) && !out->node && out->parent &&
         !out->parent->delete_pending;
}

}  // namespace

void DropFile(platform::File* file) {
  Machine& machine = TheMachine();
  if (!Owns(machine.files, file))
    return;
  Node* node = file->node;
  node->open = false;
  bool created = file->created;
  Release(&machine.files, file);
  if (created && node->holds == 0 && node->parent)
    node->parent->Drop(node);
}

bool AttributesByPath(std::u16string_view path, uint32_t* attributes) {
  Location where;
  if (!LocateText(path, false, &where) || !where.node)
    return false;
  *attributes = ReportedAttributes(*where.node);
  return true;
}

bool MakeDirectoryByPath(std::u16string_view path) {
  std::u16string text(path);
  ParsedPath parsed;
  Location where;
  if (!LocateNew(text.c_str(), &parsed, &where) ||
      TheMachine().uncreatable_directories.count(PathKeyOf(where)) ||
      IsUncreatable(TheMachine().uncreatable_directories, parsed))
    return false;
  CreateNode(where.parent, where.name, NodeKind::kDirectory);
  return true;
}

}  // namespace fake

namespace platform {

using fake::Location;
using fake::Node;
using fake::NodeKind;
using fake::ParsedPath;

bool PathExists(const char16_t* path) {
  if (!fake::Count("PathExists"))
    return false;
  Location where;
  return fake::LocateText(fake::TextOf(path), false, &where) && where.node;
}

File* OpenFileForWriting(Held* folder, const char16_t* name, bool create_only,
                         EntryFacts* facts) {
  if (!fake::Count("OpenFileForWriting"))
    return nullptr;
  fake::Machine& machine = fake::TheMachine();
  Location where;
  if (!fake::LocateChild(fake::HeldFolderNode(folder), fake::TextOf(name),
                         machine.links_open_as_targets, &where) ||
      machine.uncreatable_files.count(fake::PathKeyOf(where)) > 0)
    return nullptr;
  Node* node = where.node;
  if (node) {
    // Write access is refused on a folder, on a read-only file and on
    // one that others have open (the open asks to delete too, which no
    // holder shares); a file link is opened as itself.
    if (create_only || fake::IsFolderLike(*node) ||
        fake::RefusesDeleteAccess(*node) ||
        fake::HasAttribute(*node, kAttributeReadOnly))
      return nullptr;
  } else {
    if (!fake::MayMakeAt(where))
      return nullptr;
    node = fake::CreateNode(where.parent, where.name, NodeKind::kFile);
    node->attributes = kAttributeArchive;
  }
  fake::ReadFacts(*node, facts);
  return fake::OpenNode(node, !where.node);
}

bool EmptyFile(File* file) {
  if (!fake::Count("EmptyFile"))
    return false;
  if (!fake::Owns(fake::TheMachine().files, file) ||
      !fake::DriveHasMedia(file->drive))
    return false;
  file->node->bytes.clear();
  file->node->attributes |= kAttributeArchive;
  return true;
}

bool WriteToFile(File* file, const void* data, size_t size) {
  if (!fake::Count("WriteToFile"))
    return false;
  return fake::Append(
      file, std::string_view(static_cast<const char*>(data), size));
}

bool FlushFile(File* file) {
  if (!fake::Count("FlushFile"))
    return false;
  return fake::Owns(fake::TheMachine().files, file) &&
         fake::DriveHasMedia(file->drive) && !fake::TheMachine().fail_flushes;
}

bool RenameFileInto(File* file, Held* folder, const char16_t* name,
                    bool replace) {
  if (!fake::Count("RenameFileInto"))
    return false;
  return fake::Owns(fake::TheMachine().files, file) &&
         fake::DriveHasMedia(file->drive) &&
         fake::RenameNode(file->node, folder, name, replace);
}

bool RenameHeldInto(Held* entry, Held* folder, const char16_t* name,
                    bool replace) {
  if (!fake::Count("RenameHeldInto"))
    return false;
  return fake::Owns(fake::TheMachine().helds, entry) && entry->removing &&
         fake::RenameNode(entry->node, folder, name, replace);
}

void CloseFile(File* file) {
  if (!fake::Count("CloseFile"))
    return;
  fake::Machine& machine = fake::TheMachine();
  if (!fake::Owns(machine.files, file))
    return;
  file->node->open = false;
  fake::Release(&machine.files, file);
}

void DiscardFile(File* file) {
  if (!fake::Count("DiscardFile"))
    return;
  fake::DropFile(file);
}

File* CopyToNewFile(Held* source, Held* folder, const char16_t* name,
                    uint64_t max_size) {
  if (!fake::Count("CopyToNewFile"))
    return nullptr;
  fake::Machine& machine = fake::TheMachine();
  // Only a file's own bytes are read: a link held as itself has none.
  if (!fake::Owns(machine.helds, source) ||
      source->node->kind != NodeKind::kFile ||
      source->node->bytes.size() > max_size)
    return nullptr;
  // Whatever stands at the destination, a dangling link too, is there.
  Location where;
  if (!fake::LocateChild(fake::HeldFolderNode(folder), fake::TextOf(name),
                         false, &where) ||
      !fake::MayMakeAt(where) || where.node)
    return nullptr;
  std::string bytes = source->node->bytes;
  Node* copy = fake::WriteFileAt(where, source->node->attributes |
                                            kAttributeArchive);
  File* file = fake::OpenNode(copy, true);
  if (!fake::Append(file, bytes)) {
    fake::DropFile(file);
    return nullptr;
  }
  return file;
}

LinkResult MakeLinkIn(Held* folder, const char16_t* name,
                      const char16_t* target, uint32_t* error,
                      Held** made_link) {
  *error = 0;
  if (!fake::Count("MakeLinkIn"))
    return LinkResult::kRefused;
  fake::Machine& machine = fake::TheMachine();
  ParsedPath target_path;
  Location where;
  // The reparse data holds a drive path only, followed as it is stored.
  if (!fake::LocateChild(fake::HeldFolderNode(folder), fake::TextOf(name),
                         false, &where) ||
      fake::IsLiteralPath(fake::TextOf(target)) ||
      !fake::ParseStoredPath(fake::TextOf(target), &target_path))
    return LinkResult::kRefused;
  // An entry on its way out keeps its name, but no create there is told
  // that the name is taken: it is refused, as an open of it is.
  if (where.node)
    return where.node->delete_pending ? LinkResult::kRefused
                                      : LinkResult::kTaken;
  if (where.parent->delete_pending ||
      machine.uncreatable_directories.count(fake::PathKeyOf(where)) ||
      fake::RoomOn(fake::FinalPathOf(*where.parent)[0]) == 0)
    return LinkResult::kRefused;
  // The folder is made first and shared with no one, and others may act
  // before it is given the link's data: they cannot open it to read,
  // write or delete, but may make entries in it, which then keep it from
  // becoming the link and from going again.
  Node* node =
      fake::CreateNode(where.parent, where.name, NodeKind::kDirectory);
  node->open = true;
  bool alive = fake::Count("SetLinkData");
  node->open = false;
  // A run cut short here leaves the folder made, as its handle closes.
  if (!alive)
    return LinkResult::kRefused;
  // A system whose link call makes nothing sets no reparse point either
  // (Wine 8 refuses it); a symbolic link's data needs the right to create
  // symbolic links enabled in the caller's token. The folder made for it
  // goes again.
  if (machine.links_create_nothing)
    *error = kErrorNotSupported;
  else if (fake::TokenRightOfCurrent() != fake::LinkRight::kEnabled)
    *error = kErrorPrivilegeNotHeld;
  if (*error != 0 || node->kind != NodeKind::kDirectory ||
      !node->children.empty()) {
    if (!fake::RefusesRemoval(*node) && node->parent)
      node->parent->Drop(node);
    // ERROR_DIR_NOT_EMPTY when the folder was filled meanwhile.
    machine.last_failure = *error != 0 ? *error : 145;
    return LinkResult::kRefused;
  }
  node->kind = NodeKind::kDirectoryLink;
  node->target = std::u16string(fake::TextOf(target));
  node->target_is_literal = true;
  // Open since it was made, with the right to delete: no one else has it
  // open, so the hold is always had.
  if (made_link) {
    EntryFacts facts;
    *made_link = fake::HoldNode(node, HoldFor::kRemoving, &facts);
  }
  return LinkResult::kMade;
}

}  // namespace platform

// The calls by path that only the tests make (tests/by_path.h).
namespace by_path {

using fake::Location;

bool SetAttributes(const char16_t* path, uint32_t attributes) {
  if (!fake::Count("SetAttributes"))
    return false;
  Location where;
  if (!fake::LocateText(fake::TextOf(path), false, &where) || !where.node)
    return false;
  where.node->attributes = attributes & fake::kSettableAttributes;
  return true;
}

bool RemoveEmptyDirectory(const char16_t* path) {
  if (!fake::Count("RemoveEmptyDirectory"))
    return false;
  Location where;
  if (!fake::LocateText(fake::TextOf(path), false, &where) || !where.node ||
      !where.parent || !fake::IsFolderLike(*where.node) ||
      fake::RefusesDeleteAccess(*where.node) ||
      fake::RefusesRemoval(*where.node))
    return false;
  where.parent->Drop(where.node);
  return true;
}

bool RemoveFile(const char16_t* path) {
  if (!fake::Count("RemoveFile"))
    return false;
  Location where;
  if (!fake::LocateText(fake::TextOf(path), false, &where) || !where.node ||
      fake::IsFolderLike(*where.node) ||
      fake::RefusesDeleteAccess(*where.node) ||
      fake::RefusesRemoval(*where.node))
    return false;
  where.parent->Drop(where.node);
  return true;
}

}  // namespace by_path
