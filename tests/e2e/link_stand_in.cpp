// Loaded into a program by with_links.exe: takes the place of kernel32's
// DeviceIoControl in the main module's imports, for FSCTL_SET_REPARSE_POINT
// with a symbolic link's data, so that the links a run makes under Wine
// (which sets no reparse point) are real Unix symlinks, made on Windows'
// terms.
#include <windows.h>

#include <ntdef.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "unix_link.h"

namespace {

bool IsDrivePath(const wchar_t* path) {
  wchar_t letter = path[0] | 0x20;
  return letter >= L'a' && letter <= L'z' && path[1] == L':' &&
         (path[2] == L'\\' || path[2] == L'/');
}

DWORD ErrorOfSymlink(int result) {
  switch (-result) {
    case unix_link::kExists:
      return ERROR_ALREADY_EXISTS;
    case unix_link::kNoEntry:
    case unix_link::kNotDirectory:
      return ERROR_PATH_NOT_FOUND;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

using DeviceIoControlFunction = BOOL(WINAPI*)(HANDLE, DWORD, void*, DWORD,
                                              void*, DWORD, DWORD*,
                                              OVERLAPPED*);
DeviceIoControlFunction g_device_io_control = nullptr;

// The drive path a symbolic link's data leads to ("\??\" and a drive
// path, absolute); empty when the data is anything else.
std::wstring LinkTargetOf(const void* in, DWORD size) {
  constexpr DWORD kNamesStart =
      offsetof(REPARSE_DATA_BUFFER, SymbolicLinkReparseBuffer.PathBuffer);
  if (in == nullptr || size < kNamesStart) return std::wstring();
  const auto* data = static_cast<const REPARSE_DATA_BUFFER*>(in);
  const auto& link = data->SymbolicLinkReparseBuffer;
  if (data->ReparseTag != IO_REPARSE_TAG_SYMLINK || link.Flags != 0 ||
      size != REPARSE_DATA_BUFFER_HEADER_SIZE + data->ReparseDataLength ||
      kNamesStart + link.SubstituteNameOffset + link.SubstituteNameLength >
          size)
    return std::wstring();
  std::wstring name(link.PathBuffer + link.SubstituteNameOffset / sizeof(wchar_t),
                    link.SubstituteNameLength / sizeof(wchar_t));
  if (name.compare(0, 4, L"\\??\\") != 0) return std::wstring();
  name.erase(0, 4);
  return IsDrivePath(name.c_str()) ? name : std::wstring();
}

// The Unix path of what `handle` has open, as the kernel names it. Wine's
// own names for a handle drop a trailing dot, so the folder is found
// through its file descriptor instead.
bool UnixPathOfHandle(HANDLE handle, std::string* out) {
  using HandleToFd = LONG(__cdecl*)(HANDLE, unsigned int, int*, unsigned int*);
  auto to_fd = reinterpret_cast<HandleToFd>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"),
                     "wine_server_handle_to_fd")));
  int fd = -1;
  if (to_fd == nullptr || to_fd(handle, 0, &fd, nullptr) != 0) return false;
  char link[32];
  wsprintfA(link, "/proc/self/fd/%d", fd);
  char path[4096];
  int length = unix_link::SystemCall(unix_link::kReadlinkCall, link, path,
                                     reinterpret_cast<void*>(sizeof(path)));
  unix_link::SystemCall(unix_link::kCloseCall, reinterpret_cast<void*>(fd),
                        nullptr);
  if (length <= 0 || length >= static_cast<int>(sizeof(path))) return false;
  out->assign(path, length);
  return true;
}

// The reparse point Windows sets on an empty folder the handle names: the
// folder gives way to a Unix symlink of the same name.
BOOL SetSymlinkOn(HANDLE handle, const std::wstring& target) {
  // Set on a file it would be a file link, which cannot be entered as a
  // folder: the run must only ever make directory links.
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard,
                                    sizeof(standard)) ||
      !standard.Directory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string folder;
  std::string target_path;
  if (!UnixPathOfHandle(handle, &folder) ||
      !unix_link::TargetUnixPath(target.c_str(), true, &target_path)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int removed = unix_link::SystemCall(unix_link::kRemoveDirectoryCall,
                                      folder.c_str(), nullptr);
  if (removed != 0) {
    SetLastError(-removed == unix_link::kNotEmpty ? ERROR_DIR_NOT_EMPTY
                                                  : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  int result = unix_link::MakeSymlink(target_path.c_str(), folder.c_str());
  if (result != 0) {
    // The folder is put back, for its handle to take it away.
    unix_link::SystemCall(unix_link::kMakeDirectoryCall, folder.c_str(),
                          reinterpret_cast<void*>(0755));
    SetLastError(ErrorOfSymlink(result));
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI DeviceIoControlStandIn(HANDLE handle, DWORD code, void* in,
                                   DWORD in_size, void* out, DWORD out_size,
                                   DWORD* returned, OVERLAPPED* overlapped) {
  if (code != FSCTL_SET_REPARSE_POINT)
    return g_device_io_control(handle, code, in, in_size, out, out_size,
                               returned, overlapped);
  // Harsher than Windows, which also takes relative targets and other
  // kinds of reparse data: the run sets only absolute symbolic links.
  std::wstring target = LinkTargetOf(in, in_size);
  if (target.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (returned != nullptr) *returned = 0;
  return SetSymlinkOn(handle, target);
}

// The main module's import slot for kernel32's `function`, once the
// loader has filled it; null otherwise.
void** FindImportSlot(const char* function) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  FARPROC real = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), function);
  auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(
      base + imports.VirtualAddress);
  for (; module->Name != 0; ++module) {
    if (lstrcmpiA(reinterpret_cast<char*>(base + module->Name),
                  "kernel32.dll") != 0 ||
        module->OriginalFirstThunk == 0)
      continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + module->OriginalFirstThunk);
    auto* slots =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<char*>(by_name->Name), function) != 0)
        continue;
      auto* slot = reinterpret_cast<void**>(&slots->u1.Function);
      // A slot not yet filled would be overwritten by the loader later.
      return *slot == reinterpret_cast<void*>(real) ? slot : nullptr;
    }
  }
  return nullptr;
}

bool ReplaceImport(const char* function, void* stand_in, void** real) {
  void** slot = FindImportSlot(function);
  if (slot == nullptr) return false;
  DWORD old_protection = 0;
  if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old_protection))
    return false;
  if (real != nullptr) *real = *slot;
  *slot = stand_in;
  DWORD unused = 0;
  VirtualProtect(slot, sizeof(*slot), old_protection, &unused);
  return true;
}

bool ReplaceDeviceIoControl() {
  void* real = nullptr;
  if (!ReplaceImport("DeviceIoControl",
                     reinterpret_cast<void*>(&DeviceIoControlStandIn), &real))
    return false;
  g_device_io_control = reinterpret_cast<DeviceIoControlFunction>(real);
  return true;
}

}  // namespace

// Failing the load tells with_links.exe that the program would run with
// Wine's own DeviceIoControl, which sets no reparse point.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(instance);
  unix_link::UnixName probe(L"C:\\");
  return probe.get() != nullptr && ReplaceDeviceIoControl();
}
