// The one owner of a handle: whatever kind of handle it holds, it closes
// it on every path. A traits struct per kind names the handle's type, its
// one invalid value and how it is closed:
//
//   struct HeldTraits {
//     using Handle = Held*;
//     static constexpr Handle kInvalid = nullptr;
//     static void Close(Handle held) { ReleaseHeld(held); }
//   };
#pragma once

template <typename Traits>
class ScopedHandle {
 public:
  using Handle = typename Traits::Handle;

  ScopedHandle() = default;
  explicit ScopedHandle(Handle handle) : handle_(handle) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  bool valid() const { return handle_ != Traits::kInvalid; }
  Handle get() const { return handle_; }

  // Closes what is held and holds `handle` instead.
  void Reset(Handle handle = Traits::kInvalid) {
    if (valid()) Traits::Close(handle_);
    handle_ = handle;
  }

  // The handle is the caller's to close from now on.
  [[nodiscard]] Handle Release() {
    Handle handle = handle_;
    handle_ = Traits::kInvalid;
    return handle;
  }

 private:
  Handle handle_ = Traits::kInvalid;
};
