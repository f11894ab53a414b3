// The operations the run needs from the operating system. The executable
// links the Win32 implementation (win32.cpp); the unit tests link an
// in-memory Windows-like machine instead. Every call reports failure by
// its result and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/path_buffer.h"

namespace platform {

// File attribute bits as Windows reports them.
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeSystem = 0x4;
constexpr uint32_t kAttributeDirectory = 0x10;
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

// True when a file, folder or link exists at `path`. The entry itself is
// tested: a link is not followed. A drive without media fails silently.
bool PathExists(const char16_t* path);

// GetFileAttributesW: the attributes of the entry at `path` itself (a
// link is not followed); false when nothing is there.
bool GetAttributes(const char16_t* path, uint32_t* attributes);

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

// An open file, written from the start.
struct File;

// Creates or truncates a file for writing, not shared with any other
// opener. Fails on a folder, on a read-only, hidden or system file, on a
// link, and on a file that has another name (a hard link): nothing is
// written through it.
File* CreateFileForWriting(const char16_t* path);

bool WriteToFile(File* file, const void* data, size_t size);

void CloseFile(File* file);

// CopyFileW. Fails when `to` exists and `fail_if_exists` is set, and when
// `to` is a read-only, hidden or system file, a link, or a file that has
// another name.
bool CopyFileTo(const char16_t* from, const char16_t* to, bool fail_if_exists);

// CreateDirectoryW with default security.
bool MakeDirectory(const char16_t* path);

// CreateSymbolicLinkW with SYMBOLIC_LINK_FLAG_DIRECTORY: `link` becomes a
// directory symbolic link to the absolute path `target`.
bool MakeDirectoryLink(const char16_t* link, const char16_t* target);

// SetFileAttributesW. Fails on a file that has another name (a hard
// link): its attributes are those of the other name too.
bool SetAttributes(const char16_t* path, uint32_t attributes);

// RemoveDirectoryW: removes an empty folder, or a directory link as
// itself without entering its target.
bool RemoveEmptyDirectory(const char16_t* path);

// DeleteFileW: removes a file, or a file link as itself.
bool RemoveFile(const char16_t* path);

// GetPrivateProfileStringW: the value of `key` in `section` of the INI
// file at `path`, cut to `size` - 1 units, or `fallback`; returns the
// units copied.
uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                           const char16_t* fallback, char16_t* out,
                           uint32_t size, const char16_t* path);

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
