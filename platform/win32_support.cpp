// The Win32 support the seam's files share.
#include "platform/win32_support.h"

#include <cstddef>
#include <cwchar>
#include <string_view>

#include "platform/system.h"

namespace platform {

namespace {

// The Windows error code of the last operation here that failed.
DWORD g_last_failure = 0;

using StatusToErrorFunction = ULONG(NTAPI*)(LONG);

}  // namespace

void NoteFailure(DWORD code) { g_last_failure = code; }

uint32_t LastFailureCode() { return g_last_failure; }

void NoteStatus(LONG status) {
  static StatusToErrorFunction convert =
      reinterpret_cast<StatusToErrorFunction>(FindEntryPoint(
          GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError"));
  NoteFailure(convert ? convert(status) : static_cast<DWORD>(status));
}

bool AssignWide(const wchar_t* text, DWORD length, PathBuffer* out) {
  if (length == 0 || length > kMaxPathLength) return false;
  return out->Assign(std::u16string_view(
      reinterpret_cast<const char16_t*>(text), length));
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

}  // namespace

bool IsChildName(const char16_t* name) {
  size_t length = wcslen(Wide(name));
  return length != 0 && length <= kMaxPathLength &&
         std::wcspbrk(Wide(name), L"\\/:") == nullptr &&
         std::wcscmp(Wide(name), L".") != 0 &&
         std::wcscmp(Wide(name), L"..") != 0;
}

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

}  // namespace platform
