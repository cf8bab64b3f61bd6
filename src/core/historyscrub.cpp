#include "core/historyscrub.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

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

// The histories, in the order they are removed.
struct History {
  std::wstring_view section;
  std::wstring_view key = {};  // none: the whole section

  bool WholeSection() const { return key.empty(); }
};

constexpr History kHistories[] = {
    {L"right", L"userspec"}, {L"left", L"userspec"}, {L"SearchText"},      {L"SearchName"},
    {L"SearchIn"},           {L"Selection"},         {L"RenameTemplates"}, {L"Command line history"},
};

void RemoveFirstCopy(TIniFile& ini, const History& history) {
  if (history.WholeSection()) return ini.EraseSection(history.section);
  if (!ini.DeleteKey(history.section, history.key) && ini.ValueExists(history.section, history.key)) {
    FailUnableToWrite(ini);
  }
}

// The profile interface removes the first copy of an entry only, and a copy left behind becomes the
// history the file manager shows; so each entry is removed until the platform no longer reads it.
void DeleteEveryCopy(TIniFile& ini, std::wstring_view section, std::wstring_view key) {
  for (int copy = 0; ini.ValueExists(section, key); ++copy) {
    if (copy == kMaxCopies || !ini.DeleteKey(section, key)) FailUnableToWrite(ini);
  }
}

void EraseEveryCopy(TIniFile& ini, std::wstring_view section) {
  for (int copy = 0; ini.SectionExists(section); ++copy) {
    if (copy == kMaxCopies) FailUnableToWrite(ini);
    ini.EraseSection(section);
  }
}

bool IsPlainAscii(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L' ' && c <= L'~'; });
}

// Whether the platform may read one of these names as the section. Plain ASCII names are told apart
// here; beyond that its own case folding decides (to it the Kelvin sign may be a k).
bool MayBeListed(const std::vector<std::wstring>& names, std::wstring_view section) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::wstring& name) { return !IsPlainAscii(name) || EqualsNoCase(name, section); });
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

// A history and the file that holds it.
struct HeldHistory {
  History history;
  TIniFile* ini;
};

// Each file's section names as the platform reads them, read once.
class SectionNames {
 public:
  const std::vector<std::wstring>& In(TIniFile* ini) {
    const auto [names, unread] = names_.try_emplace(ini);
    if (unread) names->second = ini->ReadSections();
    return names->second;
  }

 private:
  std::map<TIniFile*, std::vector<std::wstring>> names_;
};

// The files that hold a copy of some history (or may: see MayBeListed), each once: the files the run
// changes. A file left as it was is not one of them.
std::vector<TIniFile*> FilesToChange(const std::vector<HeldHistory>& held) {
  SectionNames sectionNames;
  std::vector<TIniFile*> files;
  for (const auto& [history, ini] : held) {
    if (std::find(files.begin(), files.end(), ini) != files.end()) continue;
    const bool holds = history.WholeSection() ? MayBeListed(sectionNames.In(ini), history.section)
                                              : ini->ValueExists(history.section, history.key);
    if (holds) files.push_back(ini);
  }
  return files;
}

// One read of a file's section names, once all first copies are gone, stands in for a read per
// section: most histories are then absent, and the platform reads the whole file again for each call.
void RemoveLeftoverCopies(const std::vector<HeldHistory>& held) {
  SectionNames sectionNames;
  for (const auto& [history, ini] : held) {
    if (!history.WholeSection()) {
      DeleteEveryCopy(*ini, history.section, history.key);
    } else if (MayBeListed(sectionNames.In(ini), history.section)) {
      EraseEveryCopy(*ini, history.section);
    }
  }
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
  // Where each history is kept is read before anything is written: the platform answers repeated reads
  // of an unchanged file from memory, but reads the whole file again after every change to it.
  std::vector<HeldHistory> held;
  for (const History& history : kHistories) {
    if (TIniFile* ini = files.Holding(history.section)) held.push_back({history, ini});
  }
  const std::vector<TIniFile*> changing = FilesToChange(held);
  for (const auto& [history, ini] : held) RemoveFirstCopy(*ini, history);
  RemoveLeftoverCopies(held);
  // Before the user is told anything: a report of success must mean the changes are on the disk. The
  // system writes a changed file out seconds later, and a power cut before then brings the histories back.
  files.UpdateFiles();
  for (TIniFile* ini : changing) ini->FlushToDisk();
}

int Run(Platform& platform) {
  const std::wstring IniPath = LocateConfigFile(platform);
  EraseHistories(platform, IniPath);
  platform.ShowMessage(MessageKind::Information, kCleared);
  return 0;
}

}  // namespace historyscrub
