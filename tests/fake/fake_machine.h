// An in-memory Windows-like machine behind the operations of
// platform/platform.h, for the unit tests: drive letters, names matched
// without regard to case, Win32's trailing dots and spaces, 8.3 short
// names, DOS device names, attributes, directory links that existence
// tests do not follow, listing in NTFS order, and injectable faults.
// There is one machine per test process; Reset() empties it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_reads.h"
#include "platform/platform.h"

namespace fake {

enum class NodeKind { kFile, kDirectory, kDirectoryLink, kFileLink };

// The right to create symbolic links in a process's token: an elevated
// token holds it disabled, a standard one does not hold it, and a program
// may have enabled it before it started the run.
enum class LinkRight { kAbsent, kDisabled, kEnabled };

struct StartedProcess {
  std::u16string application;  // empty when none was given
  std::u16string command_line;
  uint16_t show_window = 0;
  bool waited = false;
  bool closed = false;
  // The error mode it inherited: true when drive errors were silenced.
  bool drive_errors_silenced = false;
  // Files this process held open for writing when it was started: what
  // was still unwritten in them was not there for the started program.
  size_t files_open = 0;
  // The right to create symbolic links in the token it inherited.
  LinkRight link_right = LinkRight::kDisabled;
};

// Empties the machine: no drives, no faults, no processes; executable at
// C:\Cafe\Quorvel.exe, time 08:05:09, one command-line piece, system
// program folder C:\Windows\system32 (its programs are not laid out),
// random draws 1, 2, 3, ...
void Reset();

// --- Building the machine -------------------------------------------------

// The builders read their paths as the platform does: a Win32 path loses
// trailing dots and spaces and may not name a DOS device, so that an
// entry named "lib.", "G3 " or "CON" is made through a "\\?\X:\..." path.

// Adds drive `letter` (upper case) with an empty root folder, which
// reports DIRECTORY | HIDDEN | SYSTEM (0x16) as an NTFS root does, and
// with 8.3 short names; a fixed disk unless `kind` says otherwise (a
// guest's stick is removable, a disc drive kCdRom). The builders below
// need the drive added first.
void AddDrive(char16_t letter,
              platform::DriveKind kind = platform::DriveKind::kFixed);

// The drive is of `kind` from now on.
void SetDriveKind(char16_t letter, platform::DriveKind kind);

// Whether the drive gives short names (NTFS on a system drive and Wine
// do; many data volumes do not): turning them off strips them from every
// entry of the drive, turning them on gives them to every entry again.
void SetShortNames(char16_t letter, bool on);

// Creates the folder and any missing parents; false on a bad path.
bool AddDirectory(std::u16string_view path, uint32_t attributes = 0);

// Creates or replaces a file with `bytes`, creating missing parents.
bool AddFile(std::u16string_view path, std::string_view bytes,
             uint32_t attributes = 0);

// Creates a directory link at `path` to `target`, a full drive path that
// need not exist, resolved whenever the link is followed. A relative
// target is refused: Windows takes one, but the run must only ever link
// to a full drive path, as the Wine suites' link stand-in requires too.
// Missing parents are created.
bool AddDirectoryLink(std::u16string_view path, std::u16string_view target);

// The same for a file symbolic link.
bool AddFileLink(std::u16string_view path, std::u16string_view target);

// The file at `path` gets a second name outside the café (a hard link).
// As the Win32 layer does, the machine then neither writes nor replaces
// it, nor changes its attributes; removing this name is allowed.
void GiveOtherName(std::u16string_view path);

// --- Reading it back ------------------------------------------------------

// The readers take a path as the names are stored, "\\?\" written or not:
// "D:\\x\\lib." is the entry named "lib.", never "lib".

// What is at `path` itself (a link is not followed), or nothing.
std::optional<NodeKind> KindOf(std::u16string_view path);

// What `path` leads to: a link at its end is followed as opening the
// path follows it, its target read by the machine's rules, to what is
// there; nothing when it leads nowhere.
std::optional<NodeKind> KindAtEnd(std::u16string_view path);

// Content of the file at `path`, following links on the way.
std::optional<std::string> ReadFile(std::u16string_view path);

std::optional<uint32_t> AttributesOf(std::u16string_view path);

// The 8.3 short name of the entry at `path`, or empty when it has none.
std::u16string ShortNameOf(std::u16string_view path);

// Target of the link at `path`, or empty.
std::u16string LinkTarget(std::u16string_view path);

// The names a path leads through as Win32 reads it, "X:" first: trailing
// dots and spaces dropped, "." and ".." taken lexically, a "\\?\" path
// literally; at any length. Empty when no entry could be named so (a bad
// name, a DOS device).
std::vector<std::u16string> PathNames(std::u16string_view path);

// Names inside the folder at `path`, in listing order, without "." and "..".
std::vector<std::u16string> ListNames(std::u16string_view path);

// Every entry of every drive, one line each in listing order, depth
// first, links not entered: "D:\mystream\Game [dir]", "... [file 12]"
// (size in bytes), "... [link -> E:\target]", "... [file link -> ...]",
// with " +R", " +H", " +S" appended for read-only, hidden and system.
std::vector<std::string> DumpTree();

// --- Faults ---------------------------------------------------------------

// Drive present in the list, but every access to it fails.
void SetMediaPresent(char16_t letter, bool present);

// GetFileAttributesW and CreateDirectoryW, reading a path as Win32 reads
// it, for the contract's cases: the run itself looks at no attributes by
// path and makes its folders through the folders it holds.
bool AttributesByPath(std::u16string_view path, uint32_t* attributes);
bool MakeDirectoryByPath(std::u16string_view path);

// The access list of the entry at `path` (links on the way followed), as
// a security descriptor gives it; `unrestricted` for one without a list.
void SetAccessRules(std::u16string_view path,
                    std::vector<platform::AccessRule> rules,
                    bool unrestricted = false);

// Every process's token holds the right to create symbolic links as
// given from now on; the machine starts with it held disabled, as in an
// elevated token. A link's data is refused with ERROR_PRIVILEGE_NOT_HELD
// unless the right is enabled at the call.
void SetLinkRight(LinkRight right);

// Link creation fails as without the right to create symbolic links: the
// token holds none (a standard one), or holds it disabled again.
void DenyLinkCreation(bool deny);

// No link can be made, as under Wine 8: its CreateSymbolicLinkW reports
// success and creates nothing, and it cannot set a reparse point at all,
// which is how the run makes its links.
void LinksCreateNothing(bool create_nothing);

// Removing a directory or file link fails and leaves it in place, as
// Wine's RemoveDirectoryW and DeleteFileW do with a Unix symlink.
void LinksUnremovable(bool unremovable);

// The folder exists but cannot be listed. It is marked where it stands
// now, so it must exist already.
void MakeUnlistable(std::u16string_view path);

// Listings of the folder at `path` fail after giving `entries` entries
// ("." and ".." count), as FindNextFileW does when the device errs: the
// listing ends with an error, not at its end.
void CutListingsShort(std::u16string_view path, size_t entries);

// A file cannot be created or opened for writing at `path`.
void MakeUncreatable(std::u16string_view path);

// Folder creation fails at `path`.
void MakeUncreatableDirectory(std::u16string_view path);

// Drive `letter` is attached between the size query and the fetch of the
// drive list, `times` times in a row. Each call of QueryDriveRoots
// that reports a size without filling attaches one drive, taking the
// faults in the order they were set; a letter already present gives way
// to the next free one.
void AttachDriveDuringFetch(char16_t letter, int times = 1);

// The drive holds `bytes` more than its files hold now, and then is full:
// a write that passes that writes what fits and fails, and nothing new
// can be made on it; what is removed or emptied gives room back.
// UINT64_MAX: it never fills again.
void FillDriveAfter(char16_t letter, uint64_t bytes);

// FlushFile fails, as when the disk errs writing out what it cached.
void FailFlushes(bool fail);

// --- A run cut short ------------------------------------------------------

// The run is cut short (killed, crashed, the power gone) after `operations`
// more platform operations: every later one is refused, whatever it is,
// and nothing the run still does reaches the machine.
void CutShortAfter(uint64_t operations);

// True once a run has been cut short.
bool WasCutShort();

// The process of the run cut short has ended: the system closes every
// handle it left (files keep what was written to them, entries set to go
// go, the run lock is given up), and the machine answers again.
void EndCutShortRun();

// --- Sharing the machine --------------------------------------------------

// Called after every platform operation, to act between two of them: a
// process that moves folders, or a second run. Empty: nothing acts.
void SetBetweenOperations(std::function<void()> act);

// The platform operation being made when whatever acts between two of
// them is called: its name, as OperationCounts() counts it.
std::string_view OperationBeingMade();

// Called while a run waits for the run lock that another process holds;
// it returns once others have run, false when none can.
void SetWaitForLock(std::function<bool()> wait);

// The calling thread acts as process `process` (1 unless set), with its
// own executable path when one is given.
void ActAsProcess(int process, std::u16string_view executable_path = {});

// Renames the entry at `from` to the free name `to`, as MoveFileExW does
// without replacing: refused while the entry or anything inside it is
// held or open.
bool MoveEntry(std::u16string_view from, std::u16string_view to);

// Removes a file, a link or an empty folder as another process would:
// refused while it is held or open.
bool RemoveEntry(std::u16string_view path);

// Turns an empty folder into a directory link to `target` where it stands,
// or points a link elsewhere, as FSCTL_SET_REPARSE_POINT does for anyone
// who may change the folder's attributes: holds do not keep it from that.
bool TurnIntoLink(std::u16string_view path, std::u16string_view target);

// Holds and files opened for writing open a link as its target, as Wine
// does with a Unix symlink: the handle shows no link.
void LinksOpenAsTargets(bool as_targets);

// Handles cannot tell where their objects are: GetFinalPathNameByHandleW
// fails, as some file systems' drivers make it.
void FinalPathsUnavailable(bool unavailable);

// The run lock is kept by another process for good, or cannot be opened.
void KeepRunLockElsewhere(bool kept);
void MakeRunLockUnavailable(bool unavailable);
// Every taker gets the run lock at once, as runs on two machines that
// share a Steam root over the network each get their own.
void RunLockLetsEveryoneIn(bool everyone);
// The wait the last taker of the run lock allowed, in milliseconds.
uint32_t LastRunLockWait();
// The process holding the run lock, 0 for none.
int RunLockOwner();

// True while any entry is held open.
bool AnyEntryHeld();

// True while the entry at `path` itself is held.
bool IsHeld(std::u16string_view path);

// --- Everything else the platform gives -----------------------------------

void SetExecutablePath(std::u16string_view path);
void SetLocalTime(int hour, int minute, int second);
void SetCommandLineArgumentCount(int count);
void SetSystemProgramFolder(std::u16string_view path);

// Each draw gives the next value as 8 little-endian bytes; after the last
// one the draws go on with the last value + 1, + 2, ...
void SetRandomValues(std::vector<uint64_t> values);
void FailRandomSourceOpen(bool fail);
void FailRandomDraws(bool fail);
// True while the random source is open.
bool RandomSourceOpen();

// Process starts fail (whatever the command line). Without this, a start
// fails as CreateProcessW's does when its program, the application or
// else the command line's first word, is no file at its full path.
void FailProcessStarts(bool fail);
// Only starts that succeeded are recorded; OperationCounts() counts every
// attempt.
const std::vector<StartedProcess>& StartedProcesses();

// Calls of each platform operation since Reset(), by name
// ("FindFirst", "FindNext", "PathExists", "CopyToNewFile", ...).
const std::map<std::string, uint64_t>& OperationCounts();
uint64_t TotalOperations();

// Times a drive without media was touched while drive errors were not
// silenced: on Windows each is a dialog asking the user.
uint64_t DriveErrorDialogs();

// True while a file opened for writing is still open (not closed).
bool AnyFileOpen();

// True while a directory listing is still open (not closed).
bool AnyListingOpen();

}  // namespace fake
