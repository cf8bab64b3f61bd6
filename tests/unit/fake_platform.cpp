/*
 * Implements the in-memory platform: every object it hands out keeps a reference to one
 * FakePlatform and appends its calls to the shared log. Profile objects read and edit the
 * FakeIniFile stored under their path in platform.files. Their changes outlive the object, so
 * tests inspect the files afterwards. Section and key names match case-insensitively, and each
 * lookup takes the first match only. Refusals raise the same exception types the run meets on
 * Windows. EndProcess throws Halted, so a test catches the exit code instead of losing the
 * process.
 */
#include "fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/errors.h"
#include "core/historyscrub.h"

namespace historyscrub::testing {
namespace {

// Folds case as the platform does, beyond ASCII too: to it a capital dotted I (U+0130) is an i.
std::wstring Lower(std::wstring_view text) {
  // Works on a copy, so the caller's text is untouched.
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](wchar_t c) { return c == L'\u0130' ? L'i' : static_cast<wchar_t>(towlower(c)); });
  return lower;
}

bool SameName(std::wstring_view a, std::wstring_view b) { return Lower(a) == Lower(b); }

template <class Items, class Name>
auto FindFirst(Items& items, std::wstring_view name, Name nameOf) {
  return std::find_if(items.begin(), items.end(), [&](const auto& item) { return SameName(nameOf(item), name); });
}

class FakeRegistry : public TRegistry {
 public:
  explicit FakeRegistry(FakePlatform& platform) : platform_(platform) {}
  // Logged on destruction, so tests see where the reader's lifetime ends.
  ~FakeRegistry() override { platform_.log.push_back(L"free registry"); }

  bool KeyExists(std::wstring_view key) override {
    platform_.log.push_back(L"key exists " + std::wstring(key));
    return platform_.keyExists;
  }
  bool OpenKeyReadOnly(std::wstring_view key) override {
    platform_.log.push_back(L"open " + std::wstring(key));
    // Opening fails when the key is absent or keyOpens is false; later reads then behave as if no
    // value existed.
    open_ = platform_.keyExists && platform_.keyOpens;
    return open_;
  }
  bool ValueExists(std::wstring_view name) override {
    platform_.log.push_back(L"value exists " + std::wstring(name));
    return open_ && platform_.values.count(std::wstring(name));
  }
  std::wstring ReadString(std::wstring_view name) override {
    platform_.log.push_back(L"read " + std::wstring(name));
    const auto value = platform_.values.find(std::wstring(name));
    // An empty text reads as empty before the type check, so a wrongly typed value raises only
    // when its text is non-empty.
    if (!open_ || value == platform_.values.end() || value->second.text.empty()) return L"";
    if (!value->second.isString) Raise<ERegistryException>(L"Invalid data type for '" + std::wstring(name) + L"'");
    return value->second.text;
  }

 private:
  FakePlatform& platform_;
  bool open_ = false;
};

class FakeIni : public TIniFile {
 public:
  FakeIni(FakePlatform& platform, std::wstring path) : platform_(platform), path_(std::move(path)) {}

  const std::wstring& FileName() const override { return path_; }
  // Logged before the refusal check, so refused calls still appear. A missing section or key
  // counts as success; only the first matching key of the first matching section goes.
  bool DeleteKey(std::wstring_view section, std::wstring_view key) override {
    Log(L"delete key " + std::wstring(section) + L"/" + std::wstring(key));
    FakeIniFile& file = File();
    if (file.refuseWrites) return false;
    const auto found = FindFirst(file.sections, section, [](const auto& s) { return s.name; });
    if (found == file.sections.end()) return true;
    const auto entry = FindFirst(found->entries, key, [](const auto& e) { return e.first; });
    if (entry != found->entries.end()) {
      found->entries.erase(entry);
      file.changed = true;
    }
    return true;
  }
  void EraseSection(std::wstring_view section) override {
    Log(L"erase " + std::wstring(section));
    FakeIniFile& file = File();
    // Unlike DeleteKey, a refusal here raises instead of returning false.
    if (file.refuseWrites) Raise<EIniFileException>(L"Unable to write to " + path_);
    const auto found = FindFirst(file.sections, section, [](const auto& s) { return s.name; });
    if (found != file.sections.end()) {
      file.sections.erase(found);
      file.changed = true;
    }
  }
  // Neither existence check is logged, so neither appears in the call orders the tests expect.
  bool SectionExists(std::wstring_view section) override { return File().HasSection(section); }
  bool ValueExists(std::wstring_view section, std::wstring_view key) override { return File().HasEntry(section, key); }
  std::wstring ReadString(std::wstring_view section, std::wstring_view key) override {
    const FakeIniFile& file = File();
    const auto found = FindFirst(file.sections, section, [](const auto& s) { return s.name; });
    if (found == file.sections.end()) return L"";
    const auto entry = FindFirst(found->entries, key, [](const auto& e) { return e.first; });
    return entry == found->entries.end() ? L"" : entry->second;
  }
  std::vector<std::wstring> ReadSections() override {
    std::vector<std::wstring> names;
    for (const auto& section : File().sections) names.push_back(section.name);
    return names;
  }
  // Only marks the file; failure can come only from FlushToDisk.
  void UpdateFile() override {
    Log(L"update");
    File().updated = true;
  }
  void FlushToDisk() override {
    Log(L"flush to disk");
    // Raising first leaves flushedToDisk false for the failed file.
    if (File().refuseFlushToDisk) Raise<EIniFileException>(L"Unable to write to " + path_);
    File().flushedToDisk = true;
  }

 private:
  // operator[] creates an empty entry when the path is unknown, so editing a missing file adds it
  // to the map.
  FakeIniFile& File() { return platform_.files[path_]; }
  // The " @path" suffix lets tests pick out the calls made on one file.
  void Log(const std::wstring& what) { platform_.log.push_back(what + L" @" + path_); }

  FakePlatform& platform_;
  std::wstring path_;
};

class FakeLock : public EditingLock {
 public:
  // Lock and unlock are logged by construction and destruction, so their log positions bracket the
  // lock's lifetime.
  explicit FakeLock(FakePlatform& platform) : platform_(platform) { platform_.log.push_back(L"lock"); }
  ~FakeLock() override { platform_.log.push_back(L"unlock"); }

 private:
  FakePlatform& platform_;
};

}  // namespace

bool FakeIniFile::HasSection(std::wstring_view section) const {
  return std::any_of(sections.begin(), sections.end(),
                     [&](const Section& s) { return SameName(s.name, section) && !s.entries.empty(); });
}

bool FakeIniFile::HasEntry(std::wstring_view section, std::wstring_view key) const {
  // Looks only inside the first section of that name.
  const auto found = FindFirst(sections, section, [](const auto& s) { return s.name; });
  return found != sections.end() &&
         FindFirst(found->entries, key, [](const auto& e) { return e.first; }) != found->entries.end();
}

std::unique_ptr<TRegistry> FakePlatform::CreateRegistry() {
  log.push_back(L"create registry");
  return std::make_unique<FakeRegistry>(*this);
}

std::unique_ptr<TIniFile> FakePlatform::CreateIniFile(const std::wstring& path) {
  return std::make_unique<FakeIni>(*this, path);
}

bool FakePlatform::FileExists(const std::wstring& path) {
  log.push_back(L"file exists " + path);
  // Only the files map is consulted, so a folder path is reported absent.
  return files.count(path) > 0;
}

std::unique_ptr<EditingLock> FakePlatform::LockEditing() { return std::make_unique<FakeLock>(*this); }

std::optional<std::wstring> FakePlatform::EnvironmentVariable(const std::wstring& name) {
  const auto found = environment.find(name);
  // Exact, case-sensitive lookup in the map.
  if (found == environment.end()) return std::nullopt;
  return found->second;
}

std::wstring FakePlatform::ExpandEnvironment(const std::wstring& text) {
  std::wstring result = text;
  for (const auto& [name, value] : environment) {
    const std::wstring reference = L"%" + name + L"%";
    for (size_t at; (at = result.find(reference)) != std::wstring::npos;) result.replace(at, reference.size(), value);
  }
  return result;
}

std::wstring FakePlatform::FullPath(const std::wstring& path) {
  // Rooted means a drive colon at index 1 or a leading backslash; otherwise the current directory
  // is prefixed, so wincmd.ini becomes C:\Work\wincmd.ini.
  const bool rooted = path.size() >= 2 && (path[1] == L':' || path[0] == L'\\');
  return rooted ? path : currentDirectory + path;
}

void FakePlatform::ShowMessage(MessageKind kind, const std::wstring& text) {
  log.push_back(std::wstring(kind == MessageKind::Error ? L"error: " : L"information: ") + text);
  messages.push_back({kind, text});
}

void FakePlatform::EndProcess(int exitCode) {
  log.push_back(L"halt " + std::to_wstring(exitCode));
  // Throwing stops the rest of the run just as ending the process would.
  throw Halted{exitCode};
}

// Runs into the error the platform raises, which names the file it could not write; nothing is reported.
void ExpectUnableToWrite(FakePlatform& platform, const std::wstring& path) {
  try {
    // Only EIniFileException is caught here; any other exception leaves this helper.
    Run(platform);
    FAIL() << "no error raised";
  } catch (const EIniFileException& error) {
    EXPECT_EQ(error.Message(), L"Unable to write to " + path);
  }
  // Holds whether or not the error was raised.
  EXPECT_TRUE(platform.messages.empty());
}

}  // namespace historyscrub::testing
