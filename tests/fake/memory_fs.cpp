// The node tree and the path rules of the in-memory machine.
#include "tests/fake/machine_state.h"

namespace fake {

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

void Count(const char* operation) { ++TheMachine().counts[operation]; }

Node* Node::Find(std::u16string_view child_name) const {
  auto it = children.find(Fold(child_name));
  return it == children.end() ? nullptr : it->second.get();
}

Node* Node::Adopt(std::unique_ptr<Node> child) {
  child->parent = this;
  Node* raw = child.get();
  children[Fold(raw->name)] = std::move(child);
  return raw;
}

void Node::Drop(const Node* child) { children.erase(Fold(child->name)); }

std::u16string_view TextOf(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// NTFS holds at most 255 units in one name.
constexpr size_t kMaxNameLength = 255;

static bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Characters Win32 refuses in a name (the wildcards among them).
static bool IsValidName(std::u16string_view name) {
  for (char16_t c : name) {
    if (c < 0x20 ||
        std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
      return false;
  }
  return true;
}

static bool ParseDrive(std::u16string_view text, char16_t* drive) {
  if (text.size() < 3 || text[1] != u':' || !IsSeparator(text[2]))
    return false;
  char16_t letter = FoldUnit(text[0]);
  if (letter < u'A' || letter > u'Z')
    return false;
  *drive = letter;
  return true;
}

static bool AddComponent(std::u16string_view piece, ParsedPath* out) {
  if (piece.empty() || piece == u".")
    return true;
  if (piece == u"..") {
    if (!out->parts.empty())
      out->parts.pop_back();
    return true;
  }
  if (piece.size() > kMaxNameLength || !IsValidName(piece))
    return false;
  out->parts.emplace_back(piece);
  return true;
}

bool ParsePath(std::u16string_view text, ParsedPath* out) {
  *out = ParsedPath();
  if (text.size() > kMaxPathLength || !ParseDrive(text, &out->drive))
    return false;
  size_t start = 3;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end]))
      ++end;
    if (!AddComponent(text.substr(start, end - start), out))
      return false;
    start = end + 1;
  }
  out->trailing_separator = !out->parts.empty() && IsSeparator(text.back());
  return true;
}

std::u16string PathKey(const ParsedPath& path) {
  std::u16string key = {path.drive, u':', u'\\'};
  for (size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0)
      key += u'\\';
    key += Fold(path.parts[i]);
  }
  return key;
}

bool IsLink(const Node& node) {
  return node.kind == NodeKind::kDirectoryLink ||
         node.kind == NodeKind::kFileLink;
}

static bool IsFileLike(const Node& node) {
  return node.kind == NodeKind::kFile || node.kind == NodeKind::kFileLink;
}

// Where the link's target text leads, the target itself followed too.
static bool LocateTarget(const Node& link, Location* out, int depth) {
  if (depth >= kMaxLinkDepth)
    return false;
  ParsedPath target;
  if (!ParsePath(link.target, &target))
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

bool LocateText(std::u16string_view text, bool follow_last, Location* out) {
  ParsedPath path;
  return ParsePath(text, &path) && Locate(path, follow_last, out);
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

Node* CreateNode(Node* folder, std::u16string_view name, NodeKind kind) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  node->name = std::u16string(name);
  return folder->Adopt(std::move(node));
}

}  // namespace fake
