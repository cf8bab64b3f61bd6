#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/platform.h"

// An in-memory stand-in for Windows that writes down every call the run makes, in order.
namespace historyscrub::testing {

struct Halted {
  int exitCode;
};

struct RegistryValue {
  std::wstring text;
  bool isString = true;  // false: data of another type, which a string read refuses
};

// A profile file as the profile interface sees it: sections in order, copies allowed.
struct FakeIniFile {
  struct Section {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> entries;
  };
  std::vector<Section> sections;
  bool refuseWrites = false;
  bool refuseFlushToDisk = false;
  bool changed = false;  // an entry or section was removed
  bool updated = false;
  bool flushedToDisk = false;

  bool HasEntry(std::wstring_view section, std::wstring_view key) const;
  bool HasSection(std::wstring_view section) const;
};

struct Message {
  MessageKind kind;
  std::wstring text;
};

class FakePlatform : public Platform {
 public:
  // The file manager's key; absent when keyExists is false.
  bool keyExists = true;
  bool keyOpens = true;
  std::map<std::wstring, RegistryValue> values;
  std::map<std::wstring, std::wstring> environment;
  std::map<std::wstring, FakeIniFile> files;  // by full path
  std::set<std::wstring> folders;
  std::wstring currentDirectory = L"C:\\Work\\";

  std::vector<std::wstring> log;
  std::vector<Message> messages;

  std::unique_ptr<TRegistry> CreateRegistry() override;
  std::unique_ptr<TIniFile> CreateIniFile(const std::wstring& path) override;
  bool FileExists(const std::wstring& path) override;
  std::unique_ptr<EditingLock> LockEditing() override;
  std::optional<std::wstring> EnvironmentVariable(const std::wstring& name) override;
  std::wstring ExpandEnvironment(const std::wstring& text) override;
  std::wstring FullPath(const std::wstring& path) override;
  void ShowMessage(MessageKind kind, const std::wstring& text) override;

 protected:
  void EndProcess(int exitCode) override;
};

// Runs into the error the platform raises, which names the file it could not write; nothing is reported.
void ExpectUnableToWrite(FakePlatform& platform, const std::wstring& path);

}  // namespace historyscrub::testing
