#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The world a run sees: the file manager's registry key and files in a folder of the test's own.
namespace e2e {

inline constexpr wchar_t kFileManagerKey[] = L"Software\\Ghisler\\Total Commander";

// The file manager's key for one test: made empty at the start, removed at the end.
class FileManagerRegistry {
 public:
  FileManagerRegistry();
  ~FileManagerRegistry();
  FileManagerRegistry(const FileManagerRegistry&) = delete;
  FileManagerRegistry& operator=(const FileManagerRegistry&) = delete;

  void SetString(const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ);
  // Any type and bytes, including shapes reg.exe cannot make: no NUL, an odd length, no data.
  void SetRaw(const std::wstring& name, DWORD type, const std::vector<BYTE>& data);
  static void RemoveKey();
};

// reg.exe's export of the file manager's registry branch, as bytes.
std::string ExportRegistry();

// A fresh folder under %TEMP%, removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(const std::wstring& name);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::wstring& Path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
void RemoveTree(const std::wstring& path);

// Holds a file open with no sharing, as a program that has it open would.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::wstring& path);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  HANDLE file_;
};

}  // namespace e2e
