// The platform operations over Win32. Wide text is char16_t everywhere
// else; it becomes wchar_t only in this file.
#include <windows.h>

#include <ntdef.h>
#include <sddl.h>
#include <winternl.h>
#include <shellapi.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <new>

#include "platform/platform.h"
#include "platform/win32_internal.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t),
              "Win32 wide text must be UTF-16 units");
static_assert(MAX_PATH == kPathCapacity,
              "a path buffer holds exactly MAX_PATH units");

namespace platform {

namespace {

const wchar_t* Wide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

// Stores a system-supplied path, refusing one longer than a path buffer.
bool AssignWide(const wchar_t* text, DWORD length, PathBuffer* out) {
  if (length == 0 || length > kMaxPathLength) return false;
  return out->Assign(std::u16string_view(
      reinterpret_cast<const char16_t*>(text), length));
}

void CopyEntry(const WIN32_FIND_DATAW& data, DirectoryEntry* entry) {
  static_assert(sizeof(entry->name) == sizeof(data.cFileName));
  std::memcpy(entry->name, data.cFileName, sizeof(entry->name));
  entry->name[kPathCapacity - 1] = u'\0';
  entry->attributes = data.dwFileAttributes;
}

using EntryPoint = void (*)();

// GetProcAddress hands back a generic pointer; going through a plain
// void (*)() keeps the compiler from warning about the final cast.
EntryPoint FindEntryPoint(HMODULE module, const char* name) {
  return reinterpret_cast<EntryPoint>(GetProcAddress(module, name));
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
  AssignWide(start, length, &facts->final_path);
  return true;
}

// The Windows error code of the last operation here that failed.
DWORD g_last_failure = 0;

// The error mode the process was started with, kept while ours holds.
UINT g_startup_error_mode = 0;
bool g_error_mode_changed = false;

}  // namespace

void SilenceDriveErrors() {
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  if (!g_error_mode_changed) g_startup_error_mode = previous;
  g_error_mode_changed = true;
}

void RestoreStartupErrorMode() {
  if (!g_error_mode_changed) return;
  SetErrorMode(g_startup_error_mode);
  g_error_mode_changed = false;
}

void NoteFailure(DWORD code) { g_last_failure = code; }

uint32_t LastFailureCode() { return g_last_failure; }

bool GetExecutablePath(PathBuffer* out) {
  // Long enough for any path the system can give, so that a truncated
  // result is never mistaken for a real one.
  constexpr DWORD kCapacity = 32768;
  static wchar_t path[kCapacity];
  DWORD length = GetModuleFileNameW(nullptr, path, kCapacity);
  if (length >= kCapacity) return false;
  return AssignWide(path, length, out);
}

uint32_t QueryDriveRoots(uint32_t length, char16_t* buffer) {
  return GetLogicalDriveStringsW(length, Wide(buffer));
}

DriveKind QueryDriveKind(const char16_t* root) {
  UINT kind = GetDriveTypeW(Wide(root));
  return kind <= DRIVE_RAMDISK ? static_cast<DriveKind>(kind)
                               : DriveKind::kUnknown;
}

bool PathExists(const char16_t* path) {
  return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

struct Listing {
  HANDLE handle;
  bool at_end;
};

Listing* FindFirst(const char16_t* pattern, DirectoryEntry* entry) {
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileW(Wide(pattern), &data);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  Listing* listing = new (std::nothrow) Listing{handle, false};
  if (listing == nullptr) {
    ::FindClose(handle);
    return nullptr;
  }
  CopyEntry(data, entry);
  return listing;
}

bool FindNext(Listing* listing, DirectoryEntry* entry) {
  WIN32_FIND_DATAW data;
  if (!FindNextFileW(listing->handle, &data)) {
    listing->at_end = GetLastError() == ERROR_NO_MORE_FILES;
    return false;
  }
  CopyEntry(data, entry);
  return true;
}

bool ListedToTheEnd(const Listing* listing) { return listing->at_end; }

void FindClose(Listing* listing) {
  if (listing == nullptr) return;
  ::FindClose(listing->handle);
  delete listing;
}

namespace {

using NtCreateFileFunction = LONG(NTAPI*)(HANDLE*, ACCESS_MASK,
                                          OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*,
                                          LARGE_INTEGER*, ULONG, ULONG, ULONG,
                                          ULONG, void*, ULONG);

// An open relative to a folder's handle is only to be had below Win32;
// ntdll.dll is in every process already.
NtCreateFileFunction FindNtCreateFile() {
  static NtCreateFileFunction create = reinterpret_cast<NtCreateFileFunction>(
      FindEntryPoint(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile"));
  return create;
}

// NtCreateFile dispositions and options.
constexpr ULONG kOpenExisting = 1;  // FILE_OPEN
constexpr ULONG kCreateNew = 2;     // FILE_CREATE
constexpr ULONG kOpenAlways = 3;    // FILE_OPEN_IF
constexpr ULONG kDirectoryOnly = 0x00000001;  // FILE_DIRECTORY_FILE
constexpr ULONG kFileOnly = 0x00000040;       // FILE_NON_DIRECTORY_FILE
constexpr ULONG kSequential = 0x00000004;     // FILE_SEQUENTIAL_ONLY
constexpr ULONG kOpenAsItself = 0x00200000 |  // FILE_OPEN_REPARSE_POINT
                                0x00004000 |  // FILE_OPEN_FOR_BACKUP_INTENT
                                0x00000020;   // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kOpenFollowing = kOpenAsItself & ~0x00200000;
// What the run makes or writes, the folder's rights applying in full as
// they do to CreateFileW without backup semantics.
constexpr ULONG kCreateAsItself = kOpenAsItself & ~0x00004000;
constexpr ULONG_PTR kCreated = 2;  // FILE_CREATED in the status block

using StatusToErrorFunction = ULONG(NTAPI*)(LONG);

// An NTSTATUS failure noted as the Windows error code it stands for.
void NoteStatus(LONG status) {
  static StatusToErrorFunction convert =
      reinterpret_cast<StatusToErrorFunction>(FindEntryPoint(
          GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError"));
  NoteFailure(convert ? convert(status) : static_cast<DWORD>(status));
}

// Only a name of the folder itself: no separator, no stream, no "." or
// "..", and not empty.
bool IsChildName(const char16_t* name) {
  size_t length = wcslen(Wide(name));
  return length != 0 && length <= kMaxPathLength &&
         std::wcspbrk(Wide(name), L"\\/:") == nullptr &&
         std::wcscmp(Wide(name), L".") != 0 &&
         std::wcscmp(Wide(name), L"..") != 0;
}

// Opens `name` directly inside the folder `folder` through its handle: no
// path is walked, and the name is taken as stored. A name with a
// separator or a stream in it, or none at all, would be something else. The status
// is NTSTATUS, negative on failure; `information` tells whether the open
// created the entry.
LONG OpenChild(HANDLE folder, const char16_t* name, ACCESS_MASK access,
               ULONG attributes, ULONG share, ULONG disposition, ULONG options,
               HANDLE* out, ULONG_PTR* information) {
  constexpr LONG kInvalidName = static_cast<LONG>(0xC0000033);
  NtCreateFileFunction create = FindNtCreateFile();
  size_t length = wcslen(Wide(name));
  if (create == nullptr) return static_cast<LONG>(0xC0000002);
  if (!IsChildName(name)) return kInvalidName;
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(Wide(name));
  text.Length = text.MaximumLength =
      static_cast<USHORT>(length * sizeof(wchar_t));
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder,
                             nullptr);
  IO_STATUS_BLOCK status;
  status.Information = 0;
  LONG result = create(out, access, &object, &status, nullptr, attributes,
                       share, disposition, options, nullptr, 0);
  if (result < 0) {
    *out = nullptr;
    NoteStatus(result);
  }
  if (information != nullptr) *information = status.Information;
  return result;
}

// The entry goes when its last handle closes.
bool SetDisposition(HANDLE handle) {
  FILE_DISPOSITION_INFO info;
  info.DeleteFile = TRUE;
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &info,
                                 sizeof(info)))
    return true;
  NoteFailure(GetLastError());
  return false;
}

}  // namespace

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
Held* KeepHandle(HANDLE handle, EntryFacts* facts) {
  Held* held = nullptr;
  if (ReadFacts(handle, facts))
    held = new (std::nothrow) Held{handle};
  else
    NoteFailure(GetLastError());
  if (held == nullptr) CloseHandle(handle);
  return held;
}

}  // namespace

Held* HoldEntry(const char16_t* path, bool as_itself, HoldFor purpose,
                EntryFacts* facts) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (as_itself) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle =
      CreateFileW(Wide(path), HoldAccess(purpose),
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  return KeepHandle(handle, facts);
}

Held* HoldChild(Held* folder, const char16_t* name, bool as_itself,
                HoldFor purpose, EntryFacts* facts) {
  HANDLE handle = nullptr;
  if (OpenChild(folder->handle, name, HoldAccess(purpose), 0,
                FILE_SHARE_READ | FILE_SHARE_WRITE, kOpenExisting,
                as_itself ? kOpenAsItself : kOpenFollowing, &handle,
                nullptr) < 0)
    return nullptr;
  return KeepHandle(handle, facts);
}

Held* MakeFolderIn(Held* folder, const char16_t* name, EntryFacts* facts) {
  HANDLE handle = nullptr;
  if (OpenChild(folder->handle, name, HoldAccess(HoldFor::kKeeping),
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
  return SetFileInformationByHandle(held->handle, FileBasicInfo, &info,
                                    sizeof(info));
}

bool RemoveHeld(Held* held) { return SetDisposition(held->handle); }

void ReleaseHeld(Held* held) {
  if (held == nullptr) return;
  CloseHandle(held->handle);
  delete held;
}

bool ListHeld(Held* folder, std::vector<DirectoryEntry>* entries) {
  // Room for a few hundred entries a call; FileNameLength is in bytes.
  alignas(8) static char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(folder->handle, kind, buffer,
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
  if (OpenChild(folder->handle, name, DELETE | SYNCHRONIZE, 0,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                kOpenExisting, kOpenAsItself, &handle, nullptr) < 0)
    return false;
  bool removed = SetDisposition(handle);
  CloseHandle(handle);
  return removed;
}

struct File {
  HANDLE handle;
  bool created;
};

File* OpenFileForWriting(Held* folder, const char16_t* name, bool create_only,
                         EntryFacts* facts) {
  HANDLE handle = nullptr;
  ULONG_PTR information = 0;
  if (OpenChild(folder->handle, name,
                FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE,
                FILE_ATTRIBUTE_NORMAL, 0,
                create_only ? kCreateNew : kOpenAlways,
                kCreateAsItself | kFileOnly, &handle, &information) < 0)
    return nullptr;
  File* file = nullptr;
  if (ReadFacts(handle, facts))
    file = new (std::nothrow) File{handle, information == kCreated};
  if (file == nullptr) CloseHandle(handle);
  return file;
}

bool EmptyFile(File* file) {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  return SetFilePointerEx(file->handle, start, nullptr, FILE_BEGIN) &&
         SetEndOfFile(file->handle);
}

bool WriteToFile(File* file, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file->handle, next, chunk, &written, nullptr)) {
      NoteFailure(GetLastError());
      return false;
    }
    if (written == 0) return false;
    next += written;
    size -= written;
  }
  return true;
}

bool FlushFile(File* file) { return FlushFileBuffers(file->handle) != FALSE; }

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
  data.info.RootDirectory = folder->handle;
  data.info.FileNameLength = static_cast<DWORD>(length * sizeof(wchar_t));
  std::memcpy(data.info.FileName, name, length * sizeof(wchar_t));
  IO_STATUS_BLOCK status;
  return set(handle, &status, &data.info, sizeof(data),
             kFileRenameInformation) >= 0;
}

}  // namespace

bool RenameFileInto(File* file, Held* folder, const char16_t* name,
                    bool replace) {
  return RenameInto(file->handle, folder, name, replace);
}

bool RenameHeldInto(Held* entry, Held* folder, const char16_t* name,
                    bool replace) {
  return RenameInto(entry->handle, folder, name, replace);
}

void CloseFile(File* file) {
  if (file == nullptr) return;
  CloseHandle(file->handle);
  delete file;
}

namespace {

// New bits for an open file, times kept.
bool SetFileBits(HANDLE handle, DWORD attributes) {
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
  if (file->created) {
    SetFileBits(file->handle, FILE_ATTRIBUTE_NORMAL);
    SetDisposition(file->handle);
  }
  CloseFile(file);
}

namespace {

// Closes a handle on every path.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // The handle is the caller's to close from now on.
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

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
  if (!GetFileInformationByHandleEx(source->handle, FileBasicInfo, &info,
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
  if (OpenChild(folder->handle, name,
                FILE_GENERIC_WRITE | FILE_WRITE_ATTRIBUTES | DELETE,
                attributes & ~FILE_ATTRIBUTE_READONLY, 0, kCreateNew,
                kCreateAsItself | kFileOnly | kSequential, &made, nullptr) < 0)
    return nullptr;
  File* copy = new (std::nothrow) File{made, true};
  if (copy == nullptr) {
    SetDisposition(made);
    CloseHandle(made);
    return nullptr;
  }
  FILETIME written;
  written.dwLowDateTime = info.LastWriteTime.LowPart;
  written.dwHighDateTime = static_cast<DWORD>(info.LastWriteTime.HighPart);
  if (CopyContent(source->handle, made, max_size) &&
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
LinkResult HandOutLink(ScopedHandle* link, Held** made_link) {
  if (made_link == nullptr) return LinkResult::kMade;
  *made_link = new (std::nothrow) Held{link->get()};
  if (*made_link != nullptr) {
    link->Release();
    return LinkResult::kMade;
  }
  SetDisposition(link->get());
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
  LONG status = OpenChild(folder->handle, name,
                          FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES |
                              DELETE | SYNCHRONIZE,
                          FILE_ATTRIBUTE_NORMAL, 0, kCreateNew,
                          kCreateAsItself | kDirectoryOnly, &made, nullptr);
  if (status == kNameCollision) return LinkResult::kTaken;
  if (status < 0) return LinkResult::kRefused;
  ScopedHandle link(made);
  DWORD returned = 0;
  if (DeviceIoControl(link.get(), FSCTL_SET_REPARSE_POINT, &data, size,
                      nullptr, 0, &returned, nullptr))
    return HandOutLink(&link, made_link);
  *error = GetLastError();
  NoteFailure(*error);
  // A folder that did not become the link is not left in its place.
  SetDisposition(link.get());
  return LinkResult::kRefused;
}

static_assert(kErrorInvalidFunction == ERROR_INVALID_FUNCTION &&
              kErrorNotSupported == ERROR_NOT_SUPPORTED &&
              kErrorPrivilegeNotHeld == ERROR_PRIVILEGE_NOT_HELD);

struct SymlinkRight {
  HANDLE token;
  TOKEN_PRIVILEGES previous;
};

SymlinkRight* EnableSymlinkRight() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  TOKEN_PRIVILEGES wanted;
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  TOKEN_PRIVILEGES previous = {};
  DWORD size = sizeof(previous);
  // A token without the right is left as it is: AdjustTokenPrivileges
  // then succeeds with ERROR_NOT_ALL_ASSIGNED and changes nothing.
  bool changed = LookupPrivilegeValueW(nullptr, L"SeCreateSymbolicLinkPrivilege",
                                       &wanted.Privileges[0].Luid) &&
                 AdjustTokenPrivileges(token, FALSE, &wanted, sizeof(previous),
                                       &previous, &size) &&
                 GetLastError() == ERROR_SUCCESS;
  if (!changed) NoteFailure(GetLastError());
  SymlinkRight* right =
      changed ? new (std::nothrow) SymlinkRight{token, previous} : nullptr;
  if (right == nullptr) {
    if (changed)
      AdjustTokenPrivileges(token, FALSE, &previous, 0, nullptr, nullptr);
    CloseHandle(token);
  }
  return right;
}

void RestoreSymlinkRight(SymlinkRight* right) {
  if (right == nullptr) return;
  AdjustTokenPrivileges(right->token, FALSE, &right->previous, 0, nullptr,
                        nullptr);
  CloseHandle(right->token);
  delete right;
}

uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                           const char16_t* fallback, char16_t* out,
                           uint32_t size, const char16_t* path) {
  return GetPrivateProfileStringW(Wide(section), Wide(key), Wide(fallback),
                                  Wide(out), size, Wide(path));
}

struct RunLock {
  HANDLE mutex;
};

namespace {

// Every account may wait on the lock and give it back, so that runs of
// different users and sessions take turns; no one else may change it.
constexpr wchar_t kRunLockName[] = L"Global\\Quorvel.SteamRebuild";
constexpr wchar_t kRunLockSecurity[] = L"D:(A;;0x00100001;;;WD)";

HANDLE OpenRunLockMutex() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          kRunLockSecurity, SDDL_REVISION_1, &descriptor, nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
  // An existing lock is opened with just the rights to wait and release.
  HANDLE mutex = CreateMutexExW(&attributes, kRunLockName, 0,
                                SYNCHRONIZE | MUTEX_MODIFY_STATE);
  LocalFree(descriptor);
  return mutex;
}

}  // namespace

RunLock* TakeRunLock(uint32_t wait_milliseconds, LockResult* result) {
  *result = LockResult::kUnavailable;
  HANDLE mutex = OpenRunLockMutex();
  if (mutex == nullptr) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  DWORD waited = WaitForSingleObject(mutex, wait_milliseconds);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    RunLock* lock = new (std::nothrow) RunLock{mutex};
    if (lock != nullptr) {
      *result = LockResult::kTaken;
      return lock;
    }
    ReleaseMutex(mutex);
  } else if (waited == WAIT_TIMEOUT) {
    *result = LockResult::kTimedOut;
    NoteFailure(WAIT_TIMEOUT);
  } else {
    NoteFailure(GetLastError());
  }
  CloseHandle(mutex);
  return nullptr;
}

void ReleaseRunLock(RunLock* lock) {
  if (lock == nullptr) return;
  ReleaseMutex(lock->mutex);
  CloseHandle(lock->mutex);
  delete lock;
}

LocalTime ReadLocalTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalTime{now.wHour, now.wMinute, now.wSecond};
}

// The CNG entry points, taken from bcrypt.dll at run time.
using OpenAlgorithmFunction = LONG(WINAPI*)(void** algorithm,
                                            const wchar_t* id,
                                            const wchar_t* implementation,
                                            ULONG flags);
using GenerateFunction = LONG(WINAPI*)(void* algorithm, UCHAR* buffer,
                                       ULONG size, ULONG flags);
using CloseAlgorithmFunction = LONG(WINAPI*)(void* algorithm, ULONG flags);

struct RandomSource {
  HMODULE module;
  void* algorithm;
  GenerateFunction generate;
  CloseAlgorithmFunction close;
};

namespace {

// bcrypt.dll is not a known DLL, so it is loaded by its full path in the
// system folder: a copy planted next to the executable is never taken.
HMODULE LoadCryptographyLibrary() {
  wchar_t path[MAX_PATH + 16];
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::memcpy(path + length, L"\\bcrypt.dll", sizeof(L"\\bcrypt.dll"));
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

RandomSource* OpenRandomSource() {
  HMODULE module = LoadCryptographyLibrary();
  if (module == nullptr) {
    NoteFailure(GetLastError());
    return nullptr;
  }
  auto open = reinterpret_cast<OpenAlgorithmFunction>(
      FindEntryPoint(module, "BCryptOpenAlgorithmProvider"));
  auto generate = reinterpret_cast<GenerateFunction>(
      FindEntryPoint(module, "BCryptGenRandom"));
  auto close = reinterpret_cast<CloseAlgorithmFunction>(
      FindEntryPoint(module, "BCryptCloseAlgorithmProvider"));
  void* algorithm = nullptr;
  LONG opened = open && generate && close ? open(&algorithm, L"RNG", nullptr, 0)
                                          : static_cast<LONG>(0xC0000139);
  if (opened < 0) {
    NoteStatus(opened);
    FreeLibrary(module);
    return nullptr;
  }
  RandomSource* source =
      new (std::nothrow) RandomSource{module, algorithm, generate, close};
  if (source == nullptr) {
    close(algorithm, 0);
    FreeLibrary(module);
  }
  return source;
}

bool DrawRandomBytes(RandomSource* source, uint8_t bytes[8]) {
  if (source == nullptr) return false;
  UCHAR drawn[8];
  LONG status = source->generate(source->algorithm, drawn, sizeof(drawn), 0);
  if (status < 0) {
    NoteStatus(status);
    return false;
  }
  std::memcpy(bytes, drawn, sizeof(drawn));
  return true;
}

void CloseRandomSource(RandomSource* source) {
  if (source == nullptr) return;
  source->close(source->algorithm, 0);
  FreeLibrary(source->module);
  delete source;
}

int CountCommandLineArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return 0;
  LocalFree(arguments);
  return count;
}

bool GetSystemProgramFolder(PathBuffer* out) {
  wchar_t path[MAX_PATH];
#ifdef _WIN64
  // A 64-bit build still starts the 32-bit tools, as the 32-bit build does.
  UINT length = GetSystemWow64DirectoryW(path, MAX_PATH);
#else
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
#endif
  return AssignWide(path, length, out);
}

struct Process {
  HANDLE process;
  HANDLE thread;
};

Process* StartProcess(const char16_t* application,
                      const char16_t* command_line,
                      const StartupRecord& startup) {
  // CreateProcessW may write into the command line, so it gets a copy.
  size_t length = wcslen(Wide(command_line));
  wchar_t* writable = new (std::nothrow) wchar_t[length + 1];
  if (writable == nullptr) return nullptr;
  std::memcpy(writable, command_line, (length + 1) * sizeof(wchar_t));

  STARTUPINFOW start;
  std::memset(&start, 0, sizeof(start));
  start.cb = sizeof(start);
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = startup.show_window;
  PROCESS_INFORMATION started;
  std::memset(&started, 0, sizeof(started));
  BOOL ok = CreateProcessW(application ? Wide(application) : nullptr,
                           writable, nullptr, nullptr, FALSE,
                           NORMAL_PRIORITY_CLASS, nullptr, nullptr, &start,
                           &started);
  delete[] writable;
  if (!ok) return nullptr;

  Process* process =
      new (std::nothrow) Process{started.hProcess, started.hThread};
  if (process == nullptr) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  return process;
}

void WaitForProcess(Process* process) {
  if (process == nullptr) return;
  WaitForSingleObject(process->process, INFINITE);
}

void CloseProcess(Process* process) {
  if (process == nullptr) return;
  CloseHandle(process->thread);
  CloseHandle(process->process);
  delete process;
}

}  // namespace platform
