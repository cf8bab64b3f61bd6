#include "core/historyscrub.h"

#include <functional>
#include <map>
#include <optional>

#include "core/errors.h"
#include "core/paths.h"

namespace historyscrub {
namespace {

const wchar_t kNotInstalled[] = L"Total Commander не установлен!";
const wchar_t kNotFound[] = L"Wincmd.ini не найден!";
const wchar_t kCleared[] = L"Wincmd.ini очищен";

// The file manager sets this variable for the programs it starts; elsewhere its install folder stands in.
const wchar_t kCommanderPathReference[] = L"%COMMANDER_PATH%";

// A file holding thousands of copies of one entry is broken, not a history: stop rather than spin.
constexpr int kMaxCopies = 1000;

[[noreturn]] void FailNotInstalled(Platform& platform) {
  platform.ShowMessage(MessageKind::Error, kNotInstalled);
  platform.Halt(1);
}

std::wstring ExpandReferences(Platform& platform, const std::wstring& path,
                              const std::function<std::wstring()>& installDir) {
  if (ContainsNoCase(path, kCommanderPathReference) && !platform.EnvironmentVariable(L"COMMANDER_PATH")) {
    return platform.ExpandEnvironment(ReplaceAllNoCase(path, kCommanderPathReference, installDir()));
  }
  return platform.ExpandEnvironment(path);
}

std::wstring ReadInstallDir(Platform& platform) {
  const auto Registry = platform.CreateRegistry();
  Registry->OpenKeyReadOnly(FileManagerKey);
  return Registry->ReadString(L"InstallDir");
}

[[noreturn]] void FailUnableToWrite(const TIniFile& ini) {
  Raise<EIniFileException>(L"Unable to write to " + ini.FileName());
}

// The profile interface removes the first copy of an entry only, and a copy left behind becomes the
// history the file manager shows; so each entry is removed until the platform no longer reads it.
void DeleteEveryCopy(TIniFile& ini, std::wstring_view section, std::wstring_view key) {
  for (int copy = 0;; ++copy) {
    const bool deleted = ini.DeleteKey(section, key);
    if (!ini.ValueExists(section, key)) return;
    if (!deleted || copy == kMaxCopies) FailUnableToWrite(ini);
  }
}

void EraseEveryCopy(TIniFile& ini, std::wstring_view section) {
  for (int copy = 0;; ++copy) {
    ini.EraseSection(section);
    if (!ini.SectionExists(section)) return;
    if (copy == kMaxCopies) FailUnableToWrite(ini);
  }
}

// The configuration file and the files its sections are redirected to, each opened once.
class HistoryFiles {
 public:
  HistoryFiles(Platform& platform, const std::wstring& IniPath)
      : platform_(platform), ConfigIni(platform.CreateIniFile(IniPath)) {}

  // The file whose copy of the section holds the history, or null when that file does not exist.
  // A section of the configuration file may hold only RedirectSection=<file>; the file manager then
  // keeps that section in the other file, and the stub itself is the user's setting, not history.
  TIniFile* Holding(std::wstring_view section) {
    const std::optional<std::wstring> target = RedirectTarget(section);
    if (!target) return ConfigIni.get();
    if (!platform_.FileExists(*target)) return nullptr;
    auto& file = targets_[*target];
    if (!file) file = platform_.CreateIniFile(*target);
    return file.get();
  }

  void UpdateFiles() {
    ConfigIni->UpdateFile();
    for (auto& [path, file] : targets_) file->UpdateFile();
  }

 private:
  std::optional<std::wstring> RedirectTarget(std::wstring_view section) {
    std::wstring target = ConfigIni->ReadString(section, L"RedirectSection");
    if (target.empty() || target == L"0") return std::nullopt;
    if (target == L"1") target = ConfigIni->ReadString(L"Configuration", L"AlternateUserIni");
    return ResolveBesideConfig(target);
  }

  std::wstring ResolveBesideConfig(const std::wstring& name) {
    std::wstring path = ExpandReferences(platform_, name, [this] {
      if (!installDir_) installDir_ = ReadInstallDir(platform_);
      return *installDir_;
    });
    if (!IsRootedPath(path)) path = FolderOf(ConfigIni->FileName()) + path;
    return platform_.FullPath(path);
  }

  Platform& platform_;
  std::unique_ptr<TIniFile> ConfigIni;
  std::map<std::wstring, std::unique_ptr<TIniFile>> targets_;
  std::optional<std::wstring> installDir_;  // read once, and only for a target that needs it
};

void DeleteHistoryKey(HistoryFiles& files, std::wstring_view section, std::wstring_view key) {
  if (TIniFile* ini = files.Holding(section)) DeleteEveryCopy(*ini, section, key);
}

void EraseHistorySection(HistoryFiles& files, std::wstring_view section) {
  if (TIniFile* ini = files.Holding(section)) EraseEveryCopy(*ini, section);
}

}  // namespace

std::wstring LocateConfigFile(Platform& platform) {
  auto Registry = platform.CreateRegistry();
  if (!Registry->KeyExists(FileManagerKey)) FailNotInstalled(platform);
  Registry->OpenKeyReadOnly(FileManagerKey);
  if (!Registry->ValueExists(L"IniFileName")) FailNotInstalled(platform);

  std::optional<std::wstring> installDir;
  const auto InstallDir = [&] {
    if (!installDir) installDir = Registry->ReadString(L"InstallDir");
    return *installDir;
  };

  std::wstring IniName = Registry->ReadString(L"IniFileName");
  std::wstring IniPath;
  if (!IniName.empty() && IniName.front() == L'.') {
    IniName.erase(0, 1);
    IniPath = InstallDir() + IniName;
  } else {
    IniPath = IniName;
  }
  IniPath = ExpandReferences(platform, IniPath, InstallDir);
  Registry.reset();

  // The profile interface looks a bare name up in the Windows folder: make the file tested the file edited.
  if (!IniPath.empty()) IniPath = platform.FullPath(IniPath);
  if (!platform.FileExists(IniPath)) {
    platform.ShowMessage(MessageKind::Error, kNotFound);
    platform.Halt(1);
  }
  return IniPath;
}

void EraseHistories(Platform& platform, const std::wstring& IniPath) {
  const auto lock = platform.LockEditing();
  HistoryFiles files(platform, IniPath);
  DeleteHistoryKey(files, L"right", L"userspec");
  DeleteHistoryKey(files, L"left", L"userspec");
  for (const wchar_t* section :
       {L"SearchText", L"SearchName", L"SearchIn", L"Selection", L"RenameTemplates", L"Command line history"}) {
    EraseHistorySection(files, section);
  }
  // Before the user is told anything: a report of success must mean the changes are on disk.
  files.UpdateFiles();
}

int Run(Platform& platform) {
  const std::wstring IniPath = LocateConfigFile(platform);
  EraseHistories(platform, IniPath);
  platform.ShowMessage(MessageKind::Information, kCleared);
  return 0;
}

}  // namespace historyscrub
