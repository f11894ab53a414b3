// Stands for the Steam client in the end-to-end tests: records how it was
// started, and whether the stand-in reg.exe had finished in its current
// folder, in client_record.txt next to its own path, then exits.
#include <windows.h>

#include <string>

#include "fake_record.h"

namespace {

// The folder of this program as it was started, not as the disk resolves it.
std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  size_t slash = folder.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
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

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  bool imported = PatchValuePresent();
  std::wstring folder = fake_record::CurrentFolder();
  bool reg_done = GetFileAttributesW((folder + L"\\reg_done.txt").c_str()) !=
                  INVALID_FILE_ATTRIBUTES;
  std::wstring record = fake_record::HowStarted() + L"current_folder=" +
                        folder + L"\npatch_imported=" +
                        (imported ? L"yes" : L"no") + L"\nreg_done=" +
                        (reg_done ? L"yes" : L"no") + L"\n";
  return fake_record::WriteRecord(OwnFolder(), L"client_record", record) ? 0
                                                                          : 2;
}
