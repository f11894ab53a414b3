// The calls by path that only the tests make, over Win32: built into the
// test programs, never into the executable.
#include <windows.h>

#include "tests/by_path.h"

namespace by_path {
namespace {

const wchar_t* Wide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

}  // namespace

bool SetAttributes(const char16_t* path, uint32_t attributes) {
  return SetFileAttributesW(Wide(path), attributes);
}

bool RemoveEmptyDirectory(const char16_t* path) {
  return RemoveDirectoryW(Wide(path));
}

bool RemoveFile(const char16_t* path) { return DeleteFileW(Wide(path)); }

}  // namespace by_path
