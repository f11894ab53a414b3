// Unix symlinks made and removed from Windows code under Wine, for the
// test programs: Wine sets no reparse point, so it makes no links, and its
// RemoveDirectoryW and DeleteFileW cannot remove a directory symlink.
#pragma once

#include <windows.h>

#include <string>

namespace unix_link {

// Linux i386 system call numbers and the errno values looked at.
constexpr int kCloseCall = 6;
constexpr int kUnlinkCall = 10;
constexpr int kMakeDirectoryCall = 39;
constexpr int kRemoveDirectoryCall = 40;
constexpr int kSymlinkCall = 83;
constexpr int kReadlinkCall = 85;
constexpr int kNoEntry = 2;
constexpr int kExists = 17;
constexpr int kNotDirectory = 20;
constexpr int kNotEmpty = 39;

// Wine runs Windows code in a Linux process, so the kernel is reachable
// straight through int 0x80; the result is 0 (or a count) or a negative
// errno.
inline int SystemCall(int number, const void* first, const void* second,
                      const void* third = nullptr) {
  int result;
  asm volatile("int $0x80"
               : "=a"(result)
               : "0"(number), "b"(first), "c"(second), "d"(third)
               : "memory");
  return result;
}

inline int MakeSymlink(const char* target, const char* link) {
  return SystemCall(kSymlinkCall, target, link);
}

inline int RemoveSymlink(const char* link) {
  return SystemCall(kUnlinkCall, link, nullptr);
}

// The Unix path Wine gives a Windows path (Wine's kernel32 export); null
// when the path does not lead to a folder that exists.
class UnixName {
 public:
  explicit UnixName(const wchar_t* windows_path) {
    using Convert = char*(__cdecl*)(const wchar_t*);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (convert != nullptr) name_ = convert(windows_path);
  }
  ~UnixName() {
    if (name_ != nullptr) HeapFree(GetProcessHeap(), 0, name_);
  }
  UnixName(const UnixName&) = delete;
  UnixName& operator=(const UnixName&) = delete;

  const char* get() const { return name_; }

 private:
  char* name_ = nullptr;
};

inline std::string ToUtf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr,
                                 nullptr);
  if (size <= 0) return std::string();
  std::string out(size - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr,
                      nullptr);
  return out;
}

// The Unix path a link to the drive path `target` holds. A link may lead
// where nothing is yet: Wine names only paths whose folder exists, so the
// rest is joined to its drive's Unix path. `literal` names the target as
// it is stored, no dots or blanks dropped, as Windows follows the name a
// link's data holds; otherwise it is read by Win32's rules, as
// CreateSymbolicLinkW and mklink read a target.
inline bool TargetUnixPath(const wchar_t* target, bool literal,
                           std::string* out) {
  std::wstring named =
      literal ? L"\\\\?\\" + std::wstring(target) : std::wstring(target);
  UnixName whole(named.c_str());
  if (whole.get() != nullptr) {
    *out = whole.get();
    return true;
  }
  const wchar_t root[] = {target[0], L':', L'\\', L'\0'};
  UnixName drive(root);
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

}  // namespace unix_link
