#pragma once

#include <windows.h>

#include <utility>

namespace historyscrub {

// Owns one open registry key; closes it when it goes out of scope. Move-only.
class unique_hkey {
 public:
  unique_hkey() = default;
  explicit unique_hkey(HKEY key) : key_(key) {}
  unique_hkey(unique_hkey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  unique_hkey& operator=(unique_hkey&& other) noexcept {
    if (this != &other) reset(std::exchange(other.key_, nullptr));
    return *this;
  }
  unique_hkey(const unique_hkey&) = delete;
  unique_hkey& operator=(const unique_hkey&) = delete;
  ~unique_hkey() { reset(); }

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  void reset(HKEY key = nullptr) {
    if (key_) RegCloseKey(key_);
    key_ = key;
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace historyscrub
