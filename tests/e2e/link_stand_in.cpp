// Loaded into a program by with_links.exe: takes the place of kernel32's
// DeviceIoControl in the main module's imports, for FSCTL_SET_REPARSE_POINT
// with a symbolic link's data, so that the links a run makes under Wine
// (which sets no reparse point) are real Unix symlinks, made on Windows'
// terms. Two more things Windows does and Wine does not are stood in for:
// the token of an elevated administrator holds the right to create
// symbolic links, disabled, and a program enables it for a call; and a
// link this process made is removed as itself through its folder's handle
// (Wine opens a Unix symlink's target instead).
#include <windows.h>

#include <ntdef.h>
#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <set>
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

// The Unix paths of the links this process made.
std::set<std::string> g_made_links;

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
  g_made_links.insert(folder);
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

// The main module's import slot for `function` of the system DLL `dll`,
// once the loader has filled it; null otherwise.
void** FindImportSlot(const char* dll, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  FARPROC real = GetProcAddress(GetModuleHandleA(dll), function);
  auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(
      base + imports.VirtualAddress);
  for (; module->Name != 0; ++module) {
    if (lstrcmpiA(reinterpret_cast<char*>(base + module->Name), dll) != 0 ||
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

bool ReplaceImport(const char* dll, const char* function, void* stand_in,
                   void** real) {
  void** slot = FindImportSlot(dll, function);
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
  if (!ReplaceImport("kernel32.dll", "DeviceIoControl",
                     reinterpret_cast<void*>(&DeviceIoControlStandIn), &real))
    return false;
  g_device_io_control = reinterpret_cast<DeviceIoControlFunction>(real);
  return true;
}

// --- The right to create symbolic links --------------------------------

// SE_CREATE_SYMBOLIC_LINK_PRIVILEGE, which Wine's tokens do not know.
constexpr LUID kSymlinkRight = {35, 0};
bool g_symlink_right_enabled = false;

using LookupPrivilegeFunction = BOOL(WINAPI*)(const wchar_t*, const wchar_t*,
                                              LUID*);
using AdjustPrivilegesFunction = BOOL(WINAPI*)(HANDLE, BOOL,
                                               TOKEN_PRIVILEGES*, DWORD,
                                               TOKEN_PRIVILEGES*, DWORD*);
LookupPrivilegeFunction g_lookup_privilege = nullptr;
AdjustPrivilegesFunction g_adjust_privileges = nullptr;

BOOL WINAPI LookupPrivilegeStandIn(const wchar_t* system, const wchar_t* name,
                                   LUID* luid) {
  if (system == nullptr && name != nullptr &&
      lstrcmpiW(name, L"SeCreateSymbolicLinkPrivilege") == 0) {
    *luid = kSymlinkRight;
    return TRUE;
  }
  return g_lookup_privilege(system, name, luid);
}

bool IsSymlinkRight(const LUID& luid) {
  return luid.LowPart == kSymlinkRight.LowPart &&
         luid.HighPart == kSymlinkRight.HighPart;
}

// As an elevated administrator's token keeps the right: held, disabled
// until a program enables it; the state before is given back as Windows
// gives it, only when the call changed it.
BOOL WINAPI AdjustPrivilegesStandIn(HANDLE token, BOOL disable_all,
                                    TOKEN_PRIVILEGES* wanted, DWORD size,
                                    TOKEN_PRIVILEGES* previous,
                                    DWORD* returned) {
  if (disable_all || wanted == nullptr || wanted->PrivilegeCount != 1 ||
      !IsSymlinkRight(wanted->Privileges[0].Luid))
    return g_adjust_privileges(token, disable_all, wanted, size, previous,
                               returned);
  bool enable = (wanted->Privileges[0].Attributes & SE_PRIVILEGE_ENABLED) != 0;
  if (previous != nullptr) {
    previous->PrivilegeCount = enable == g_symlink_right_enabled ? 0 : 1;
    previous->Privileges[0].Luid = kSymlinkRight;
    previous->Privileges[0].Attributes =
        g_symlink_right_enabled ? SE_PRIVILEGE_ENABLED : 0;
  }
  if (returned != nullptr) *returned = sizeof(TOKEN_PRIVILEGES);
  g_symlink_right_enabled = enable;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// A program that imports neither call runs without this part.
bool StandInForTheRight() {
  void* lookup = nullptr;
  void* adjust = nullptr;
  if (ReplaceImport("advapi32.dll", "LookupPrivilegeValueW",
                    reinterpret_cast<void*>(&LookupPrivilegeStandIn),
                    &lookup))
    g_lookup_privilege = reinterpret_cast<LookupPrivilegeFunction>(lookup);
  if (ReplaceImport("advapi32.dll", "AdjustTokenPrivileges",
                    reinterpret_cast<void*>(&AdjustPrivilegesStandIn),
                    &adjust))
    g_adjust_privileges = reinterpret_cast<AdjustPrivilegesFunction>(adjust);
  return true;
}

// --- Removing a link this process made -----------------------------------

using NtCreateFileFunction = LONG(NTAPI*)(HANDLE*, ACCESS_MASK,
                                          OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*,
                                          LARGE_INTEGER*, ULONG, ULONG, ULONG,
                                          ULONG, void*, ULONG);
using GetProcAddressFunction = FARPROC(WINAPI*)(HMODULE, const char*);
using SetInformationFunction = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS,
                                             void*, DWORD);
using CloseHandleFunction = BOOL(WINAPI*)(HANDLE);
NtCreateFileFunction g_nt_create_file = nullptr;
GetProcAddressFunction g_get_proc_address = nullptr;
SetInformationFunction g_set_information = nullptr;
CloseHandleFunction g_close_handle = nullptr;

// The handles that stand for a made link opened to be removed: the link's
// Unix path, and whether it is to go when the handle closes.
struct LinkOpen {
  std::string path;
  bool remove = false;
};
std::map<HANDLE, LinkOpen> g_link_opens;

constexpr ULONG kOpenReparsePoint = 0x00200000;  // FILE_OPEN_REPARSE_POINT

// The Unix path of `name` inside the folder `folder` names.
bool UnixPathOfChild(HANDLE folder, const UNICODE_STRING* name,
                     std::string* out) {
  if (folder == nullptr || name == nullptr || !UnixPathOfHandle(folder, out))
    return false;
  std::wstring wide(name->Buffer, name->Length / sizeof(wchar_t));
  *out += "/" + unix_link::ToUtf8(wide.c_str());
  return true;
}

// An open as itself of a made link, asking to delete it and nothing else:
// Windows opens the link, which Wine cannot, so a handle of no file stands
// for it.
LONG NTAPI NtCreateFileStandIn(HANDLE* out, ACCESS_MASK access,
                               OBJECT_ATTRIBUTES* object,
                               IO_STATUS_BLOCK* status, LARGE_INTEGER* size,
                               ULONG attributes, ULONG share,
                               ULONG disposition, ULONG options, void* ea,
                               ULONG ea_size) {
  std::string path;
  if ((options & kOpenReparsePoint) && (access & DELETE) &&
      !(access & (FILE_READ_DATA | FILE_WRITE_DATA)) && object != nullptr &&
      UnixPathOfChild(object->RootDirectory, object->ObjectName, &path) &&
      g_made_links.count(path)) {
    HANDLE stand_in = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stand_in != nullptr) {
      g_link_opens[stand_in] = LinkOpen{path, false};
      *out = stand_in;
      if (status != nullptr) status->Information = FILE_OPENED;
      return 0;
    }
  }
  return g_nt_create_file(out, access, object, status, size, attributes,
                          share, disposition, options, ea, ea_size);
}

FARPROC WINAPI GetProcAddressStandIn(HMODULE module, const char* name) {
  FARPROC real = g_get_proc_address(module, name);
  if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF && real != nullptr &&
      module == GetModuleHandleW(L"ntdll.dll") &&
      std::strcmp(name, "NtCreateFile") == 0) {
    g_nt_create_file = reinterpret_cast<NtCreateFileFunction>(
        reinterpret_cast<void*>(real));
    return reinterpret_cast<FARPROC>(
        reinterpret_cast<void*>(&NtCreateFileStandIn));
  }
  return real;
}

BOOL WINAPI SetInformationStandIn(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind,
                                  void* data, DWORD size) {
  auto open = g_link_opens.find(handle);
  if (open == g_link_opens.end() || kind != FileDispositionInfo ||
      size < sizeof(FILE_DISPOSITION_INFO))
    return g_set_information(handle, kind, data, size);
  open->second.remove = static_cast<FILE_DISPOSITION_INFO*>(data)->DeleteFile;
  return TRUE;
}

// The link goes when its handle closes, as Windows removes it.
BOOL WINAPI CloseHandleStandIn(HANDLE handle) {
  auto open = g_link_opens.find(handle);
  if (open != g_link_opens.end()) {
    if (open->second.remove &&
        unix_link::RemoveSymlink(open->second.path.c_str()) == 0)
      g_made_links.erase(open->second.path);
    g_link_opens.erase(open);
  }
  return g_close_handle(handle);
}

// A program that imports none of these runs without this part.
bool StandInForLinkRemoval() {
  void* real = nullptr;
  if (!ReplaceImport("kernel32.dll", "SetFileInformationByHandle",
                     reinterpret_cast<void*>(&SetInformationStandIn), &real))
    return true;
  g_set_information = reinterpret_cast<SetInformationFunction>(real);
  if (ReplaceImport("kernel32.dll", "CloseHandle",
                    reinterpret_cast<void*>(&CloseHandleStandIn), &real))
    g_close_handle = reinterpret_cast<CloseHandleFunction>(real);
  if (g_close_handle != nullptr &&
      ReplaceImport("kernel32.dll", "GetProcAddress",
                    reinterpret_cast<void*>(&GetProcAddressStandIn), &real))
    g_get_proc_address = reinterpret_cast<GetProcAddressFunction>(real);
  return true;
}

}  // namespace

// Failing the load tells with_links.exe that the program would run with
// Wine's own DeviceIoControl, which sets no reparse point.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(instance);
  unix_link::UnixName probe(L"C:\\");
  return probe.get() != nullptr && ReplaceDeviceIoControl() &&
         StandInForTheRight() && StandInForLinkRemoval();
}
