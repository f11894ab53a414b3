// What the stand-in programs of the end-to-end tests share: the folder
// they were started in, how they were started, and a record file that a
// reader never sees half written.
#pragma once

#include <windows.h>

#include <string>

namespace fake_record {

inline std::wstring CurrentFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
  return std::wstring(path, length < MAX_PATH ? length : 0);
}

// Hexadecimal by hand: mingw's wide printf differs with its settings.
inline std::wstring Hex(unsigned value) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), L"0123456789abcdef"[value % 16]);
    value /= 16;
  } while (value != 0);
  return L"0x" + digits;
}

// The command line and the start-up fields a starter may set, one line
// each: "command_line=", "startup_flags=" and "show_window=".
inline std::wstring HowStarted() {
  STARTUPINFOW start = {};
  start.cb = sizeof(start);
  GetStartupInfoW(&start);
  return L"command_line=" + std::wstring(GetCommandLineW()) +
         L"\nstartup_flags=" + Hex(start.dwFlags) +
         L"\nshow_window=" + std::to_wstring(start.wShowWindow) + L"\n";
}

inline std::string ToUtf8(const std::wstring& text) {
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

// Writes `text` as UTF-8 to `folder`\`name`.txt through a temporary name.
inline bool WriteRecord(const std::wstring& folder, const std::wstring& name,
                        const std::wstring& text) {
  std::wstring partial = folder + L"\\" + name + L".tmp";
  std::wstring final_path = folder + L"\\" + name + L".txt";
  std::string bytes = ToUtf8(text);
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                      &written, nullptr) &&
            written == bytes.size();
  CloseHandle(file);
  return ok && MoveFileExW(partial.c_str(), final_path.c_str(),
                           MOVEFILE_REPLACE_EXISTING);
}

}  // namespace fake_record
