// Stands for the Steam client in the end-to-end tests: records how it was
// started in client_record.txt next to its own path, then exits.
#include <windows.h>

#include <string>

namespace {

// The folder of this program as it was started, not as the disk resolves it.
std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  size_t slash = folder.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

std::wstring CurrentFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
  return std::wstring(path, length < MAX_PATH ? length : 0);
}

// Whether the test patch had been imported before this program started.
bool PatchValuePresent() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QuorvelTest", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  bool present = RegQueryValueExW(key, L"Imported", nullptr, nullptr,
                                  nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return present;
}

std::string ToUtf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        out.data(), size, nullptr, nullptr);
  }
  return out;
}

// Writes to a temporary name first so that a reader never sees half a record.
bool WriteRecord(const std::wstring& folder, const std::string& text) {
  std::wstring partial = folder + L"\\client_record.tmp";
  std::wstring final_path = folder + L"\\client_record.txt";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()),
                      &written, nullptr) &&
            written == text.size();
  CloseHandle(file);
  return ok && MoveFileExW(partial.c_str(), final_path.c_str(),
                           MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  bool imported = PatchValuePresent();
  std::wstring record = L"command_line=" + std::wstring(GetCommandLineW()) +
                        L"\ncurrent_folder=" + CurrentFolder() +
                        L"\npatch_imported=" + (imported ? L"yes" : L"no") +
                        L"\n";
  return WriteRecord(OwnFolder(), ToUtf8(record)) ? 0 : 2;
}
