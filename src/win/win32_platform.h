#pragma once

#include "core/errors.h"
#include "core/platform.h"

namespace historyscrub {

// The real Windows behind the seam: the current user's registry, the profile interface, message boxes.
class Win32Platform final : public Platform {
 public:
  Win32Platform();

  std::unique_ptr<TRegistry> CreateRegistry() override;
  std::unique_ptr<TIniFile> CreateIniFile(const std::wstring& path) override;
  bool FileExists(const std::wstring& path) override;
  std::unique_ptr<EditingLock> LockEditing() override;
  std::optional<std::wstring> EnvironmentVariable(const std::wstring& name) override;
  std::wstring ExpandEnvironment(const std::wstring& text) override;
  std::wstring FullPath(const std::wstring& path) override;
  void ShowMessage(MessageKind kind, const std::wstring& text) override;

  // The last word on an error nothing else handled (see ApplicationErrorText).
  void ShowApplicationError(const PlatformError& error);

 protected:
  void EndProcess(int exitCode) override;
};

}  // namespace historyscrub
