#include "tests/by_path.h"

#include <string>
#include <string_view>

#include "base/path_buffer.h"
#include "guard/directory_link.h"

namespace by_path {
namespace {

// The folder part of `path` held, and its last name; nothing held when
// the path ends in a separator or the folder cannot be held.
class HeldParent {
 public:
  explicit HeldParent(const char16_t* path) {
    std::u16string_view text(path);
    size_t slash = text.rfind(u'\\');
    // A name alone is in the current folder; a drive root keeps its
    // backslash; a literal folder path may pass a path buffer's length.
    std::u16string folder = u".";
    if (slash != std::u16string_view::npos)
      folder = text.substr(0, slash == 2 ? 3 : slash);
    size_t name_start = slash == std::u16string_view::npos ? 0 : slash + 1;
    if (name_start == text.size() || !name_.Assign(text.substr(name_start)))
      return;
    platform::EntryFacts facts;
    held_.Reset(platform::HoldEntry(folder.c_str(), false,
                                    platform::HoldFor::kKeeping, &facts));
  }

  platform::Held* get() const { return held_.get(); }
  const char16_t* name() const { return name_.c_str(); }

 private:
  platform::ScopedHeld held_;
  PathBuffer name_;
};

}  // namespace

platform::File* OpenFileForWriting(const char16_t* path, bool create_only,
                                   platform::EntryFacts* facts) {
  HeldParent parent(path);
  return parent.get() ? platform::OpenFileForWriting(
                            parent.get(), parent.name(), create_only, facts)
                      : nullptr;
}

bool CopyToNewFile(const char16_t* from, const char16_t* to,
                   uint64_t max_size) {
  HeldParent parent(to);
  platform::EntryFacts facts;
  platform::Held* source =
      platform::HoldEntry(from, false, platform::HoldFor::kKeeping, &facts);
  if (!source)
    return false;
  platform::File* copy =
      parent.get() ? platform::CopyToNewFile(source, parent.get(),
                                             parent.name(), max_size)
                   : nullptr;
  platform::ReleaseHeld(source);
  if (!copy)
    return false;
  platform::CloseFile(copy);
  return true;
}

platform::LinkResult MakeLinkIn(const char16_t* link, const char16_t* target) {
  HeldParent parent(link);
  return parent.get() ? guard::MakeDirectoryLink(parent.get(),
                                                    parent.name(), target)
                      : platform::LinkResult::kRefused;
}

platform::LinkResult MakeLinkData(const char16_t* link, const char16_t* target,
                                  uint32_t* error) {
  HeldParent parent(link);
  *error = 0;
  return parent.get()
             ? platform::MakeLinkIn(parent.get(), parent.name(), target, error)
             : platform::LinkResult::kRefused;
}

}  // namespace by_path
