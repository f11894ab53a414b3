#include "steam/drive_roots.h"

#include <cstdint>

#include "base/path_buffer.h"
#include "platform/platform.h"

// A drive attached at every single fetch is not worth waiting for.
static constexpr int kMaxFetchAttempts = 8;

bool FetchDriveRoots(std::vector<char16_t>* roots) {
  roots->clear();
  uint32_t needed = platform::QueryDriveRoots(0, nullptr);
  for (int attempt = 0; attempt < kMaxFetchAttempts && needed > 0; ++attempt) {
    roots->assign(needed, 0);
    uint32_t written = platform::QueryDriveRoots(needed, roots->data());
    if (written == 0)
      break;
    if (written < needed)
      return true;
    // The list grew: `written` is the length it needs now.
    needed = written;
  }
  roots->clear();
  return false;
}

std::vector<std::u16string_view> DriveRootsOf(const std::vector<char16_t>& roots) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  while (start < roots.size() && roots[start] != 0) {
    size_t end = start;
    while (end < roots.size() && roots[end] != 0)
      ++end;
    out.push_back(std::u16string_view(roots.data() + start, end - start));
    start = end + 1;
  }
  return out;
}

// A guest's medium: whatever it holds is the guest's to decide.
static bool IsGuestMedium(std::u16string_view root) {
  PathBuffer text;
  if (!text.Assign(root))
    return true;
  platform::DriveKind kind = platform::QueryDriveKind(text.c_str());
  return kind == platform::DriveKind::kRemovable ||
         kind == platform::DriveKind::kCdRom;
}

std::vector<std::u16string_view> StoreDriveRootsOf(
    const std::vector<char16_t>& roots) {
  std::vector<std::u16string_view> out;
  for (std::u16string_view root : DriveRootsOf(roots)) {
    if (!IsGuestMedium(root))
      out.push_back(root);
  }
  return out;
}
