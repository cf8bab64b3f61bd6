#pragma once

#include <windows.h>

#include <cstddef>
#include <utility>

namespace historyscrub {

// What a creator answers on failure: NULL for most handles, INVALID_HANDLE_VALUE for files.
struct NullIsInvalid {
  static constexpr std::nullptr_t value() { return nullptr; }
};
struct InvalidHandleValue {
  static HANDLE value() { return INVALID_HANDLE_VALUE; }
};

// Owns one Win32 handle and closes it with Close when it goes out of scope. Move-only.
template <class Handle, class Close, class Invalid = NullIsInvalid>
class unique_any {
 public:
  unique_any() = default;
  explicit unique_any(Handle handle) : handle_(handle) {}
  unique_any(unique_any&& other) noexcept : handle_(std::exchange(other.handle_, Invalid::value())) {}
  unique_any& operator=(unique_any&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, Invalid::value()));
    return *this;
  }
  unique_any(const unique_any&) = delete;
  unique_any& operator=(const unique_any&) = delete;
  ~unique_any() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Invalid::value(); }
  void reset(Handle handle = Invalid::value()) {
    if (*this) Close{}(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Invalid::value();
};

struct CloseRegistryKey {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
struct CloseKernelHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

using unique_hkey = unique_any<HKEY, CloseRegistryKey>;
using unique_handle = unique_any<HANDLE, CloseKernelHandle>;
using unique_hfile = unique_any<HANDLE, CloseKernelHandle, InvalidHandleValue>;

}  // namespace historyscrub
