// A fixed MAX_PATH buffer for absolute Windows paths. Every operation that
// would need more than 259 units refuses and leaves the buffer unchanged.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

// MAX_PATH: 259 units of path and the terminating NUL.
constexpr size_t kPathCapacity = 260;
constexpr size_t kMaxPathLength = kPathCapacity - 1;

class PathBuffer;

// `folder` with each of `names` joined in turn; false, with `out` unusable,
// when the result would pass 259 units.
[[nodiscard]] bool JoinPath(std::u16string_view folder,
                            std::initializer_list<std::u16string_view> names,
                            PathBuffer* out);

class PathBuffer {
 public:
  PathBuffer() { Clear(); }

  // Replaces the content; false when `text` is longer than 259 units.
  [[nodiscard]] bool Assign(std::u16string_view text);

  // Appends `text` as it is, with no separator.
  [[nodiscard]] bool Append(std::u16string_view text);

  // Appends one component with exactly one backslash between, as the
  // shell's PathAppendW does.
  [[nodiscard]] bool Join(std::u16string_view component);

  // Drops the last component and its backslash, keeping a drive root's
  // backslash, as the shell's PathRemoveFileSpecW does.
  void RemoveLastComponent();

  void Clear();

  std::u16string_view view() const { return std::u16string_view(data_, size_); }
  const char16_t* c_str() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  char16_t data_[kPathCapacity];
  size_t size_;
};
