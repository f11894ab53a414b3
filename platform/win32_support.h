// What the Win32 side of the seam shares between its files: the owner of
// a HANDLE, a held entry as they keep it, the record of the last failure,
// the casts between char16_t and wchar_t, entry points looked up at run
// time, and the open relative to a folder's handle. Only
// win32_*.cpp include it; no other code sees <windows.h> or wchar_t.
#pragma once

#include <windows.h>

#include <ntdef.h>
#include <winternl.h>

#include "base/path_buffer.h"
#include "base/scoped_handle.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t),
              "Win32 wide text must be UTF-16 units");
static_assert(MAX_PATH == kPathCapacity,
              "a path buffer holds exactly MAX_PATH units");

namespace platform {

// A kernel object's handle. Invalid is nullptr alone: a call that gives
// INVALID_HANDLE_VALUE for failure is read through FromCreateFile.
struct Win32HandleTraits {
  using Handle = HANDLE;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle handle) { CloseHandle(handle); }
};
using ScopedWin32Handle = ScopedHandle<Win32HandleTraits>;

struct Held {
  ScopedWin32Handle handle;
};

// Keeps `code` as the last failure, for LastFailureCode.
void NoteFailure(DWORD code);

// An NTSTATUS failure noted as the Windows error code it stands for.
void NoteStatus(LONG status);

// CreateFileW and FindFirstFileW fail with INVALID_HANDLE_VALUE; every
// other handle of the seam fails as nullptr.
inline HANDLE FromCreateFile(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

inline const wchar_t* Wide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

inline wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

// Stores a system-supplied path, refusing one longer than a path buffer.
[[nodiscard]] bool AssignWide(const wchar_t* text, DWORD length,
                              PathBuffer* out);

using EntryPoint = void (*)();

// GetProcAddress hands back a generic pointer; going through a plain
// void (*)() keeps the compiler from warning about the final cast.
inline EntryPoint FindEntryPoint(HMODULE module, const char* name) {
  return reinterpret_cast<EntryPoint>(GetProcAddress(module, name));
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

// Only a name of the folder itself: no separator, no stream, no "." or
// "..", and not empty.
[[nodiscard]] bool IsChildName(const char16_t* name);

// Opens `name` directly inside the folder `folder` through its handle: no
// path is walked, and the name is taken as stored. A name with a
// separator or a stream in it, or none at all, would be something else.
// The status is NTSTATUS, negative on failure, with `out` nullptr;
// `information` tells whether the open created the entry.
[[nodiscard]] LONG OpenChild(HANDLE folder, const char16_t* name,
                             ACCESS_MASK access, ULONG attributes, ULONG share,
                             ULONG disposition, ULONG options, HANDLE* out,
                             ULONG_PTR* information);

}  // namespace platform
