// The file operations of the seam over Win32: entries, holds, listings,
// files written, copies, links and renames. Wide text is char16_t
// everywhere else; it becomes wchar_t only in the Win32 files.
#include "platform/win32_support.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "platform/files.h"

namespace platform {

namespace {

void CopyEntry(const WIN32_FIND_DATAW& data, DirectoryEntry* entry) {
  static_assert(sizeof(entry->name) == sizeof(data.cFileName));
  std::memcpy(entry->name, data.cFileName, sizeof(entry->name));
  entry->name[kPathCapacity - 1] = u'\0';
  entry->attributes = data.dwFileAttributes;
}

// The facts of an opened entry, from its handle. A folder has one name;
// Wine counts its subfolders' ".." as more.
bool ReadFacts(HANDLE handle, EntryFacts* facts) {
  // Not GetFileInformationByHandle: it also asks for the volume, which
  // one Windows implementation answers slowly.
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                    sizeof(basic)) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard,
                                    sizeof(standard)))
    return false;
  facts->attributes = basic.FileAttributes;
  facts->names = standard.Directory ? 1 : standard.NumberOfLinks;
  facts->size = standard.Directory
                    ? 0
                    : static_cast<uint64_t>(standard.EndOfFile.QuadPart);
  facts->final_path.Clear();
  // Long enough for any path, so that a cut one is never taken for real.
  constexpr DWORD kCapacity = 32768;
  static wchar_t path[kCapacity];
  DWORD length = GetFinalPathNameByHandleW(
      handle, path, kCapacity, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  facts->named = length != 0;
  if (length == 0 || length >= kCapacity) return true;
  const wchar_t* start = path;
  if (std::wcsncmp(start, L"\\\\?\\", 4) == 0) {
    start += 4;
    length -= 4;
  }
  // A final path longer than a path buffer is left empty, as said above.
  (void)AssignWide(start, length, &facts->final_path);
  return true;
}

// The entry goes when its last handle closes.
[[nodiscard]] bool SetDisposition(HANDLE handle) {
  FILE_DISPOSITION_INFO info;
  info.DeleteFile = TRUE;
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &info,
                                 sizeof(info)))
    return true;
  NoteFailure(GetLastError());
  return false;
}

}  // namespace

bool PathExists(const char16_t* path) {
  return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// A find handle, closed by FindClose rather than CloseHandle.
struct FindHandleTraits {
  using Handle = HANDLE;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle handle) { ::FindClose(handle); }
};

}  // namespace

struct Listing {
  ScopedHandle<FindHandleTraits> handle;
  bool at_end;
};

Listing* FindFirst(const char16_t* pattern, DirectoryEntry* entry) {
  WIN32_FIND_DATAW data;
  ScopedHandle<FindHandleTraits> handle(
      FromCreateFile(FindFirstFileW(Wide(pattern), &data)));
  if (!handle.valid()) return nullptr;
  Listing* listing = new (std::nothrow) Listing{std::move(handle), false};
  if (listing != nullptr) CopyEntry(data, entry);
  return listing;
}

bool FindNext(Listing* listing, DirectoryEntry* entry) {
  WIN32_FIND_DATAW data;
  if (!FindNextFileW(listing->handle.get(), &data)) {
    listing->at_end = GetLastError() == ERROR_NO_MORE_FILES;
    return false;
  }
  CopyEntry(data, entry);
  return true;
}

bool ListedToTheEnd(const Listing* listing) { return listing->at_end; }

void FindClose(Listing* listing) { delete listing; }

namespace {

// Reading data is asked for because only an opener that reads, writes or
// deletes takes part in sharing: one that asks for attributes alone would
// keep no one from deleting.
DWORD HoldAccess(HoldFor purpose) {
  DWORD access = FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  if (purpose == HoldFor::kRemoving) access |= DELETE | FILE_WRITE_ATTRIBUTES;
  return access;
}

// The handle becomes a hold once its facts are read; it is closed on
// every other path.
Held* KeepHandle(HANDLE opened, EntryFacts* facts) {
  ScopedWin32Handle handle(opened);
  if (!ReadFacts(handle.get(), facts)) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  return new (std::nothrow) Held{std::move(handle)};
}

}  // namespace

Held* HoldEntry(const char16_t* path, bool as_itself, HoldFor purpose,
                EntryFacts* facts) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (as_itself) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = FromCreateFile(
      CreateFileW(Wide(path), HoldAccess(purpose),
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  flags, nullptr));
  if (handle == nullptr) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  return KeepHandle(handle, facts);
}

Held* HoldChild(Held* folder, const char16_t* name, bool as_itself,
                HoldFor purpose, EntryFacts* facts) {
  HANDLE handle = nullptr;
  if (OpenChild(folder->handle.get(), name, HoldAccess(purpose), 0,
                FILE_SHARE_READ | FILE_SHARE_WRITE, kOpenExisting,
                as_itself ? kOpenAsItself : kOpenFollowing, &handle,
                nullptr) < 0)
    return nullptr;
  return KeepHandle(handle, facts);
}

Held* MakeFolderIn(Held* folder, const char16_t* name, EntryFacts* facts) {
  HANDLE handle = nullptr;
  if (OpenChild(folder->handle.get(), name, HoldAccess(HoldFor::kKeeping),
                FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                kCreateNew, kCreateAsItself | kDirectoryOnly, &handle,
                nullptr) < 0)
    return nullptr;
  return KeepHandle(handle, facts);
}

bool SetHeldAttributes(Held* held, uint32_t attributes) {
  FILE_BASIC_INFO info;
  std::memset(&info, 0, sizeof(info));  // zero times stay as they are
  info.FileAttributes = attributes;
  return SetFileInformationByHandle(held->handle.get(), FileBasicInfo, &info,
                                    sizeof(info));
}

bool RemoveHeld(Held* held) { return SetDisposition(held->handle.get()); }

void ReleaseHeld(Held* held) { delete held; }

bool ListHeld(Held* folder, std::vector<DirectoryEntry>* entries) {
  // Room for a few hundred entries a call; FileNameLength is in bytes.
  alignas(8) static char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(folder->handle.get(), kind, buffer,
                                      sizeof(buffer))) {
      DWORD error = GetLastError();
      if (error == ERROR_NO_MORE_FILES) return true;
      NoteFailure(error);
      return false;
    }
    kind = FileIdBothDirectoryInfo;
    for (const char* at = buffer;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      size_t units = info->FileNameLength / sizeof(wchar_t);
      DirectoryEntry entry;
      if (units <= kMaxPathLength) {
        std::memcpy(entry.name, info->FileName, units * sizeof(wchar_t));
        entry.name[units] = u'\0';
        entry.attributes = info->FileAttributes;
        entries->push_back(entry);
      }
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
}

bool RemoveChild(Held* folder, const char16_t* name) {
  HANDLE handle = nullptr;
  if (OpenChild(folder->handle.get(), name, DELETE | SYNCHRONIZE, 0,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                kOpenExisting, kOpenAsItself, &handle, nullptr) < 0)
    return false;
  ScopedWin32Handle entry(handle);
  return SetDisposition(entry.get());
}

struct File {
  ScopedWin32Handle handle;
  bool created;
};

File* OpenFileForWriting(Held* folder, const char16_t* name, bool create_only,
                         EntryFacts* facts) {
  HANDLE handle = nullptr;
  ULONG_PTR information = 0;
  if (OpenChild(folder->handle.get(), name,
                FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE,
                FILE_ATTRIBUTE_NORMAL, 0,
                create_only ? kCreateNew : kOpenAlways,
                kCreateAsItself | kFileOnly, &handle, &information) < 0)
    return nullptr;
  ScopedWin32Handle opened(handle);
  if (!ReadFacts(opened.get(), facts)) return nullptr;
  return new (std::nothrow) File{std::move(opened), information == kCreated};
}

bool EmptyFile(File* file) {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  return SetFilePointerEx(file->handle.get(), start, nullptr, FILE_BEGIN) &&
         SetEndOfFile(file->handle.get());
}

bool WriteToFile(File* file, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file->handle.get(), next, chunk, &written, nullptr)) {
      NoteFailure(GetLastError());
      return false;
    }
    if (written == 0) return false;
    next += written;
    size -= written;
  }
  return true;
}

bool FlushFile(File* file) { return FlushFileBuffers(file->handle.get()) != FALSE; }

namespace {

using NtSetInformationFileFunction = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*,
                                                  void*, ULONG, ULONG);

NtSetInformationFileFunction FindNtSetInformationFile() {
  static NtSetInformationFileFunction set =
      reinterpret_cast<NtSetInformationFileFunction>(FindEntryPoint(
          GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile"));
  return set;
}

// FileRenameInformation relative to the folder's handle: the name alone,
// as stored, the same check as an open relative to it. This is what
// SetFileInformationByHandle with FileRenameInfo passes on; one Windows
// implementation of that call reads the name as a path of the current
// folder first, which a name relative to a handle is not.
bool RenameInto(HANDLE handle, Held* folder, const char16_t* name,
                bool replace) {
  constexpr ULONG kFileRenameInformation = 10;
  NtSetInformationFileFunction set = FindNtSetInformationFile();
  if (set == nullptr || !IsChildName(name)) return false;
  size_t length = wcslen(Wide(name));
  union {
    FILE_RENAME_INFO info;
    char bytes[sizeof(FILE_RENAME_INFO) + kPathCapacity * sizeof(wchar_t)];
  } data;
  std::memset(&data, 0, sizeof(data));
  data.info.ReplaceIfExists = replace ? TRUE : FALSE;
  data.info.RootDirectory = folder->handle.get();
  data.info.FileNameLength = static_cast<DWORD>(length * sizeof(wchar_t));
  std::memcpy(data.info.FileName, name, length * sizeof(wchar_t));
  IO_STATUS_BLOCK status;
  return set(handle, &status, &data.info, sizeof(data),
             kFileRenameInformation) >= 0;
}

}  // namespace

bool RenameFileInto(File* file, Held* folder, const char16_t* name,
                    bool replace) {
  return RenameInto(file->handle.get(), folder, name, replace);
}

bool RenameHeldInto(Held* entry, Held* folder, const char16_t* name,
                    bool replace) {
  return RenameInto(entry->handle.get(), folder, name, replace);
}

void CloseFile(File* file) { delete file; }

namespace {

// New bits for an open file, times kept.
[[nodiscard]] bool SetFileBits(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic;
  std::memset(&basic, 0, sizeof(basic));
  basic.FileAttributes = attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic,
                                    sizeof(basic)) != FALSE;
}

}  // namespace

void DiscardFile(File* file) {
  if (file == nullptr) return;
  // A read-only file is not removed: one the run made loses the bit first.
  // One that cannot be removed is closed as it is: the caller has no
  // other way left to take it back.
  if (file->created) {
    (void)SetFileBits(file->handle.get(), FILE_ATTRIBUTE_NORMAL);
    (void)SetDisposition(file->handle.get());
  }
  CloseFile(file);
}

namespace {

// The bits a copy takes from its source.
constexpr DWORD kCopiedAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_ARCHIVE;

// Copies at most `max_size` bytes, from the source's start whatever an
// earlier copy of it read; false when there are more, or a read or a
// write fails.
bool CopyContent(HANDLE from, HANDLE to, uint64_t max_size) {
  static char buffer[64 * 1024];
  uint64_t copied = 0;
  LARGE_INTEGER start;
  start.QuadPart = 0;
  if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) return false;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(from, buffer, sizeof(buffer), &read, nullptr)) return false;
    if (read == 0) return true;
    copied += read;
    if (copied > max_size) return false;
    DWORD written = 0;
    if (!WriteFile(to, buffer, read, &written, nullptr) || written != read)
      return false;
  }
}

}  // namespace

File* CopyToNewFile(Held* source, Held* folder, const char16_t* name,
                    uint64_t max_size) {
  FILE_BASIC_INFO info;
  if (!GetFileInformationByHandleEx(source->handle.get(), FileBasicInfo, &info,
                                    sizeof(info)) ||
      (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return nullptr;
  // A new entry, made as itself: a link, even one whose target is
  // missing, is something that stands there. The copy is made with the
  // source's attributes and write time, as CopyFileW makes it; a read-only
  // bit comes last, and DiscardFile takes it off again.
  DWORD attributes =
      (info.FileAttributes & kCopiedAttributes) | FILE_ATTRIBUTE_ARCHIVE;
  HANDLE made = nullptr;
  if (OpenChild(folder->handle.get(), name,
                FILE_GENERIC_WRITE | FILE_WRITE_ATTRIBUTES | DELETE,
                attributes & ~FILE_ATTRIBUTE_READONLY, 0, kCreateNew,
                kCreateAsItself | kFileOnly | kSequential, &made, nullptr) < 0)
    return nullptr;
  ScopedWin32Handle handle(made);
  File* copy = new (std::nothrow) File{std::move(handle), true};
  if (copy == nullptr) {
    // Without room to hand it out, the copy goes again; one that cannot
    // be removed leaves the call failed all the same.
    (void)SetDisposition(made);
    return nullptr;
  }
  FILETIME written;
  written.dwLowDateTime = info.LastWriteTime.LowPart;
  written.dwHighDateTime = static_cast<DWORD>(info.LastWriteTime.HighPart);
  if (CopyContent(source->handle.get(), made, max_size) &&
      SetFileTime(made, nullptr, nullptr, &written) &&
      (!(attributes & FILE_ATTRIBUTE_READONLY) || SetFileBits(made, attributes)))
    return copy;
  // A copy cut short is not left behind.
  DiscardFile(copy);
  return nullptr;
}

namespace {

// Room for the reparse data of an absolute symbolic link: the name the
// system follows (\??\ and the drive path) and the one it shows (the
// drive path).
constexpr size_t kSymlinkNamesStart =
    offsetof(REPARSE_DATA_BUFFER, SymbolicLinkReparseBuffer.PathBuffer);

union SymlinkReparseData {
  REPARSE_DATA_BUFFER buffer;
  char bytes[kSymlinkNamesStart + (2 * kPathCapacity + 8) * sizeof(wchar_t)];
};

bool IsDrivePath(const wchar_t* path) {
  wchar_t letter = static_cast<wchar_t>(path[0] | 0x20);
  return letter >= L'a' && letter <= L'z' && path[1] == L':' &&
         path[2] == L'\\';
}

// The bytes FSCTL_SET_REPARSE_POINT takes, 0 when `target` is not a drive
// path that fits.
DWORD FillSymlinkData(const wchar_t* target, SymlinkReparseData* data) {
  size_t length = wcslen(target);
  if (!IsDrivePath(target) || length > kMaxPathLength) return 0;
  static const wchar_t kPrefix[] = L"\\??\\";
  constexpr size_t kPrefixLength = 4;
  auto& link = data->buffer.SymbolicLinkReparseBuffer;
  wchar_t* names = link.PathBuffer;
  std::memcpy(names, kPrefix, kPrefixLength * sizeof(wchar_t));
  std::memcpy(names + kPrefixLength, target, length * sizeof(wchar_t));
  std::memcpy(names + kPrefixLength + length, target,
              length * sizeof(wchar_t));
  link.SubstituteNameOffset = 0;
  link.SubstituteNameLength =
      static_cast<USHORT>((kPrefixLength + length) * sizeof(wchar_t));
  link.PrintNameOffset = link.SubstituteNameLength;
  link.PrintNameLength = static_cast<USHORT>(length * sizeof(wchar_t));
  link.Flags = 0;  // absolute
  data->buffer.ReparseTag = IO_REPARSE_TAG_SYMLINK;
  data->buffer.Reserved = 0;
  data->buffer.ReparseDataLength = static_cast<USHORT>(
      kSymlinkNamesStart - REPARSE_DATA_BUFFER_HEADER_SIZE +
      link.SubstituteNameLength + link.PrintNameLength);
  return static_cast<DWORD>(REPARSE_DATA_BUFFER_HEADER_SIZE +
                            data->buffer.ReparseDataLength);
}

}  // namespace

namespace {

// The link just made, as a hold of its own; without room for one it is
// taken back, never left unheld.
LinkResult HandOutLink(ScopedWin32Handle* link, Held** made_link) {
  if (made_link == nullptr) return LinkResult::kMade;
  *made_link = new (std::nothrow) Held{std::move(*link)};
  if (*made_link != nullptr) return LinkResult::kMade;
  // Refused whether or not it can be taken back: it is not held.
  (void)SetDisposition(link->get());
  return LinkResult::kRefused;
}

}  // namespace

LinkResult MakeLinkIn(Held* folder, const char16_t* name,
                      const char16_t* target, uint32_t* error,
                      Held** made_link) {
  *error = 0;
  static SymlinkReparseData data;
  DWORD size = FillSymlinkData(Wide(target), &data);
  if (size == 0) return LinkResult::kRefused;
  // Made new and not shared, which keeps readers, writers and deleters
  // out until it is the link; an opener of attributes alone is not kept
  // out, but at worst makes the link's data be refused.
  constexpr LONG kNameCollision = static_cast<LONG>(0xC0000035);
  HANDLE made = nullptr;
  LONG status = OpenChild(folder->handle.get(), name,
                          FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES |
                              DELETE | SYNCHRONIZE,
                          FILE_ATTRIBUTE_NORMAL, 0, kCreateNew,
                          kCreateAsItself | kDirectoryOnly, &made, nullptr);
  if (status == kNameCollision) return LinkResult::kTaken;
  if (status < 0) return LinkResult::kRefused;
  ScopedWin32Handle link(made);
  DWORD returned = 0;
  if (DeviceIoControl(link.get(), FSCTL_SET_REPARSE_POINT, &data, size,
                      nullptr, 0, &returned, nullptr))
    return HandOutLink(&link, made_link);
  *error = GetLastError();
  NoteFailure(*error);
  // A folder that did not become the link is not left in its place; the
  // refusal stands whether or not it goes.
  (void)SetDisposition(link.get());
  return LinkResult::kRefused;
}

static_assert(kErrorInvalidFunction == ERROR_INVALID_FUNCTION &&
              kErrorNotSupported == ERROR_NOT_SUPPORTED &&
              kErrorPrivilegeNotHeld == ERROR_PRIVILEGE_NOT_HELD);

}  // namespace platform
