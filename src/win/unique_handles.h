#pragma once

#include <windows.h>

#include <utility>

namespace historyscrub {

// Owns one Win32 handle and closes it with Close when it goes out of scope. Move-only.
template <class Handle, class Close>
class unique_any {
 public:
  unique_any() = default;
  explicit unique_any(Handle handle) : handle_(handle) {}
  unique_any(unique_any&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  unique_any& operator=(unique_any&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  unique_any(const unique_any&) = delete;
  unique_any& operator=(const unique_any&) = delete;
  ~unique_any() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset(Handle handle = nullptr) {
    if (handle_) Close{}(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

struct CloseRegistryKey {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
struct CloseKernelHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

using unique_hkey = unique_any<HKEY, CloseRegistryKey>;
// For kernel objects whose creators answer NULL on failure (not INVALID_HANDLE_VALUE, as files do).
using unique_handle = unique_any<HANDLE, CloseKernelHandle>;

}  // namespace historyscrub
