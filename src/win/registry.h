/*
 * Reads values under one root key through at most one opened current key, which OpenKeyReadOnly
 * replaces and every value read uses.
 */
#pragma once

#include "core/platform.h"
#include "win/unique_handles.h"

namespace historyscrub {

// TRegistry over one root key of the real registry.
class Win32Registry final : public TRegistry {
 public:
  explicit Win32Registry(HKEY root) : root_(root) {}

  bool KeyExists(std::wstring_view key) override;
  bool OpenKeyReadOnly(std::wstring_view key) override;
  bool ValueExists(std::wstring_view name) override;
  std::wstring ReadString(std::wstring_view name) override;

 private:
  unique_hkey Open(std::wstring_view key, REGSAM access) const;

  HKEY root_;
  // Empty until an open succeeds; a failed open empties it again.
  unique_hkey current_;
};

}  // namespace historyscrub
