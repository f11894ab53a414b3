// The contract's layouts under Wine, made with Win32 calls on drives that
// the suite (tests/e2e/test_contract.py) maps for the cases alone. Each
// case starts with what the last one left moved out of the way by Unix
// calls: a Unix symlink cannot be removed through Wine.
#include "tests/contract/contract_machine.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/contract/contract_cases.h"
#include "tests/contract/contract_win32.h"
#include "tests/e2e/unix_link.h"

namespace contract {
namespace {

// Linux i386 system call numbers.
constexpr int kRenameCall = 38;

struct Drives {
  std::map<char16_t, std::string> folders;  // Unix folder of each letter
  std::string trash;
  std::u16string other_names;  // where second names go
  int moved = 0;
  int named = 0;
  // The first names of the links a case laid: Wine lists no link whose
  // target is missing, so the listing of a root may not show them.
  std::vector<std::pair<char16_t, std::wstring>> links;
};

// Set once by the Wine program before the first case.
Drives& TheDrives() {
  static Drives drives;
  return drives;
}

// char16_t and wchar_t are both UTF-16 units on Windows.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Where the names of `path` begin: after "X:\" or "\\?\X:\".
size_t FirstNameAt(const std::u16string& path) {
  return path.rfind(u"\\\\?\\", 0) == 0 ? 7 : 3;
}

// The names in the root of drive `letter`, "." and ".." left out.
std::vector<std::wstring> RootNames(char16_t letter) {
  std::vector<std::wstring> names;
  const wchar_t pattern[] = {static_cast<wchar_t>(letter), L':', L'\\', L'*',
                             L'\0'};
  WIN32_FIND_DATAW data;
  HANDLE found = FindFirstFileW(pattern, &data);
  if (found == INVALID_HANDLE_VALUE)
    return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..")
      names.push_back(name);
  } while (FindNextFileW(found, &data));
  FindClose(found);
  return names;
}

// Unix names are the UTF-8 of the Windows ones.
std::string Utf8Of(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0,
                                 nullptr, nullptr);
  if (size <= 0)
    return std::string();
  std::string out(size - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr,
                      nullptr);
  return out;
}

// Whatever a case left in the drives' roots goes to the trash. The roots
// themselves stay: Wine knows a drive by its root folder. Only cases that
// Wine sees as Windows does run here, so every entry they leave is listed.
bool EmptyDrives() {
  Drives& drives = TheDrives();
  for (const auto& [letter, folder] : drives.folders) {
    for (const std::wstring& name : RootNames(letter)) {
      std::string from = folder + "/" + Utf8Of(name);
      std::string to = drives.trash + "/" + std::to_string(++drives.moved);
      if (unix_link::SystemCall(kRenameCall, from.c_str(), to.c_str()) != 0)
        return false;
    }
  }
  for (const auto& [letter, name] : drives.links) {
    auto folder = drives.folders.find(letter);
    if (folder == drives.folders.end())
      continue;
    std::string from = folder->second + "/" + Utf8Of(name);
    std::string to = drives.trash + "/" + std::to_string(++drives.moved);
    int result = unix_link::SystemCall(kRenameCall, from.c_str(), to.c_str());
    if (result != 0 && result != -unix_link::kNoEntry)
      return false;
  }
  drives.links.clear();
  for (const auto& [letter, folder] : drives.folders) {
    if (!RootNames(letter).empty())
      return false;
  }
  return true;
}

// The name in the root that `path` leads through, for EmptyDrives.
void NoteLink(const std::u16string& path) {
  size_t first = FirstNameAt(path);
  if (path.size() <= first)
    return;
  size_t end = path.find(u'\\', first);
  std::u16string name = path.substr(first, end == std::u16string::npos
                                               ? std::u16string::npos
                                               : end - first);
  char16_t letter = path[first - 3] & ~0x20;
  TheDrives().links.emplace_back(
      letter, std::wstring(reinterpret_cast<const wchar_t*>(name.c_str())));
}

// Every folder above the last name of `path`, made where missing.
bool MakeParents(const std::u16string& path) {
  for (size_t at = path.find(u'\\', FirstNameAt(path));
       at != std::u16string::npos && at + 1 < path.size();
       at = path.find(u'\\', at + 1)) {
    std::u16string parent = path.substr(0, at);
    if (!CreateDirectoryW(Wide(parent), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  return true;
}

}  // namespace

void ConfigureDrives(char16_t letter, const std::string& unix_folder) {
  TheDrives().folders[letter] = unix_folder;
}

void ConfigureTrash(const std::string& unix_folder,
                    const std::u16string& other_names) {
  TheDrives().trash = unix_folder;
  TheDrives().other_names = other_names;
}

bool BeginCase() { return EmptyDrives(); }

void EndCase() { EmptyDrives(); }

// Every drive a case may use is mapped for the whole suite; one without
// media has no folder behind its letter.
bool AddDrive(char16_t letter, bool media) {
  bool mapped = TheDrives().folders.count(letter) > 0;
  return media ? mapped : !mapped && letter == u'F';
}

// The drives with media are fixed disks; the one without is a CD drive
// to Wine (tests/e2e/test_contract.py), as an empty one is.
bool SetDriveKind(char16_t letter, platform::DriveKind kind) {
  return letter == u'F' && kind == platform::DriveKind::kCdRom;
}

// Wine gives every entry a short name.
bool TurnShortNamesOff() { return false; }

bool LayDirectory(const std::u16string& path, uint32_t attributes) {
  if (!MakeParents(path))
    return false;
  if (!CreateDirectoryW(Wide(path), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  return attributes == 0 || SetFileAttributesW(Wide(path), attributes);
}

bool LayFile(const std::u16string& path, const std::string& bytes,
             uint32_t attributes) {
  if (!MakeParents(path))
    return false;
  HANDLE file = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                         &written, nullptr) &&
               written == bytes.size();
  CloseHandle(file);
  return whole &&
         (attributes == 0 || SetFileAttributesW(Wide(path), attributes));
}

// Laid as another program's link would be: a Unix symlink, its target read
// by Win32's rules (Wine makes no Windows links of its own).
bool LayLink(const std::u16string& path, const std::u16string& target,
             bool /*directory*/) {
  NoteLink(path);
  size_t slash = path.rfind(u'\\');
  if (!MakeParents(path) || slash == std::u16string::npos)
    return false;
  std::u16string folder = path.substr(0, slash);
  unix_link::UnixName unix_folder(Wide(folder));
  std::string target_path;
  if (unix_folder.get() == nullptr ||
      !unix_link::TargetUnixPath(Wide(target), false, &target_path))
    return false;
  std::string link = std::string(unix_folder.get()) + "/" +
                     unix_link::ToUtf8(Wide(path.substr(slash + 1)));
  return unix_link::MakeSymlink(target_path.c_str(), link.c_str()) == 0;
}

std::optional<uint32_t> AttributesByPath(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  return attributes;
}

bool MakeDirectoryByPath(const std::u16string& path) {
  return CreateDirectoryW(Wide(path), nullptr) != 0;
}

bool LayOtherName(const std::u16string& path) {
  Drives& drives = TheDrives();
  CreateDirectoryW(Wide(drives.other_names), nullptr);
  std::u16string name = drives.other_names + u"\\" +
                        Utf16Of("n" + std::to_string(++drives.named));
  return CreateHardLinkW(Wide(name), Wide(path), nullptr) != 0;
}

std::optional<std::string> ReadContent(const std::u16string& path) {
  HANDLE file = CreateFileW(
      Wide(path), GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return std::nullopt;
  std::string content;
  char buffer[4096];
  DWORD read = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) &&
         read > 0)
    content.append(buffer, read);
  CloseHandle(file);
  if (!ok)
    return std::nullopt;
  return content;
}

std::u16string ShortName(const std::u16string& path) {
  WIN32_FIND_DATAW data;
  HANDLE found = FindFirstFileW(Wide(path), &data);
  if (found == INVALID_HANDLE_VALUE)
    return std::u16string();
  FindClose(found);
  return std::u16string(reinterpret_cast<const char16_t*>(data.cAlternateFileName));
}

bool MoveAsOther(const std::u16string& from, const std::u16string& to) {
  return MoveFileExW(Wide(from), Wide(to), 0) != 0;
}

bool JunctionAsOther(const std::u16string& path, const std::u16string& target) {
  // A mount point's reparse data: the NT name "\??\X:\..." and an empty
  // print name, each ended by a NUL.
  std::u16string nt_name = u"\\??\\" + target;
  size_t name_bytes = nt_name.size() * sizeof(char16_t);
  size_t path_buffer = name_bytes + 2 * sizeof(char16_t);
  std::vector<unsigned char> data(8 + 8 + path_buffer, 0);
  auto put16 = [&](size_t at, size_t value) {
    data[at] = static_cast<unsigned char>(value & 0xff);
    data[at + 1] = static_cast<unsigned char>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.data(), &tag, sizeof(tag));
  put16(4, 8 + path_buffer);        // ReparseDataLength
  put16(8, 0);                      // SubstituteNameOffset
  put16(10, name_bytes);            // SubstituteNameLength
  put16(12, name_bytes + 2);        // PrintNameOffset
  put16(14, 0);                     // PrintNameLength
  std::memcpy(data.data() + 16, nt_name.data(), name_bytes);
  HANDLE folder = CreateFileW(
      Wide(path), FILE_WRITE_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (folder == INVALID_HANDLE_VALUE)
    return false;
  DWORD returned = 0;
  BOOL set = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(),
                             static_cast<DWORD>(data.size()), nullptr, 0,
                             &returned, nullptr);
  CloseHandle(folder);
  return set != 0;
}

}  // namespace contract
