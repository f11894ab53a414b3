// folder_swapper.exe <folder> <aside> <outside> <stop file> <ready file>:
// over and over, renames <folder> to <aside>, puts a Unix symlink to
// <outside> in its place, waits a moment, removes the symlink and renames
// the folder back, until <stop file> exists. A Windows program, so a
// folder held open without delete sharing stops its renames. Leaves
// <ready file> after its first swap and prints how many swaps it made
// and how many renames were refused; exits with 0, or 1 when the folder
// could not be put back.
#include <windows.h>

#include <string>

#include "unix_link.h"

namespace {

struct Swapper {
  const wchar_t* folder;
  const wchar_t* aside;
  const wchar_t* outside;
  unsigned seed;
  unsigned swaps = 0;
  unsigned refused = 0;

  // A wait of 0 to 2 ms, so that the swaps fall at every point of a run.
  void Pause() {
    seed = seed * 1103515245u + 12345u;
    Sleep((seed >> 16) % 3);
  }

  // The link stays in place only as long as the folder is aside.
  void LinkForAWhile() {
    unix_link::UnixName link(folder);
    unix_link::UnixName target(outside);
    if (link.get() == nullptr || target.get() == nullptr ||
        unix_link::MakeSymlink(target.get(), link.get()) != 0)
      return;
    ++swaps;
    Pause();
    unix_link::RemoveSymlink(link.get());
  }

  bool PutBack() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      if (MoveFileExW(aside, folder, 0)) return true;
      Sleep(1);
    }
    return false;
  }

  // False when the folder went aside and could not come back.
  bool SwapOnce() {
    if (!MoveFileExW(folder, aside, 0)) {
      ++refused;
      return true;
    }
    LinkForAWhile();
    return PutBack();
  }
};

bool Exists(const wchar_t* path) {
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

void Leave(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void Print(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(),
            static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) return 2;
  Swapper swapper{argv[1], argv[2], argv[3],
                  GetTickCount() ^ GetCurrentProcessId()};
  const wchar_t* stop = argv[4];
  const wchar_t* ready = argv[5];
  bool whole = true;
  while (whole && !Exists(stop)) {
    whole = swapper.SwapOnce();
    if (swapper.swaps > 0 && !Exists(ready)) Leave(ready);
    swapper.Pause();
  }
  Print("swaps=" + std::to_string(swapper.swaps) +
        " refused=" + std::to_string(swapper.refused) + "\n");
  return whole ? 0 : 1;
}
