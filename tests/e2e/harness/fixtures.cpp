/*
 * Sets up and tears down the outside state a test touches: the file manager's registry key under
 * the current user, and a folder of the test's own under the temp directory. FileManagerRegistry
 * deletes the whole vendor branch before it creates an empty key, and deletes it again when
 * destroyed. ExportRegistry reads that branch back through reg.exe. TempDir clears its folder the
 * same way with RemoveTree, and ExclusiveLock holds a file so that other opens of it fail. Failed
 * setup steps throw std::runtime_error through Check.
 */
#include "harness/fixtures.h"

#include <stdexcept>

namespace e2e {
namespace {

// Turns a failed Win32 call into an exception, so a broken setup stops the test instead of letting
// it run against the wrong state.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

HKEY CreateKey() {
  HKEY key = nullptr;
  // KEY_ALL_ACCESS on an existing key opens it, so this can be called again and again; the caller
  // owns the returned handle and must close it.
  Check(RegCreateKeyExW(HKEY_CURRENT_USER, kFileManagerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
            ERROR_SUCCESS,
        "cannot create the registry key");
  return key;
}

// Taken by value because CreateProcessW may write into the buffer it is given, which needs a
// mutable data().
void RunAndWait(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  Check(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process),
        "cannot start a helper");
  // Waits up to 30 seconds for the helper to end; its exit code is not read.
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

FileManagerRegistry::FileManagerRegistry() {
  // Removing first clears values left by an earlier run that ended before its destructor ran, so
  // the key starts empty.
  RemoveKey();
  RegCloseKey(CreateKey());
}

FileManagerRegistry::~FileManagerRegistry() { RemoveKey(); }

// Deletes the vendor branch above kFileManagerKey, not just that key; the result is ignored, so a
// branch that is already gone is not an error.
void FileManagerRegistry::RemoveKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Ghisler"); }

void FileManagerRegistry::SetString(const std::wstring& name, const std::wstring& value, DWORD type) {
  const auto* bytes = reinterpret_cast<const BYTE*>(value.c_str());
  // Includes the terminating NUL: a three-character value gives (3 + 1) * 2 = 8 bytes.
  SetRaw(name, type, std::vector<BYTE>(bytes, bytes + (value.size() + 1) * sizeof(wchar_t)));
}

void FileManagerRegistry::SetRaw(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
  // Opens the key anew for each value; it is closed before the status is checked, so a throw does
  // not leave the handle open.
  const HKEY key = CreateKey();
  const LSTATUS status = RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  Check(status == ERROR_SUCCESS, "cannot set a registry value");
}

std::string ExportRegistry() {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"historyscrub-e2e-export.reg";
  // Deleting first means a failed export leaves no file, and ReadBytes then returns an empty
  // string rather than an older export.
  DeleteFileW(file.c_str());
  RunAndWait(L"reg.exe export \"HKCU\\Software\\Ghisler\" \"" + file + L"\" /y");
  std::string bytes = ReadBytes(file);
  DeleteFileW(file.c_str());
  return bytes;
}

TempDir::TempDir(const std::wstring& name) {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  path_ = std::wstring(temp) + L"historyscrub-e2e\\" + name;
  RemoveTree(path_);
  // The shared parent is created without a check because it already exists after the first test;
  // only the test's own folder must be new.
  CreateDirectoryW((std::wstring(temp) + L"historyscrub-e2e").c_str(), nullptr);
  Check(CreateDirectoryW(path_.c_str(), nullptr) != FALSE, "cannot create a test folder");
}

TempDir::~TempDir() { RemoveTree(path_); }

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Skips the self and parent entries, which would otherwise make the recursion loop.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // Attributes are reset before deleting, so read-only files do not block their removal.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileW(child.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // The folder goes last, once emptied; every failure here is ignored, so a missing path does
  // nothing.
  RemoveDirectoryW(path.c_str());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "cannot create a test file");
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // A short write counts as a failure, as does a failed call.
  Check(ok && written == bytes.size(), "cannot write a test file");
}

std::string ReadBytes(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened reads as empty.
  if (file == INVALID_HANDLE_VALUE) return {};
  // Sized by the low 32 bits of the file size, then trimmed to the count actually read.
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

ExclusiveLock::ExclusiveLock(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {
  Check(file_ != INVALID_HANDLE_VALUE, "cannot lock a test file");
}

ExclusiveLock::~ExclusiveLock() { CloseHandle(file_); }

}  // namespace e2e
