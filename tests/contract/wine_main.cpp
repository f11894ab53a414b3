// contract.exe CASES TRASH OTHER-NAMES [--wine-differing] X=UNIX-FOLDER...:
// runs under Wine, under with_links.exe, every case of the contract that
// Wine 8 does not answer otherwise than Windows, on the Win32 layer.
// Prints one line per step that differs and a count of the cases; exits
// 0 when none differs. With --wine-differing it runs the other cases and
// exits 0 when each of them still differs somewhere, so that no "wine"
// line outlives the difference it names.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/contract/contract_cases.h"
#include "tests/contract/contract_runner.h"
#include "tests/contract/contract_win32.h"

namespace {

// The cases are read with Win32 calls, as the rest of the program works.
bool ReadWhole(const char* path, std::string* out) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  char buffer[4096];
  DWORD read = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) &&
         read > 0)
    out->append(buffer, read);
  CloseHandle(file);
  return ok;
}

// Every case Wine answers as Windows does must pass.
int RunAgreeing(const std::vector<contract::Case>& cases) {
  std::vector<std::string> failures;
  int ran = 0;
  for (const contract::Case& one : cases) {
    if (!one.wine_differs.empty())
      continue;
    ++ran;
    contract::RunCase(one, &failures);
  }
  for (const std::string& failure : failures)
    std::printf("FAIL %s\n", failure.c_str());
  std::printf("%d cases run, %d left to the in-memory machine\n", ran,
              static_cast<int>(cases.size()) - ran);
  return failures.empty() ? 0 : 1;
}

// Every case marked as answered otherwise by Wine must fail here.
int RunDiffering(const std::vector<contract::Case>& cases) {
  int ran = 0;
  int same = 0;
  for (const contract::Case& one : cases) {
    if (one.wine_differs.empty())
      continue;
    ++ran;
    std::vector<std::string> failures;
    contract::RunCase(one, &failures);
    for (const std::string& failure : failures)
      std::printf("differs: %s\n", failure.c_str());
    if (failures.empty()) {
      std::printf("SAME cases.txt:%d: %s: Wine gives what Windows gives\n",
                  one.number, one.name.c_str());
      ++same;
    }
  }
  std::printf("%d cases marked as differing under Wine, %d do not\n", ran,
              same);
  return same == 0 ? 0 : 1;
}

int Main(int argc, char** argv) {
  if (argc < 5) {
    std::printf("usage: contract.exe CASES TRASH OTHER-NAMES [--wine-differing] X=FOLDER...\n");
    return 2;
  }
  std::string text;
  std::vector<contract::Case> cases;
  std::string error;
  if (!ReadWhole(argv[1], &text) || !contract::ReadCases(text, &cases, &error)) {
    std::printf("cases not read: %s\n", error.c_str());
    return 2;
  }
  contract::ConfigureTrash(argv[2], contract::Utf16Of(argv[3]));
  int first_drive = 4;
  bool differing = argc > 4 && std::string(argv[4]) == "--wine-differing";
  if (differing)
    ++first_drive;
  for (int i = first_drive; i < argc; ++i) {
    std::string drive = argv[i];
    if (drive.size() < 3 || drive[1] != '=')
      return 2;
    contract::ConfigureDrives(static_cast<char16_t>(drive[0]), drive.substr(2));
  }
  platform::SilenceDriveErrors();
  return differing ? RunDiffering(cases) : RunAgreeing(cases);
}

// The arguments in the ANSI code page, as the C runtime hands them to main.
std::vector<std::string> NarrowArguments(int argc, wchar_t** argv) {
  std::vector<std::string> narrow;
  for (int i = 0; i < argc; ++i) {
    int size = WideCharToMultiByte(CP_ACP, 0, argv[i], -1, nullptr, 0,
                                   nullptr, nullptr);
    std::string text(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    if (size > 0)
      WideCharToMultiByte(CP_ACP, 0, argv[i], -1, text.data(), size, nullptr,
                          nullptr);
    text.pop_back();
    narrow.push_back(text);
  }
  return narrow;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments = NarrowArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments)
    pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return Main(argc, pointers.data());
}
