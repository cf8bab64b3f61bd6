#pragma once

#include "core/platform.h"

namespace historyscrub {

// TIniFile over the platform's profile interface. It holds only the path: the platform opens the file
// on every call, and caches what it writes until UpdateFile.
class Win32IniFile final : public TIniFile {
 public:
  explicit Win32IniFile(std::wstring path) : path_(std::move(path)) {}

  const std::wstring& FileName() const override { return path_; }
  bool DeleteKey(std::wstring_view section, std::wstring_view key) override;
  void EraseSection(std::wstring_view section) override;
  bool SectionExists(std::wstring_view section) override;
  bool ValueExists(std::wstring_view section, std::wstring_view key) override;
  std::wstring ReadString(std::wstring_view section, std::wstring_view key) override;
  std::vector<std::wstring> ReadSections() override;
  void UpdateFile() override;
  void FlushToDisk() override;

 private:
  bool Addressable() const;

  std::wstring path_;
};

}  // namespace historyscrub
