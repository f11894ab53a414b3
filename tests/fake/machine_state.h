// The inside of the in-memory machine: the node tree of every drive, the
// path rules that walk it, and the state of every injectable fault. Only
// the fake's own sources include this.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_reads.h"
#include "platform/platform.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fake {

// Windows follows at most this many links while resolving one path.
constexpr int kMaxLinkDepth = 63;

// The attribute bits a caller may set; the others follow from the kind.
constexpr uint32_t kSettableAttributes =
    platform::kAttributeReadOnly | platform::kAttributeHidden |
    platform::kAttributeSystem | platform::kAttributeArchive;

struct Node {
  NodeKind kind = NodeKind::kDirectory;
  std::u16string name;        // spelled as at creation
  std::u16string short_name;  // the 8.3 alias, empty when it needs none
  uint32_t attributes = 0;  // settable bits only
  std::string bytes;        // files
  std::u16string target;    // links
  // The target is the name the link data holds, followed as it is
  // stored: a link set with FSCTL_SET_REPARSE_POINT. Otherwise it is read
  // by Win32's rules, as CreateSymbolicLinkW and mklink read it.
  bool target_is_literal = false;
  // Keyed by the folded name, so the map's order is the listing order.
  std::map<std::u16string, std::unique_ptr<Node>> children;
  std::map<std::u16string, Node*> by_short_name;
  Node* parent = nullptr;
  bool unlistable = false;
  // A listing of this folder fails after giving this many entries.
  size_t listing_fails_after = SIZE_MAX;
  // The access list a security descriptor would give, none by default;
  // `unrestricted_access` for a descriptor without a list.
  std::vector<platform::AccessRule> access_rules;
  bool unrestricted_access = false;
  // A file with a second name somewhere else (a hard link): its content
  // and attributes are those of the other name too.
  bool has_other_name = false;
  // Opened for writing, shared with no one.
  bool open = false;
  // Held open without delete sharing, and how many of those holds may
  // delete; a held entry cannot be renamed or removed by anyone else.
  int holds = 0;
  int removing_holds = 0;
  // Goes when its last hold is released.
  bool delete_pending = false;

  // The child named `name` without regard to case, by its long name or
  // its short one.
  Node* Find(std::u16string_view name) const;
  Node* Adopt(std::unique_ptr<Node> child);
  void Drop(const Node* child);
};

// A drive that never fills.
constexpr uint64_t kUnlimitedCapacity = UINT64_MAX;

struct Drive {
  std::unique_ptr<Node> root;
  platform::DriveKind kind = platform::DriveKind::kFixed;
  bool media = true;
  bool short_names = true;
  // Bytes its files may hold in all.
  uint64_t capacity = kUnlimitedCapacity;
};

// No cut is coming.
constexpr uint64_t kNoCut = UINT64_MAX;

}  // namespace fake

// The handles the platform hands out, owned by the machine.
namespace platform {
struct Listing {
  std::vector<DirectoryEntry> entries;
  size_t next = 0;
  size_t fails_at = SIZE_MAX;
  bool at_end = false;
};
struct File {
  fake::Node* node = nullptr;
  char16_t drive = 0;
  bool created = false;
};
struct Held {
  fake::Node* node = nullptr;
  bool removing = false;
};
struct RunLock {
  int process = 0;
};
struct SymlinkRight {
  int process = 0;
  fake::LinkRight previous = fake::LinkRight::kDisabled;
};
struct RandomSource {};
struct Process {
  size_t index = 0;
};
}  // namespace platform

namespace fake {

struct Machine {
  std::map<char16_t, Drive> drives;

  // What every process's token starts with, and each process's own once
  // it has asked for it.
  LinkRight new_token_right = LinkRight::kDisabled;
  std::map<int, LinkRight> token_rights;
  bool links_create_nothing = false;
  bool links_unremovable = false;
  std::set<std::u16string> uncreatable_files;
  std::set<std::u16string> uncreatable_directories;
  // Drives still to be attached, one per size query, in order.
  struct PendingAttach {
    char16_t letter;
    int times;
  };
  std::vector<PendingAttach> pending_attaches;

  std::u16string executable_path = u"C:\\Cafe\\Quorvel.exe";
  platform::LocalTime local_time = {8, 5, 9};
  int argument_count = 1;
  std::u16string system_folder = u"C:\\Windows\\system32";

  std::vector<uint64_t> random_values;
  size_t draws = 0;
  bool fail_random_open = false;
  bool fail_random_draws = false;

  // The process error mode: drive errors silenced, or the mode it was
  // started with (dialogs).
  bool drive_errors_silenced = false;
  uint64_t drive_error_dialogs = 0;

  bool fail_process_starts = false;
  std::vector<StartedProcess> processes;

  std::map<std::string, uint64_t> counts;
  // The Windows error code of the last failure the machine tells of.
  uint32_t last_failure = 0;
  platform::LocalDateTime local_date = {2026, 1, 2, 8, 5, 9};

  // Holds and files opened for writing open links as their targets, as
  // Wine does with a Unix symlink.
  bool links_open_as_targets = false;
  // Handles cannot name where their objects are, as on some file systems.
  bool final_paths_unavailable = false;

  // The run lock: the process holding it (0: none), a lock someone else
  // keeps for good, one that cannot be opened at all, and the wait the
  // last taker allowed.
  int lock_owner = 0;
  bool lock_kept_elsewhere = false;
  bool lock_unavailable = false;
  bool lock_for_everyone = false;
  uint32_t last_lock_wait = 0;

  // Operations the run may still make before it is cut short; once none
  // are left, every further one is refused.
  uint64_t operations_left = kNoCut;
  bool cut_short = false;
  bool fail_flushes = false;

  std::function<void()> between_operations;
  const char* operation_being_made = "";
  // A taker of a lock another process holds waits through this; false
  // when no other process can run.
  std::function<bool()> wait_for_lock;
  bool in_hook = false;

  std::vector<std::unique_ptr<platform::Held>> helds;
  std::vector<std::unique_ptr<platform::Listing>> listings;
  std::vector<std::unique_ptr<platform::File>> files;
  std::vector<std::unique_ptr<platform::RandomSource>> random_sources;
  std::vector<std::unique_ptr<platform::Process>> process_handles;
  std::vector<std::unique_ptr<platform::SymlinkRight>> symlink_rights;
};

Machine& TheMachine();

// Counts one call of a platform operation, and lets whatever acts between
// two operations act. False when the run has been cut short: the
// operation is then refused, whatever it is.
bool Count(const char* operation);

// Bytes the files on drive `letter` hold, and bytes that still fit there.
uint64_t BytesOnDrive(char16_t letter);
uint64_t RoomOn(char16_t letter);

// Keeps `code` as the last failure, as LastFailureCode gives it; returns
// `result` for the failing call to give.
template <typename T>
T Fail(uint32_t code, T result) {
  TheMachine().last_failure = code;
  return result;
}

// The process making the current call (1 unless set for a thread).
int CurrentProcess();

// The right to create symbolic links in the current process's token.
LinkRight& TokenRightOfCurrent();

// The executable path of the current process.
const std::u16string& ExecutablePathOfCurrent();

// Where `node` is, as its final path: drive and names as stored.
std::u16string FinalPathOf(const Node& node);

// The facts a handle on `node` gives.
void ReadFacts(const Node& node, platform::EntryFacts* facts);

// An open for deletion is refused while the entry is open for writing,
// held by anyone (holders never share deletion) or about to go.
bool RefusesDeleteAccess(const Node& node);

// What keeps an entry from going whoever removes it: anything inside it,
// the read-only bit, or a link the machine is told cannot be removed.
bool RefusesRemoval(const Node& node);

// True while `node`, or anything inside it, is held or open: Windows
// then refuses to rename it.
bool InUse(const Node& node);

// Gives up a hold; an entry set to go goes with its last one.
void CloseHold(platform::Held* held);

// Closes a file open for writing, and removes it when the open made it.
void DropFile(platform::File* file);

// Frees a handle the machine owns; false when it is not one of them.
template <typename T>
bool Release(std::vector<std::unique_ptr<T>>* owned, const T* handle) {
  for (auto it = owned->begin(); it != owned->end(); ++it) {
    if (it->get() == handle) {
      owned->erase(it);
      return true;
    }
  }
  return false;
}

template <typename T>
bool Owns(const std::vector<std::unique_ptr<T>>& owned, const T* handle) {
  for (const auto& item : owned) {
    if (item.get() == handle)
      return true;
  }
  return false;
}

// --- Paths ----------------------------------------------------------------

// A path split into the names it leads through. A Win32 path is taken the
// way Win32 normalises it: drive letter upper case, repeated separators and
// "." dropped, ".." taken back lexically, trailing dots and spaces dropped
// (see ParsePath). A "\\?\" path is taken literally.
struct ParsedPath {
  char16_t drive = 0;
  std::vector<std::u16string> parts;
  bool trailing_separator = false;  // only a folder may be named so
};

// The longest "\\?\" path.
constexpr size_t kMaxLiteralPathLength = 32767;

// False for anything but "X:\..." within 259 units or "\\?\X:\..." within
// 32767, with valid names; false too for a Win32 path that names a DOS
// device.
bool ParsePath(std::u16string_view text, ParsedPath* out);

// A path taken literally whether or not it starts with "\\?\": the names
// as they are stored, for the machine's own readers.
bool ParseStoredPath(std::u16string_view text, ParsedPath* out);

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (and COM or LPT with a superscript
// 1, 2 or 3), alone or before an extension, in any case, blanks before
// the extension ignored: as the last name of a Win32 path these name a
// device.
bool IsDeviceName(std::u16string_view name);

// `name` as the last component of a Win32 path names it: trailing dots
// and spaces dropped.
std::u16string_view TrimLastComponent(std::u16string_view name);

bool IsLiteralPath(std::u16string_view text);

// A name NTFS stores: 1 to 255 units, none of them a control character,
// a wildcard or one of <>:"/\|.
bool IsValidName(std::u16string_view name);

// The text of a C string, empty for nullptr.
std::u16string_view TextOf(const char16_t* text);

// "X:\A\B" folded: the same for every spelling of the same path.
std::u16string PathKey(const ParsedPath& path);

// Where a path leads: the folder holding the last component, its name and
// what is there. For a drive root `parent` is null and `node` the root.
struct Location {
  Node* parent = nullptr;
  std::u16string name;
  Node* node = nullptr;
};

// Where a link's target text leads: a full drive path, read by Win32's
// rules or literally after "\\?\". Windows also takes a relative target;
// the machine refuses one, as the Wine suites' link stand-in does, since
// the run must only ever link to a full drive path.
bool ResolveTarget(std::u16string_view target, ParsedPath* out);

// Walks `path`, following links in every component but the last, and in
// the last one too when `follow_last`. False when a drive is missing or
// has no media, a component on the way is not a folder, a link loops, or
// a trailing separator names a file.
bool Locate(const ParsedPath& path, bool follow_last, Location* out,
            int depth = 0);

// Locate on text; false also when the text is not a valid path.
bool LocateText(std::u16string_view text, bool follow_last, Location* out);

// Locate on a path taken literally (ParseStoredPath).
bool LocateStored(std::u16string_view text, bool follow_last, Location* out);

// The folder a node leads to, following links; null for anything else.
Node* FolderOf(Node* node, int depth = 0);

bool IsLink(const Node& node);

// The attributes Windows reports for the node.
uint32_t ReportedAttributes(const Node& node);

// A new node of `kind` named `name` in `folder`, with a short name where
// its drive makes them.
Node* CreateNode(Node* folder, std::u16string_view name, NodeKind kind);

// Takes `node` out of its folder and puts it into `folder` as `name`,
// with a short name of its new place where the drive makes them.
Node* MoveNode(Node* node, Node* folder, std::u16string_view name);

// A hold on `node` for `purpose`, with the sharing rules of Windows;
// nullptr when an opener already there does not share with it.
platform::Held* HoldNode(Node* node, platform::HoldFor purpose,
                         platform::EntryFacts* facts);

// The folder a held handle opens and creates in: only a real folder
// holds entries of its own, one turned into a link where it stands none.
// Null for a handle the machine did not give.
Node* HeldFolderNode(const platform::Held* folder);

// Where the entry `name` of `folder` is, opened through the folder's
// handle: no path is walked, the name is taken as stored, and a link in
// it is followed only when `follow`. False for a name NTFS refuses, or a
// link that leads nowhere.
bool LocateChild(Node* folder, std::u16string_view name, bool follow,
                 Location* out);

// The path of `where` for the machine's fault lists.
std::u16string PathKeyOf(const Location& where);

// The 8.3 alias Windows would give `name` in `folder`: empty when the name
// is a valid 8.3 name itself, else unique in the folder.
std::u16string NewShortName(const Node& folder, std::u16string_view name);

// Gives every entry under `folder` that needs one a short name, or takes
// them all away.
void SetShortNamesUnder(Node* folder, bool on);

}  // namespace fake
