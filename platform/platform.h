// The operations the run needs from the operating system. The executable
// links the Win32 implementation (win32.cpp); the unit tests link an
// in-memory Windows-like machine instead. Every call reports failure by
// its result and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/path_buffer.h"

namespace platform {

// File attribute bits as Windows reports them.
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeSystem = 0x4;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeDevice = 0x40;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeNormal = 0x80;
constexpr uint32_t kAttributeReparsePoint = 0x400;

// Window states for a started process.
constexpr uint16_t kShowHidden = 0;  // SW_HIDE
constexpr uint16_t kShowWindow = 5;  // SW_SHOW: shown and activated as it is

// Drive errors (a drive without media) fail silently instead of asking
// the user; the mode the process was started with is kept.
void SilenceDriveErrors();

// Gives the process back the error mode it was started with, so that the
// programs it starts inherit that one and not ours.
void RestoreStartupErrorMode();

// Full path of the running executable; false when it is longer than a
// path buffer holds.
bool GetExecutablePath(PathBuffer* out);

// The drive roots, as GetLogicalDriveStringsW gives them: with a large enough buffer, fills it with the
// drive roots ("C:\" NUL "D:\" NUL NUL) and returns the units written
// without the final NUL; with a small one, fills nothing and returns the
// units needed, final NUL included; 0 on failure.
uint32_t QueryDriveRoots(uint32_t length, char16_t* buffer);

// What kind of drive a root ("X:\") is, as GetDriveTypeW tells; the
// values are Windows' own. A drive keeps its kind without media.
enum class DriveKind : uint32_t {
  kUnknown = 0,
  kNoRoot = 1,  // not a drive root
  kRemovable = 2,
  kFixed = 3,
  kRemote = 4,
  kCdRom = 5,
  kRamDisk = 6,
};

DriveKind QueryDriveKind(const char16_t* root);

// True when a file, folder or link exists at `path`. The entry itself is
// tested: a link is not followed. A drive without media fails silently.
bool PathExists(const char16_t* path);

// One entry of a directory listing.
struct DirectoryEntry {
  char16_t name[kPathCapacity];
  uint32_t attributes;
};

// "." and ".." name the folder itself and its parent, never an entry of
// its own.
inline bool IsDotEntry(std::u16string_view name) {
  return name == u"." || name == u"..";
}

// A folder inside the listed one: the directory bit and a real name.
inline bool IsSubfolderEntry(const DirectoryEntry& entry) {
  return (entry.attributes & kAttributeDirectory) && !IsDotEntry(entry.name);
}

// An open directory listing (FindFirstFileW and its handle).
struct Listing;

// Opens a listing of the entries that match `pattern` (a folder joined
// with a wildcard name such as "*.*" or "*.acf") and gives the first one;
// nullptr when nothing matches or the folder cannot be listed.
Listing* FindFirst(const char16_t* pattern, DirectoryEntry* entry);

// Gives the next entry in the file system's order; false at the end, or
// when the listing fails before it.
bool FindNext(Listing* listing, DirectoryEntry* entry);

// True when FindNext last said false because the listing was at its end
// (ERROR_NO_MORE_FILES), not because it failed on the way.
bool ListedToTheEnd(const Listing* listing);

void FindClose(Listing* listing);

// What an opened entry is, read from its handle and never from its path
// again: a path can lead elsewhere a moment later, the handle cannot.
struct EntryFacts {
  uint32_t attributes = 0;
  // Names the object has (hard links); a folder reports 1.
  uint32_t names = 0;
  // Bytes in a file (its end of file); 0 for a folder.
  uint64_t size = 0;
  // Where the object is (GetFinalPathNameByHandleW, without its long-path
  // prefix); empty when the file system cannot say or it does not fit a
  // path buffer.
  PathBuffer final_path;
  // The system did name where the object is, fitting a path buffer or not.
  bool named = false;
};

// An entry held open. While held, nobody can rename, remove or replace
// it: it is shared for reading and writing, never for deletion.
struct Held;

// What the hold is for.
enum class HoldFor { kKeeping, kRemoving };

// Opens the entry at `path` with FILE_FLAG_BACKUP_SEMANTICS and reads its
// facts. `as_itself` opens a link at the end of the path, not its target
// (FILE_FLAG_OPEN_REPARSE_POINT); otherwise the link is followed. Removing
// asks for the right to delete and to change attributes too. nullptr when
// nothing can be opened there, or another opener does not share.
Held* HoldEntry(const char16_t* path, bool as_itself, HoldFor purpose,
                EntryFacts* facts);

// The entry `name` directly inside the held folder, opened through the
// folder's handle (NtCreateFile relative to it), as HoldEntry opens a
// path: what the folder itself holds, wherever a path to the folder may
// lead by now. The name is taken as it is stored, no dots or spaces
// trimmed.
Held* HoldChild(Held* folder, const char16_t* name, bool as_itself,
                HoldFor purpose, EntryFacts* facts);

// Makes the folder `name` in the held folder, through the folder's
// handle, and holds it for keeping from the moment it is made: nothing
// can be put in its place before the caller has it. nullptr when anything
// stands there or it cannot be made.
Held* MakeFolderIn(Held* folder, const char16_t* name, EntryFacts* facts);

// SetFileInformationByHandle with FileBasicInfo: new attributes for the
// held entry, times kept.
bool SetHeldAttributes(Held* held, uint32_t attributes);

// SetFileInformationByHandle with FileDispositionInfo: the held entry goes
// when its last handle closes. Fails at once on a folder that is not
// empty and on a read-only entry.
bool RemoveHeld(Held* held);

void ReleaseHeld(Held* held);

// The entries of the held folder itself, read through its handle
// (GetFileInformationByHandleEx with FileIdBothDirectoryInfo) in the file
// system's order, "." and ".." included: what that folder holds, wherever
// a path to it may lead by now. False when it could not be read to its
// end.
bool ListHeld(Held* folder, std::vector<DirectoryEntry>* entries);

// Removes the entry `name` of the held folder, opened through the held
// handle and as itself: a link goes as a link, and no path is walked
// again. Fails on a folder that is not empty and on a read-only entry.
bool RemoveChild(Held* folder, const char16_t* name);

// An open file, written from the start.
struct File;

// Opens the file `name` of the held folder, through the folder's handle
// and as itself, for writing (a link is opened, not followed), not shared
// with any other opener, creating it when nothing is there; with
// `create_only`, fails when anything is there. Nothing is truncated:
// `facts` tell what was opened, and EmptyFile empties it.
File* OpenFileForWriting(Held* folder, const char16_t* name, bool create_only,
                         EntryFacts* facts);

// SetEndOfFile at the start: the file is written anew.
bool EmptyFile(File* file);

bool WriteToFile(File* file, const void* data, size_t size);

// FlushFileBuffers: what was written is on the disk, not only in the
// system's cache.
bool FlushFile(File* file);

// SetFileInformationByHandle with FileRenameInfo, RootDirectory the held
// folder's handle: the opened entry gets the name `name` directly inside
// `folder`, taken as it is stored, on the same drive. The entry must be
// opened with the right to delete (a file opened for writing is; a hold
// for removing is). Without `replace`, anything that stands at the name,
// a link whose target is missing included, makes it fail. With it, only a
// file is replaced (a link as itself, never its target): a folder, a
// read-only file, and one that anyone has open make it fail.
bool RenameFileInto(File* file, Held* folder, const char16_t* name,
                    bool replace);
bool RenameHeldInto(Held* entry, Held* folder, const char16_t* name,
                    bool replace);

void CloseFile(File* file);

// Closes the file, and removes it when the open that gave it created it
// (whatever bits it was given since): a file the run made and then found
// not to be its own, or could not make whole, is not left.
void DiscardFile(File* file);

// Copies the held file `source`, read from its start, to a new file
// `name` of the held folder, made through the folder's handle, with its
// content, attributes and write time, every write checked. Whatever
// stands at `name`, a link whose target is missing included, makes it
// fail: nothing is created through it. The copy is given back open, to
// be flushed and moved by its handle; nullptr, with nothing left, when
// anything fails or the source holds more than `max_size` bytes.
File* CopyToNewFile(Held* source, Held* folder, const char16_t* name,
                    uint64_t max_size);

// What became of a link to be made.
enum class LinkResult {
  kMade,
  // Something stands at the name already.
  kTaken,
  // The folder could not be made, or could not be made the link.
  kRefused,
  // The folder was made, but the system makes no symbolic links here
  // (no right to create them, or a file system without them): no other
  // link in this folder can be made during the run either. Told from the
  // error by MakeDirectoryLink (directory_link.h), never by MakeLinkIn.
  kUnsupported,
};

// System error codes that a link's data can be refused with.
constexpr uint32_t kErrorInvalidFunction = 1;      // ERROR_INVALID_FUNCTION
constexpr uint32_t kErrorNotSupported = 50;        // ERROR_NOT_SUPPORTED
constexpr uint32_t kErrorPrivilegeNotHeld = 1314;  // ERROR_PRIVILEGE_NOT_HELD

// Makes `name` in the held folder a directory symbolic link to the
// absolute path `target`: a new empty folder made through the folder's
// handle becomes the link (FSCTL_SET_REPARSE_POINT), or goes again.
// Setting the link's data needs the right to create symbolic links
// enabled in the token at the call (EnableSymlinkRight). `error` is the
// system's error code when the folder was made but refused the link's
// data (the result is then kRefused), else 0. With `made_link`, a link
// made is handed out still open as it was made, for removing and shared
// with no one: what is moved or taken back through it is the link made,
// whatever stands at its name by then.
LinkResult MakeLinkIn(Held* folder, const char16_t* name,
                      const char16_t* target, uint32_t* error,
                      Held** made_link = nullptr);

// The right to create symbolic links as the process's token had it
// before it was enabled.
struct SymlinkRight;

// Enables the right to create symbolic links in the process's token: an
// elevated token holds it disabled, a standard one not at all. nullptr,
// with the token unchanged, when it does not hold the right or cannot be
// changed.
SymlinkRight* EnableSymlinkRight();

// Gives the token the right back as it was, so that the programs the run
// starts later get the token they would have got.
void RestoreSymlinkRight(SymlinkRight* right);

// The Windows error code of the last operation of this layer that failed
// (GetLastError, or the NTSTATUS of an open made through a folder's handle
// as the error it stands for); 0 while none has.
uint32_t LastFailureCode();

// GetPrivateProfileStringW: the value of `key` in `section` of the INI
// file at `path`, cut to `size` - 1 units, or `fallback`; returns the
// units copied.
uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                           const char16_t* fallback, char16_t* out,
                           uint32_t size, const char16_t* path);

// The lock that lets one run at a time rebuild the machine: a named
// mutex in the global namespace, shared by every account and session.
struct RunLock;

enum class LockResult { kTaken, kTimedOut, kUnavailable };

// Waits at most `wait_milliseconds` for the lock. A lock left by a run
// that ended without giving it up is taken too. nullptr unless taken.
RunLock* TakeRunLock(uint32_t wait_milliseconds, LockResult* result);

void ReleaseRunLock(RunLock* lock);

// The local wall-clock time.
struct LocalTime {
  int hour;
  int minute;
  int second;
};
LocalTime ReadLocalTime();

// The system's cryptographic random generator ("RNG" of CNG).
struct RandomSource;

// nullptr when the generator cannot be opened.
RandomSource* OpenRandomSource();

// Fills `bytes` with 8 random bytes; false (and `bytes` untouched) on
// failure.
bool DrawRandomBytes(RandomSource* source, uint8_t bytes[8]);

void CloseRandomSource(RandomSource* source);

// The number of pieces of this process's full command line, split with
// the shell's rules, the program's own name included; 0 when the line
// cannot be split.
int CountCommandLineArguments();

// The folder of the 32-bit system programs, for example
// C:\Windows\system32 for a 32-bit process.
bool GetSystemProgramFolder(PathBuffer* out);

// What a started process is given: every start-up field is zero except
// the window state, which is set through STARTF_USESHOWWINDOW.
struct StartupRecord {
  uint16_t show_window;
};

// A started process.
struct Process;

// CreateProcessW with no handle inheritance, NORMAL_PRIORITY_CLASS only,
// and this process's environment and current folder. `application` may
// be nullptr: the first word of `command_line` then names the program.
// nullptr when the process could not be started.
Process* StartProcess(const char16_t* application,
                      const char16_t* command_line,
                      const StartupRecord& startup);

// Waits without a time limit until the process has ended.
void WaitForProcess(Process* process);

// Closes the process and thread handles.
void CloseProcess(Process* process);

}  // namespace platform
