#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The seam between the program's own logic and Windows. Everything the run asks of the system goes
// through these few calls, so the logic can be tested against a fake and read without Win32 in the way.
namespace historyscrub {

// Reads one key of the current user's registry; never writes.
class TRegistry {
 public:
  virtual ~TRegistry() = default;
  // Whether the key can be opened for reading at all.
  virtual bool KeyExists(std::wstring_view key) = 0;
  // Makes the key the current one; on failure there is none and every value test fails.
  virtual bool OpenKeyReadOnly(std::wstring_view key) = 0;
  virtual bool ValueExists(std::wstring_view name) = 0;
  // Absent or empty data reads as ""; other data must be a string (ERegistryException).
  virtual std::wstring ReadString(std::wstring_view name) = 0;
};

// One profile (INI) file, changed only through the platform's profile interface.
class TIniFile {
 public:
  virtual ~TIniFile() = default;
  virtual const std::wstring& FileName() const = 0;
  // The platform's own answer: false when it refused.
  virtual bool DeleteKey(std::wstring_view section, std::wstring_view key) = 0;
  // Raises EIniFileException when the platform refuses.
  virtual void EraseSection(std::wstring_view section) = 0;
  // Whether the platform still reads any entry in the section.
  virtual bool SectionExists(std::wstring_view section) = 0;
  virtual bool ValueExists(std::wstring_view section, std::wstring_view key) = 0;
  virtual std::wstring ReadString(std::wstring_view section, std::wstring_view key) = 0;
  // Every section name the platform reads in the file, in order, empty sections and copies included.
  virtual std::vector<std::wstring> ReadSections() = 0;
  // Hands the platform's cached changes to the file.
  virtual void UpdateFile() = 0;
  // Has the system write what it holds of the file to the disk now, not seconds later as it would;
  // raises EIniFileException when it cannot.
  virtual void FlushToDisk() = 0;
};

enum class MessageKind { Error, Information };

// Held for as long as the run edits files; released when destroyed.
class EditingLock {
 public:
  virtual ~EditingLock() = default;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::unique_ptr<TRegistry> CreateRegistry() = 0;
  virtual std::unique_ptr<TIniFile> CreateIniFile(const std::wstring& path) = 0;
  // True for an existing file; false for a folder or nothing.
  virtual bool FileExists(const std::wstring& path) = 0;
  // Waits until no other run is editing. The profile interface caches each file per process, so two
  // runs editing at once would each write back what the other had removed.
  virtual std::unique_ptr<EditingLock> LockEditing() = 0;
  virtual std::optional<std::wstring> EnvironmentVariable(const std::wstring& name) = 0;
  // Known %NAME% references are replaced; unknown ones stay as written.
  virtual std::wstring ExpandEnvironment(const std::wstring& text) = 0;
  // The absolute form of a path, relative names taken from the current directory.
  virtual std::wstring FullPath(const std::wstring& path) = 0;
  // Modal; returns when the user closes it.
  virtual void ShowMessage(MessageKind kind, const std::wstring& text) = 0;
  // Ends the process with the exit code. Never returns.
  [[noreturn]] void Halt(int exitCode) {
    EndProcess(exitCode);
    std::abort();
  }

 protected:
  virtual void EndProcess(int exitCode) = 0;
};

}  // namespace historyscrub
