// The test-facing side of the in-memory machine: building it, reading it
// back, and setting its faults and answers.
#include "tests/fake/fake_machine.h"

#include "tests/fake/machine_state.h"
#include "tests/fake/test_text.h"

namespace fake {
namespace {

// Settable bits of a new node; 0 means "as NTFS creates it".
uint32_t InitialAttributes(NodeKind kind, uint32_t attributes) {
  attributes &= kSettableAttributes;
  if (kind == NodeKind::kFile && attributes == 0)
    return platform::kAttributeArchive;
  return attributes;
}

// The folder holding the last component of `path`, every missing folder
// on the way made; null when a file or a broken link is in the way.
Node* MakeParents(const ParsedPath& path) {
  Machine& machine = TheMachine();
  auto drive = machine.drives.find(path.drive);
  if (drive == machine.drives.end() || path.parts.empty())
    return nullptr;
  Node* folder = drive->second.root.get();
  for (size_t i = 0; i + 1 < path.parts.size(); ++i) {
    Node* child = folder->Find(path.parts[i]);
    if (!child)
      child = CreateNode(folder, path.parts[i], NodeKind::kDirectory);
    folder = FolderOf(child);
    if (!folder)
      return nullptr;
  }
  return folder;
}

std::optional<Node*> NodeAt(std::u16string_view path, bool follow_last) {
  Location where;
  if (!LocateStored(path, follow_last, &where) || !where.node)
    return std::nullopt;
  return where.node;
}

std::string DumpLine(const std::u16string& path, const Node& node) {
  std::string line = Utf8(path);
  switch (node.kind) {
    case NodeKind::kDirectory:
      line += " [dir]";
      break;
    case NodeKind::kFile:
      line += " [file " + std::to_string(node.bytes.size()) + "]";
      break;
    case NodeKind::kDirectoryLink:
      line += " [link -> " + Utf8(node.target) + "]";
      break;
    case NodeKind::kFileLink:
      line += " [file link -> " + Utf8(node.target) + "]";
      break;
  }
  if (node.attributes & platform::kAttributeReadOnly)
    line += " +R";
  if (node.attributes & platform::kAttributeHidden)
    line += " +H";
  if (node.attributes & platform::kAttributeSystem)
    line += " +S";
  return line;
}

void DumpFolder(const std::u16string& path, const Node& folder,
                std::vector<std::string>* lines) {
  for (const auto& [key, child] : folder.children) {
    std::u16string child_path = path + child->name;
    lines->push_back(DumpLine(child_path, *child));
    if (child->kind == NodeKind::kDirectory)
      DumpFolder(child_path + u"\\", *child, lines);
  }
}

// A fault belongs to a place, whatever way a path spells its folder:
// where the folder exists already, it is keyed by where the entry would be.
void AddPathTo(std::set<std::u16string>* paths, std::u16string_view text) {
  ParsedPath path;
  if (!ParsePath(text, &path))
    return;
  Location where;
  if (!path.parts.empty() && Locate(path, false, &where) && where.parent) {
    paths->insert(PathKeyOf(where));
    return;
  }
  paths->insert(PathKey(path));
}

}  // namespace

void Reset() { TheMachine() = Machine(); }

void AddDrive(char16_t letter, platform::DriveKind kind) {
  Machine& machine = TheMachine();
  letter = static_cast<char16_t>(
      letter >= u'a' && letter <= u'z' ? letter - 0x20 : letter);
  if (machine.drives.count(letter))
    return;
  Drive& drive = machine.drives[letter];
  drive.kind = kind;
  drive.root = std::make_unique<Node>();
  drive.root->name = {letter, u':'};
  // NTFS roots are hidden system folders.
  drive.root->attributes =
      platform::kAttributeHidden | platform::kAttributeSystem;
}

bool AddDirectory(std::u16string_view path, uint32_t attributes) {
  ParsedPath parsed;
  if (!ParsePath(path, &parsed))
    return false;
  if (parsed.parts.empty())
    return TheMachine().drives.count(parsed.drive) > 0;
  Node* parent = MakeParents(parsed);
  if (!parent)
    return false;
  Node* node = parent->Find(parsed.parts.back());
  if (!node)
    node = CreateNode(parent, parsed.parts.back(), NodeKind::kDirectory);
  Node* folder = FolderOf(node);
  if (!folder)
    return false;
  if (attributes != 0)
    folder->attributes = InitialAttributes(NodeKind::kDirectory, attributes);
  return true;
}

bool AddFile(std::u16string_view path, std::string_view bytes,
             uint32_t attributes) {
  ParsedPath parsed;
  if (!ParsePath(path, &parsed) || parsed.trailing_separator)
    return false;
  Node* parent = MakeParents(parsed);
  if (!parent)
    return false;
  Node* node = parent->Find(parsed.parts.back());
  if (node && node->kind != NodeKind::kFile)
    return false;
  if (!node)
    node = CreateNode(parent, parsed.parts.back(), NodeKind::kFile);
  node->bytes = std::string(bytes);
  node->attributes = InitialAttributes(NodeKind::kFile, attributes);
  return true;
}

namespace {

bool AddLink(std::u16string_view path, std::u16string_view target,
             NodeKind kind) {
  ParsedPath parsed;
  ParsedPath target_path;
  if (!ParsePath(path, &parsed))
    return false;
  Node* parent = MakeParents(parsed);
  if (!parent || parent->Find(parsed.parts.back()) ||
      !ResolveTarget(target, &target_path))
    return false;
  Node* link = CreateNode(parent, parsed.parts.back(), kind);
  link->target = std::u16string(target);
  // A file link is a new file to NTFS, with the archive bit.
  if (kind == NodeKind::kFileLink)
    link->attributes = platform::kAttributeArchive;
  return true;
}

}  // namespace

bool AddDirectoryLink(std::u16string_view path, std::u16string_view target) {
  return AddLink(path, target, NodeKind::kDirectoryLink);
}

bool AddFileLink(std::u16string_view path, std::u16string_view target) {
  return AddLink(path, target, NodeKind::kFileLink);
}

void GiveOtherName(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, false);
  if (node && (*node)->kind == NodeKind::kFile)
    (*node)->has_other_name = true;
}

std::optional<NodeKind> KindOf(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, false);
  if (!node)
    return std::nullopt;
  return (*node)->kind;
}

std::optional<NodeKind> KindAtEnd(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, true);
  if (!node)
    return std::nullopt;
  return (*node)->kind;
}

std::optional<std::string> ReadFile(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, true);
  if (!node || (*node)->kind != NodeKind::kFile)
    return std::nullopt;
  return (*node)->bytes;
}

std::optional<uint32_t> AttributesOf(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, false);
  if (!node)
    return std::nullopt;
  return ReportedAttributes(**node);
}

std::u16string ShortNameOf(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, false);
  return node ? (*node)->short_name : std::u16string();
}

std::u16string LinkTarget(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, false);
  if (!node || !IsLink(**node))
    return std::u16string();
  return (*node)->target;
}

std::vector<std::u16string> ListNames(std::u16string_view path) {
  std::vector<std::u16string> names;
  std::optional<Node*> node = NodeAt(path, true);
  if (!node || (*node)->kind != NodeKind::kDirectory)
    return names;
  for (const auto& [key, child] : (*node)->children)
    names.push_back(child->name);
  return names;
}

std::vector<std::string> DumpTree() {
  std::vector<std::string> lines;
  for (const auto& [letter, drive] : TheMachine().drives)
    DumpFolder(std::u16string{letter, u':', u'\\'}, *drive.root, &lines);
  return lines;
}

void SetShortNames(char16_t letter, bool on) {
  auto drive = TheMachine().drives.find(letter);
  if (drive == TheMachine().drives.end() || drive->second.short_names == on)
    return;
  drive->second.short_names = on;
  SetShortNamesUnder(drive->second.root.get(), on);
}

void SetDriveKind(char16_t letter, platform::DriveKind kind) {
  auto drive = TheMachine().drives.find(letter);
  if (drive != TheMachine().drives.end())
    drive->second.kind = kind;
}

void SetMediaPresent(char16_t letter, bool present) {
  auto drive = TheMachine().drives.find(letter);
  if (drive != TheMachine().drives.end())
    drive->second.media = present;
}

void FillDriveAfter(char16_t letter, uint64_t bytes) {
  auto drive = TheMachine().drives.find(letter);
  if (drive == TheMachine().drives.end())
    return;
  drive->second.capacity = bytes == kUnlimitedCapacity
                               ? kUnlimitedCapacity
                               : BytesOnDrive(letter) + bytes;
}

void FailFlushes(bool fail) { TheMachine().fail_flushes = fail; }

void CutShortAfter(uint64_t operations) {
  TheMachine().operations_left = operations;
}

bool WasCutShort() { return TheMachine().cut_short; }

void EndCutShortRun() {
  Machine& machine = TheMachine();
  for (const auto& file : machine.files)
    file->node->open = false;
  machine.files.clear();
  while (!machine.helds.empty())
    CloseHold(machine.helds.back().get());
  machine.listings.clear();
  machine.random_sources.clear();
  machine.process_handles.clear();
  machine.symlink_rights.clear();
  // Its token goes with it: the next process gets a token of its own.
  machine.token_rights.clear();
  machine.lock_owner = 0;
  machine.operations_left = kNoCut;
  machine.cut_short = false;
}

void SetLinkRight(LinkRight right) {
  TheMachine().new_token_right = right;
  TheMachine().token_rights.clear();
}

void DenyLinkCreation(bool deny) {
  SetLinkRight(deny ? LinkRight::kAbsent : LinkRight::kDisabled);
}

void LinksCreateNothing(bool create_nothing) {
  TheMachine().links_create_nothing = create_nothing;
}

void LinksUnremovable(bool unremovable) {
  TheMachine().links_unremovable = unremovable;
}

void MakeUnlistable(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, true);
  if (node)
    (*node)->unlistable = true;
}

void CutListingsShort(std::u16string_view path, size_t entries) {
  std::optional<Node*> node = NodeAt(path, true);
  if (node)
    (*node)->listing_fails_after = entries;
}

void MakeUncreatable(std::u16string_view path) {
  AddPathTo(&TheMachine().uncreatable_files, path);
}

void MakeUncreatableDirectory(std::u16string_view path) {
  AddPathTo(&TheMachine().uncreatable_directories, path);
}

void AttachDriveDuringFetch(char16_t letter, int times) {
  if (times > 0)
    TheMachine().pending_attaches.push_back({letter, times});
}

namespace {

thread_local int current_process = 1;
thread_local std::u16string current_executable;

}  // namespace

int CurrentProcess() { return current_process; }

LinkRight& TokenRightOfCurrent() {
  Machine& machine = TheMachine();
  return machine.token_rights.try_emplace(current_process,
                                          machine.new_token_right)
      .first->second;
}

const std::u16string& ExecutablePathOfCurrent() {
  return current_executable.empty() ? TheMachine().executable_path
                                    : current_executable;
}

void SetBetweenOperations(std::function<void()> act) {
  TheMachine().between_operations = std::move(act);
}

std::string_view OperationBeingMade() {
  return TheMachine().operation_being_made;
}

void SetWaitForLock(std::function<bool()> wait) {
  TheMachine().wait_for_lock = std::move(wait);
}

void ActAsProcess(int process, std::u16string_view executable_path) {
  current_process = process;
  current_executable = std::u16string(executable_path);
}

bool MoveEntry(std::u16string_view from, std::u16string_view to) {
  Location source;
  Location destination;
  if (!LocateText(from, false, &source) || !source.node || !source.parent ||
      InUse(*source.node) || !LocateText(to, false, &destination) ||
      destination.node || !destination.parent ||
      destination.parent->delete_pending)
    return false;
  // A folder is not moved into itself.
  for (const Node* at = destination.parent; at; at = at->parent) {
    if (at == source.node)
      return false;
  }
  MoveNode(source.node, destination.parent, destination.name);
  return true;
}

bool RemoveEntry(std::u16string_view path) {
  Location where;
  if (!LocateText(path, false, &where) || !where.node || !where.parent ||
      InUse(*where.node) || !where.node->children.empty())
    return false;
  where.parent->Drop(where.node);
  return true;
}

bool TurnIntoLink(std::u16string_view path, std::u16string_view target) {
  Location where;
  ParsedPath target_path;
  if (!LocateText(path, false, &where) || !where.node || !where.parent ||
      !ResolveTarget(target, &target_path))
    return false;
  Node* node = where.node;
  bool empty_folder =
      node->kind == NodeKind::kDirectory && node->children.empty();
  if (!empty_folder && node->kind != NodeKind::kDirectoryLink)
    return false;
  node->kind = NodeKind::kDirectoryLink;
  node->target = std::u16string(target);
  return true;
}

void LinksOpenAsTargets(bool as_targets) {
  TheMachine().links_open_as_targets = as_targets;
}

void FinalPathsUnavailable(bool unavailable) {
  TheMachine().final_paths_unavailable = unavailable;
}

void KeepRunLockElsewhere(bool kept) { TheMachine().lock_kept_elsewhere = kept; }

void MakeRunLockUnavailable(bool unavailable) {
  TheMachine().lock_unavailable = unavailable;
}

void RunLockLetsEveryoneIn(bool everyone) {
  TheMachine().lock_for_everyone = everyone;
}

uint32_t LastRunLockWait() { return TheMachine().last_lock_wait; }

int RunLockOwner() { return TheMachine().lock_owner; }

bool AnyEntryHeld() { return !TheMachine().helds.empty(); }

bool IsHeld(std::u16string_view path) {
  std::optional<Node*> node = NodeAt(path, false);
  return node && (*node)->holds > 0;
}

void SetExecutablePath(std::u16string_view path) {
  TheMachine().executable_path = std::u16string(path);
}

void SetLocalTime(int hour, int minute, int second) {
  TheMachine().local_time = {hour, minute, second};
}

void SetCommandLineArgumentCount(int count) {
  TheMachine().argument_count = count;
}

void SetSystemProgramFolder(std::u16string_view path) {
  TheMachine().system_folder = std::u16string(path);
}

void SetRandomValues(std::vector<uint64_t> values) {
  TheMachine().random_values = std::move(values);
  TheMachine().draws = 0;
}

void FailRandomSourceOpen(bool fail) { TheMachine().fail_random_open = fail; }

void FailRandomDraws(bool fail) { TheMachine().fail_random_draws = fail; }

bool RandomSourceOpen() { return !TheMachine().random_sources.empty(); }

void FailProcessStarts(bool fail) { TheMachine().fail_process_starts = fail; }

const std::vector<StartedProcess>& StartedProcesses() {
  return TheMachine().processes;
}

const std::map<std::string, uint64_t>& OperationCounts() {
  return TheMachine().counts;
}

uint64_t TotalOperations() {
  uint64_t total = 0;
  for (const auto& [name, count] : TheMachine().counts)
    total += count;
  return total;
}

uint64_t DriveErrorDialogs() { return TheMachine().drive_error_dialogs; }

bool AnyFileOpen() { return !TheMachine().files.empty(); }

bool AnyListingOpen() { return !TheMachine().listings.empty(); }

}  // namespace fake
