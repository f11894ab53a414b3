// Loaded into a program by with_links.exe: takes the place of kernel32's
// CreateSymbolicLinkW in the main module's imports, so that the links a
// run makes under Wine are real Unix symlinks, made on Windows' terms.
#include <windows.h>

#include <cstring>
#include <string>

#include "unix_link.h"

namespace {

bool IsDrivePath(const wchar_t* path) {
  wchar_t letter = path[0] | 0x20;
  return letter >= L'a' && letter <= L'z' && path[1] == L':' &&
         (path[2] == L'\\' || path[2] == L'/');
}

std::string ToUtf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr,
                                 nullptr);
  if (size <= 0) return std::string();
  std::string out(size - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr,
                      nullptr);
  return out;
}

// A link may lead where nothing is yet: Wine names only paths whose
// folder exists, so the rest is joined to its drive's Unix path.
bool TargetUnixPath(const wchar_t* target, std::string* out) {
  unix_link::UnixName whole(target);
  if (whole.get() != nullptr) {
    *out = whole.get();
    return true;
  }
  const wchar_t root[] = {target[0], L':', L'\\', L'\0'};
  unix_link::UnixName drive(root);
  if (drive.get() == nullptr) return false;
  std::string rest = ToUtf8(target + 3);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  *out = drive.get();
  if (out->empty() || out->back() != '/') out->push_back('/');
  *out += rest;
  return true;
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

BOOLEAN WINAPI CreateSymbolicLinkStandIn(const wchar_t* link,
                                         const wchar_t* target, DWORD flags) {
  constexpr DWORD kKnownFlags = SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2;
  // Harsher than Windows, which also takes relative targets: the run
  // must only ever link to a full drive path.
  if (link == nullptr || target == nullptr || (flags & ~kKnownFlags) ||
      !IsDrivePath(target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  unix_link::UnixName link_path(link);
  std::string target_path;
  if (link_path.get() == nullptr || !TargetUnixPath(target, &target_path)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // symlink(2) refuses any entry at the link path, a dangling one too.
  int result = unix_link::MakeSymlink(target_path.c_str(), link_path.get());
  if (result != 0) {
    SetLastError(ErrorOfSymlink(result));
    return FALSE;
  }
  return TRUE;
}

// The main module's import slot for kernel32's CreateSymbolicLinkW, once
// the loader has filled it; null otherwise.
void** FindImportSlot() {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  FARPROC real = GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                "CreateSymbolicLinkW");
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
      if (std::strcmp(reinterpret_cast<char*>(by_name->Name),
                      "CreateSymbolicLinkW") != 0)
        continue;
      auto* slot = reinterpret_cast<void**>(&slots->u1.Function);
      // A slot not yet filled would be overwritten by the loader later.
      return *slot == reinterpret_cast<void*>(real) ? slot : nullptr;
    }
  }
  return nullptr;
}

bool ReplaceImport() {
  void** slot = FindImportSlot();
  if (slot == nullptr) return false;
  DWORD old_protection = 0;
  if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old_protection))
    return false;
  *slot = reinterpret_cast<void*>(&CreateSymbolicLinkStandIn);
  DWORD unused = 0;
  VirtualProtect(slot, sizeof(*slot), old_protection, &unused);
  return true;
}

}  // namespace

// Failing the load tells with_links.exe that the program would run with
// Wine's link call, which makes nothing.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(instance);
  unix_link::UnixName probe(L"C:\\");
  return probe.get() != nullptr && ReplaceImport();
}
