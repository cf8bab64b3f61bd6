#include "win/win32_platform.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "win/application_error.h"
#include "win/inifile.h"
#include "win/registry.h"

namespace historyscrub {
namespace {

// Calls fill(buffer, size) until its answer fits: the Win32 convention of returning the size needed,
// or 0 on failure (then nothing is returned).
template <class Fill>
std::optional<std::wstring> ReadSized(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed = fill(text.data(), static_cast<DWORD>(text.size()));
    if (needed == 0) return std::nullopt;
    if (needed < text.size()) return text.substr(0, needed);
    text.assign(needed, L'\0');
  }
}

// A mutex shared by every run in the user's session, owned from construction to destruction. A run that
// died holding it leaves it abandoned, which the next one simply takes over.
class MutexLock final : public EditingLock {
 public:
  explicit MutexLock(const wchar_t* name) : mutex_(CreateMutexW(nullptr, FALSE, name)) {
    if (mutex_) WaitForSingleObject(mutex_.get(), INFINITE);
  }
  ~MutexLock() override {
    if (mutex_) ReleaseMutex(mutex_.get());
  }

 private:
  unique_handle mutex_;
};

}  // namespace

Win32Platform::Win32Platform() {
  // The manifest binds the themed common controls 6.0. On Windows XP a program that does so must initialise
  // them itself before its first window ("Enabling Visual Styles" in the Win32 docs), or its message boxes
  // may not appear. The boxes are made of buttons and static text, the standard classes.
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

std::unique_ptr<EditingLock> Win32Platform::LockEditing() {
  return std::make_unique<MutexLock>(L"Local\\HistoryScrub.Editing");
}

std::unique_ptr<TRegistry> Win32Platform::CreateRegistry() {
  return std::make_unique<Win32Registry>(HKEY_CURRENT_USER);
}

std::unique_ptr<TIniFile> Win32Platform::CreateIniFile(const std::wstring& path) {
  return std::make_unique<Win32IniFile>(path);
}

bool Win32Platform::FileExists(const std::wstring& path) {
  // Devices (CON, NUL, ...) live in the \\.\ namespace once the path is made full, and no file name holds
  // a wildcard (past the \\?\ prefix): neither names a configuration file, whatever the platform answers.
  const std::wstring_view name = path.starts_with(L"\\\\?\\") ? std::wstring_view(path).substr(4) : path;
  if (path.starts_with(L"\\\\.\\") || name.find_first_of(L"*?") != std::wstring_view::npos) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> Win32Platform::EnvironmentVariable(const std::wstring& name) {
  SetLastError(ERROR_SUCCESS);
  const auto value =
      ReadSized([&](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(name.c_str(), buffer, size); });
  if (!value && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return value.value_or(L"");
}

std::wstring Win32Platform::ExpandEnvironment(const std::wstring& text) {
  // The size it answers counts the terminating NUL; a text it cannot expand stays as written.
  const auto expanded = ReadSized([&](wchar_t* buffer, DWORD size) {
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), buffer, size);
    return needed <= size ? needed - (needed != 0) : needed;
  });
  return expanded.value_or(text);
}

std::wstring Win32Platform::FullPath(const std::wstring& path) {
  const auto full =
      ReadSized([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
  return full.value_or(path);
}

void Win32Platform::ShowMessage(MessageKind kind, const std::wstring& text) {
  const bool error = kind == MessageKind::Error;
  MessageBoxW(nullptr, text.c_str(), error ? L"Error" : L"Information",
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

void Win32Platform::ShowApplicationError(const PlatformError& error) {
  MessageBoxW(nullptr, ApplicationErrorText(error).c_str(), L"Application Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void Win32Platform::EndProcess(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace historyscrub
