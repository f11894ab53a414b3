#include "base/path_buffer.h"

void PathBuffer::Clear() {
  for (char16_t& c : data_)
    c = 0;
  size_ = 0;
}

bool PathBuffer::Assign(std::u16string_view text) {
  if (text.size() > kMaxPathLength)
    return false;
  // The text must not be a view of this same buffer, which is zeroed here before the copy.
  Clear();
  return Append(text);
}

bool PathBuffer::Append(std::u16string_view text) {
  if (text.size() > kMaxPathLength - size_)
    return false;
  for (char16_t c : text)
    data_[size_++] = c;
  data_[size_] = 0;
  return true;
}

bool PathBuffer::Join(std::u16string_view component) {
  while (!component.empty() && component.front() == u'\\')
    component.remove_prefix(1);
  bool need_separator = size_ > 0 && data_[size_ - 1] != u'\\' &&
                        !component.empty();
  size_t needed = component.size() + (need_separator ? 1 : 0);
  if (needed > kMaxPathLength - size_)
    return false;
  // The room for both was made sure of above.
  if (need_separator)
    (void)Append(u"\\");
  return Append(component);
}

bool JoinPath(std::u16string_view folder,
              std::initializer_list<std::u16string_view> names,
              PathBuffer* out) {
  if (!out->Assign(folder))
    return false;
  for (std::u16string_view name : names) {
    // Names already joined stay in the output after a failure.
    if (!out->Join(name))
      return false;
  }
  return true;
}

void PathBuffer::RemoveLastComponent() {
  size_t slash = view().rfind(u'\\');
  if (slash == std::u16string_view::npos) {
    Clear();
    return;
  }
  // "C:\name" keeps "C:\"; a path that is already a root stays as it is.
  bool drive_root = slash == 2 && data_[1] == u':';
  size_t keep = drive_root ? slash + 1 : slash;
  // For "\name" the leading backslash is the root and is kept.
  if (slash == 0)
    keep = 1;
  for (size_t i = keep; i < size_; ++i)
    data_[i] = 0;
  size_ = keep;
}
