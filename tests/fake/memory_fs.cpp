// The node tree of the in-memory machine and how a path walks it.
#include "tests/fake/machine_state.h"

namespace fake {

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

bool Count(const char* operation) {
  Machine& machine = TheMachine();
  ++machine.counts[operation];
  // A run cut short is gone: nothing it asks for is done any more.
  if (machine.operations_left == 0) {
    machine.cut_short = true;
    return false;
  }
  if (machine.operations_left != kNoCut)
    --machine.operations_left;
  if (!machine.between_operations || machine.in_hook)
    return true;
  machine.operation_being_made = operation;
  machine.in_hook = true;
  machine.between_operations();
  machine.in_hook = false;
  return true;
}

// Bytes the files under `folder` hold.
static uint64_t BytesUnder(const Node& folder) {
  uint64_t bytes = 0;
  for (const auto& [key, child] : folder.children)
    bytes += child->kind == NodeKind::kFile ? child->bytes.size()
                                            : BytesUnder(*child);
  return bytes;
}

uint64_t BytesOnDrive(char16_t letter) {
  auto drive = TheMachine().drives.find(letter);
  return drive == TheMachine().drives.end() ? 0
                                            : BytesUnder(*drive->second.root);
}

uint64_t RoomOn(char16_t letter) {
  auto drive = TheMachine().drives.find(letter);
  if (drive == TheMachine().drives.end() ||
      drive->second.capacity == kUnlimitedCapacity)
    return kUnlimitedCapacity;
  uint64_t used = BytesOnDrive(letter);
  return used >= drive->second.capacity ? 0 : drive->second.capacity - used;
}

bool RefusesDeleteAccess(const Node& node) {
  return node.open || node.holds > 0 || node.delete_pending;
}

bool RefusesRemoval(const Node& node) {
  return !node.children.empty() ||
         (node.attributes & platform::kAttributeReadOnly) ||
         (IsLink(node) && TheMachine().links_unremovable);
}

bool InUse(const Node& node) {
  if (node.open || node.holds > 0)
    return true;
  for (const auto& [key, child] : node.children) {
    if (InUse(*child))
      return true;
  }
  return false;
}

Node* Node::Find(std::u16string_view child_name) const {
  std::u16string folded = Fold(child_name);
  auto it = children.find(folded);
  if (it != children.end())
    return it->second.get();
  // Every short name that differs from its long name holds a "~".
  if (folded.find(u'~') == std::u16string::npos)
    return nullptr;
  auto alias = by_short_name.find(folded);
  return alias == by_short_name.end() ? nullptr : alias->second;
}

Node* Node::Adopt(std::unique_ptr<Node> child) {
  child->parent = this;
  Node* raw = child.get();
  if (!raw->short_name.empty())
    by_short_name[raw->short_name] = raw;
  children[Fold(raw->name)] = std::move(child);
  return raw;
}

void Node::Drop(const Node* child) {
  if (!child->short_name.empty())
    by_short_name.erase(child->short_name);
  children.erase(Fold(child->name));
}

std::u16string_view TextOf(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

bool IsLink(const Node& node) {
  return node.kind == NodeKind::kDirectoryLink ||
         node.kind == NodeKind::kFileLink;
}

static bool IsFileLike(const Node& node) {
  return node.kind == NodeKind::kFile || node.kind == NodeKind::kFileLink;
}

static char16_t DriveOf(const Node& node) {
  const Node* at = &node;
  while (at->parent)
    at = at->parent;
  return at->name[0];  // a drive root is named "X:"
}

// The drive and names that lead to `node`, as stored.
static ParsedPath PathOf(const Node& node) {
  ParsedPath path;
  path.drive = DriveOf(node);
  for (const Node* at = &node; at->parent; at = at->parent)
    path.parts.insert(path.parts.begin(), at->name);
  return path;
}

std::u16string FinalPathOf(const Node& node) {
  ParsedPath path = PathOf(node);
  std::u16string text = {path.drive, u':'};
  if (path.parts.empty())
    return text + u"\\";
  for (const std::u16string& part : path.parts)
    text += u"\\" + part;
  return text;
}

bool ResolveTarget(std::u16string_view target, ParsedPath* out) {
  return ParsePath(target, out);
}

// Where the link's target text leads, the target itself followed too.
static bool LocateTarget(const Node& link, Location* out, int depth) {
  if (depth >= kMaxLinkDepth)
    return false;
  ParsedPath target;
  if (link.target_is_literal ? !ParseStoredPath(link.target, &target)
                             : !ResolveTarget(link.target, &target))
    return false;
  return Locate(target, true, out, depth + 1);
}

Node* FolderOf(Node* node, int depth) {
  if (!node || node->kind == NodeKind::kFile)
    return nullptr;
  if (node->kind == NodeKind::kDirectory)
    return node;
  Location target;
  if (!LocateTarget(*node, &target, depth) || !target.node)
    return nullptr;
  return target.node->kind == NodeKind::kDirectory ? target.node : nullptr;
}

bool Locate(const ParsedPath& path, bool follow_last, Location* out,
            int depth) {
  *out = Location();
  Machine& machine = TheMachine();
  auto drive = machine.drives.find(path.drive);
  if (drive == machine.drives.end())
    return false;
  if (!drive->second.media) {
    if (!machine.drive_errors_silenced)
      ++machine.drive_error_dialogs;
    return false;
  }
  Node* folder = drive->second.root.get();
  if (path.parts.empty()) {
    out->node = folder;
    return true;
  }
  for (size_t i = 0; i + 1 < path.parts.size(); ++i) {
    folder = FolderOf(folder->Find(path.parts[i]), depth);
    if (!folder)
      return false;
  }
  out->parent = folder;
  out->name = path.parts.back();
  out->node = folder->Find(out->name);
  if (follow_last && out->node && IsLink(*out->node) &&
      !LocateTarget(*out->node, out, depth))
    return false;
  return !(path.trailing_separator && out->node && IsFileLike(*out->node));
}

bool LocateChild(Node* folder, std::u16string_view name, bool follow,
                 Location* out) {
  *out = Location();
  if (!folder || !IsValidName(name) || name == u"." || name == u"..")
    return false;
  out->parent = folder;
  out->name = std::u16string(name);
  out->node = folder->Find(name);
  if (follow && out->node && IsLink(*out->node))
    return LocateTarget(*out->node, out, 0);
  return true;
}

std::u16string PathKeyOf(const Location& where) {
  ParsedPath path = PathOf(*where.parent);
  path.parts.push_back(where.name);
  return PathKey(path);
}

bool LocateText(std::u16string_view text, bool follow_last, Location* out) {
  ParsedPath path;
  return ParsePath(text, &path) && Locate(path, follow_last, out);
}

bool LocateStored(std::u16string_view text, bool follow_last, Location* out) {
  ParsedPath path;
  return ParseStoredPath(text, &path) && Locate(path, follow_last, out);
}

uint32_t ReportedAttributes(const Node& node) {
  switch (node.kind) {
    case NodeKind::kFile:
      return node.attributes ? node.attributes : platform::kAttributeNormal;
    case NodeKind::kDirectory:
      return platform::kAttributeDirectory | node.attributes;
    case NodeKind::kDirectoryLink:
      return platform::kAttributeDirectory | platform::kAttributeReparsePoint |
             node.attributes;
    case NodeKind::kFileLink:
      return platform::kAttributeReparsePoint | node.attributes;
  }
  return 0;
}

static bool DriveMakesShortNames(const Node& folder) {
  auto drive = TheMachine().drives.find(DriveOf(folder));
  return drive != TheMachine().drives.end() && drive->second.short_names;
}

Node* MoveNode(Node* node, Node* folder, std::u16string_view name) {
  Node* from = node->parent;
  std::unique_ptr<Node> moved = std::move(from->children[Fold(node->name)]);
  from->Drop(node);
  moved->name = std::u16string(name);
  moved->short_name.clear();
  if (DriveMakesShortNames(*folder))
    moved->short_name = NewShortName(*folder, name);
  return folder->Adopt(std::move(moved));
}

Node* CreateNode(Node* folder, std::u16string_view name, NodeKind kind) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  node->name = std::u16string(name);
  if (DriveMakesShortNames(*folder))
    node->short_name = NewShortName(*folder, name);
  return folder->Adopt(std::move(node));
}

}  // namespace fake
