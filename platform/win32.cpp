// The platform operations over Win32. Wide text is char16_t everywhere
// else; it becomes wchar_t only in this file.
#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <new>

#include "platform/platform.h"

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

// A file the run rewrites is not replaced when it is read-only, hidden or
// system (Windows refuses these itself, Wine does not), nor written
// through when it is a link (its target is someone else's file).
constexpr DWORD kRefusedForReplacing =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_REPARSE_POINT;

// A file with more than one name (a hard link) is also the file of every
// other name: replacing its content rewrites theirs. Only the entry at
// `path` is opened, never a link's target.
bool HasOtherNames(const char16_t* path) {
  HANDLE handle = CreateFileW(
      Wide(path), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // A folder has one name; Wine counts its subfolders' ".." as more.
  BY_HANDLE_FILE_INFORMATION info;
  bool shared = GetFileInformationByHandle(handle, &info) &&
                !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                info.nNumberOfLinks > 1;
  CloseHandle(handle);
  return shared;
}

// Windows refuses to replace a read-only, hidden or system file on its
// own; Wine does not, so the check is made here too, with those of links
// and second names. Where nothing exists, one lookup is all it costs.
bool IsRefusedForReplacing(const char16_t* path) {
  DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & kRefusedForReplacing) == 0 && !HasOtherNames(path))
    return false;
  SetLastError(ERROR_ACCESS_DENIED);
  return true;
}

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

bool PathExists(const char16_t* path) {
  return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

bool GetAttributes(const char16_t* path, uint32_t* attributes) {
  DWORD found = GetFileAttributesW(Wide(path));
  if (found == INVALID_FILE_ATTRIBUTES) return false;
  *attributes = found;
  return true;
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

struct File {
  HANDLE handle;
};

File* CreateFileForWriting(const char16_t* path) {
  if (IsRefusedForReplacing(path)) return nullptr;
  HANDLE handle = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  File* file = new (std::nothrow) File{handle};
  if (file == nullptr) CloseHandle(handle);
  return file;
}

bool WriteToFile(File* file, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file->handle, next, chunk, &written, nullptr)) return false;
    if (written == 0) return false;
    next += written;
    size -= written;
  }
  return true;
}

void CloseFile(File* file) {
  if (file == nullptr) return;
  CloseHandle(file->handle);
  delete file;
}

bool CopyFileTo(const char16_t* from, const char16_t* to,
                bool fail_if_exists) {
  // Windows will not replace a hidden or system file with a copy that
  // lacks the bit, and no file copied over another here carries it. A
  // copy that may not replace anything refuses an existing entry itself.
  if (!fail_if_exists && IsRefusedForReplacing(to)) return false;
  return CopyFileW(Wide(from), Wide(to), fail_if_exists ? TRUE : FALSE);
}

bool MakeDirectory(const char16_t* path) {
  return CreateDirectoryW(Wide(path), nullptr);
}

bool MakeDirectoryLink(const char16_t* link, const char16_t* target) {
  // The result is a BOOLEAN: only its low byte is meaningful.
  BOOLEAN made = CreateSymbolicLinkW(Wide(link), Wide(target),
                                     SYMBOLIC_LINK_FLAG_DIRECTORY);
  return made != 0;
}

bool SetAttributes(const char16_t* path, uint32_t attributes) {
  // A file's attributes are those of all its names: through ours they
  // would change theirs.
  if (HasOtherNames(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return SetFileAttributesW(Wide(path), attributes);
}

bool RemoveEmptyDirectory(const char16_t* path) {
  return RemoveDirectoryW(Wide(path));
}

bool RemoveFile(const char16_t* path) { return DeleteFileW(Wide(path)); }

uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                           const char16_t* fallback, char16_t* out,
                           uint32_t size, const char16_t* path) {
  return GetPrivateProfileStringW(Wide(section), Wide(key), Wide(fallback),
                                  Wide(out), size, Wide(path));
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
  if (module == nullptr) return nullptr;
  auto open = reinterpret_cast<OpenAlgorithmFunction>(
      FindEntryPoint(module, "BCryptOpenAlgorithmProvider"));
  auto generate = reinterpret_cast<GenerateFunction>(
      FindEntryPoint(module, "BCryptGenRandom"));
  auto close = reinterpret_cast<CloseAlgorithmFunction>(
      FindEntryPoint(module, "BCryptCloseAlgorithmProvider"));
  void* algorithm = nullptr;
  if (open == nullptr || generate == nullptr || close == nullptr ||
      open(&algorithm, L"RNG", nullptr, 0) < 0) {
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
  if (source->generate(source->algorithm, drawn, sizeof(drawn), 0) < 0) {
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
