// The file operations the run needs from the operating system: entries,
// folders held open, listings, files written, links and renames. The
// executable links the Win32 implementation (win32_files.cpp); the unit
// tests link an in-memory Windows-like machine instead. Every call
// reports failure by its result and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/path_buffer.h"
#include "base/scoped_handle.h"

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

// True when a file, folder or link exists at `path`. The entry itself is
// tested: a link is not followed. A drive without media fails silently.
[[nodiscard]] bool PathExists(const char16_t* path);

// One entry of a directory listing.
struct DirectoryEntry {
  char16_t name[kPathCapacity];
  uint32_t attributes;
};

// An open directory listing (FindFirstFileW and its handle).
struct Listing;

// Opens a listing of the entries that match `pattern` (a folder joined
// with a wildcard name such as "*.*" or "*.acf") and gives the first one;
// nullptr when nothing matches or the folder cannot be listed.
[[nodiscard]] Listing* FindFirst(const char16_t* pattern,
                                 DirectoryEntry* entry);

// Gives the next entry in the file system's order; false at the end, or
// when the listing fails before it.
[[nodiscard]] bool FindNext(Listing* listing, DirectoryEntry* entry);

// True when FindNext last said false because the listing was at its end
// (ERROR_NO_MORE_FILES), not because it failed on the way.
[[nodiscard]] bool ListedToTheEnd(const Listing* listing);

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
[[nodiscard]] Held* HoldEntry(const char16_t* path, bool as_itself,
                              HoldFor purpose, EntryFacts* facts);

// The entry `name` directly inside the held folder, opened through the
// folder's handle (NtCreateFile relative to it), as HoldEntry opens a
// path: what the folder itself holds, wherever a path to the folder may
// lead by now. The name is taken as it is stored, no dots or spaces
// trimmed.
[[nodiscard]] Held* HoldChild(Held* folder, const char16_t* name,
                              bool as_itself, HoldFor purpose,
                              EntryFacts* facts);

// Makes the folder `name` in the held folder, through the folder's
// handle, and holds it for keeping from the moment it is made: nothing
// can be put in its place before the caller has it. nullptr when anything
// stands there or it cannot be made.
[[nodiscard]] Held* MakeFolderIn(Held* folder, const char16_t* name,
                                 EntryFacts* facts);

// SetFileInformationByHandle with FileBasicInfo: new attributes for the
// held entry, times kept.
[[nodiscard]] bool SetHeldAttributes(Held* held, uint32_t attributes);

// SetFileInformationByHandle with FileDispositionInfo: the held entry goes
// when its last handle closes. Fails at once on a folder that is not
// empty and on a read-only entry.
[[nodiscard]] bool RemoveHeld(Held* held);

void ReleaseHeld(Held* held);

// The entries of the held folder itself, read through its handle
// (GetFileInformationByHandleEx with FileIdBothDirectoryInfo) in the file
// system's order, "." and ".." included: what that folder holds, wherever
// a path to it may lead by now. False when it could not be read to its
// end.
[[nodiscard]] bool ListHeld(Held* folder, std::vector<DirectoryEntry>* entries);

// Removes the entry `name` of the held folder, opened through the held
// handle and as itself: a link goes as a link, and no path is walked
// again. Fails on a folder that is not empty and on a read-only entry.
[[nodiscard]] bool RemoveChild(Held* folder, const char16_t* name);

// An open file, written from the start.
struct File;

// Opens the file `name` of the held folder, through the folder's handle
// and as itself, for writing (a link is opened, not followed), not shared
// with any other opener, creating it when nothing is there; with
// `create_only`, fails when anything is there. Nothing is truncated:
// `facts` tell what was opened, and EmptyFile empties it.
[[nodiscard]] File* OpenFileForWriting(Held* folder, const char16_t* name,
                                       bool create_only, EntryFacts* facts);

// SetEndOfFile at the start: the file is written anew.
[[nodiscard]] bool EmptyFile(File* file);

[[nodiscard]] bool WriteToFile(File* file, const void* data, size_t size);

// FlushFileBuffers: what was written is on the disk, not only in the
// system's cache.
[[nodiscard]] bool FlushFile(File* file);

// SetFileInformationByHandle with FileRenameInfo, RootDirectory the held
// folder's handle: the opened entry gets the name `name` directly inside
// `folder`, taken as it is stored, on the same drive. The entry must be
// opened with the right to delete (a file opened for writing is; a hold
// for removing is). Without `replace`, anything that stands at the name,
// a link whose target is missing included, makes it fail. With it, only a
// file is replaced (a link as itself, never its target): a folder, a
// read-only file, and one that anyone has open make it fail.
[[nodiscard]] bool RenameFileInto(File* file, Held* folder,
                                  const char16_t* name, bool replace);
[[nodiscard]] bool RenameHeldInto(Held* entry, Held* folder,
                                  const char16_t* name, bool replace);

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
[[nodiscard]] File* CopyToNewFile(Held* source, Held* folder,
                                  const char16_t* name, uint64_t max_size);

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
[[nodiscard]] LinkResult MakeLinkIn(Held* folder, const char16_t* name,
                                    const char16_t* target, uint32_t* error,
                                    Held** made_link = nullptr);

// The owners of what the calls above hand out, each closing its handle
// on every path (base/scoped_handle.h).
struct HeldTraits {
  using Handle = Held*;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle held) { ReleaseHeld(held); }
};
using ScopedHeld = ScopedHandle<HeldTraits>;

// A file is closed as it is; DiscardFile(file.Release()) takes back one
// the open created.
struct FileTraits {
  using Handle = File*;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle file) { CloseFile(file); }
};
using ScopedFile = ScopedHandle<FileTraits>;

struct ListingTraits {
  using Handle = Listing*;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle listing) { FindClose(listing); }
};
using ScopedListing = ScopedHandle<ListingTraits>;

}  // namespace platform
