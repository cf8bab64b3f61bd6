// Finding the configuration file from the file manager's registry entry.
#include <gtest/gtest.h>

#include "harness/scenario.h"

namespace e2e {
namespace {

struct Value {
  std::wstring name;
  std::wstring data;  // "{dir}" stands for the test's folder
  DWORD type = REG_SZ;
};

struct LocateCase {
  const char* name;
  std::vector<Value> values;
  std::vector<std::wstring> files;  // below the test's folder, each holding a history
  std::wstring found;               // the one the run must find and clear; empty: none
  std::map<std::wstring, std::optional<std::wstring>> environment = {};
};

std::wstring Substitute(std::wstring text, const std::wstring& dir) {
  for (size_t at; (at = text.find(L"{dir}")) != std::wstring::npos;) text.replace(at, 5, dir);
  return text;
}

const LocateCase kLocateCases[] = {
    {"DotNameIsRelativeToInstallDir",
     {{L"IniFileName", L".\\wincmd.ini"}, {L"InstallDir", L"{dir}\\FM"}},
     {L"FM\\wincmd.ini", L"wincmd.ini"},
     L"FM\\wincmd.ini"},
    {"NameWithInnerDotsIsUsedAsItIsAndInstallDirNotRead",
     {{L"IniFileName", L"{dir}\\cfg.v2\\wincmd.ini"}, {L"InstallDir", L"not a string", REG_BINARY}},
     {L"cfg.v2\\wincmd.ini"},
     L"cfg.v2\\wincmd.ini"},
    {"NoSeparatorIsInserted",
     {{L"IniFileName", L".wincmd.ini"}, {L"InstallDir", L"{dir}\\FM"}},
     {L"FMwincmd.ini", L"FM\\wincmd.ini"},
     L"FMwincmd.ini"},
    {"OnlyTheFirstDotIsRemoved",
     {{L"IniFileName", L"..\\wincmd.ini"}, {L"InstallDir", L"{dir}\\FM\\"}},
     {L"FM\\wincmd.ini", L"wincmd.ini"},
     L"FM\\wincmd.ini"},
    {"DotAloneNamesTheFolder", {{L"IniFileName", L"."}, {L"InstallDir", L"{dir}\\FM"}}, {L"FM\\wincmd.ini"}, L""},
    {"EmptyName", {{L"IniFileName", L""}}, {L"wincmd.ini"}, L""},
    {"InstallDirAbsentLeavesARootedName", {{L"IniFileName", L".\\wincmd.ini"}}, {L"wincmd.ini"}, L""},
    {"FolderIsNotAFile", {{L"IniFileName", L"{dir}\\wincmd.ini"}}, {L"wincmd.ini\\wincmd.ini"}, L""},
    {"ExpandStringType", {{L"IniFileName", L"{dir}\\wincmd.ini", REG_EXPAND_SZ}}, {L"wincmd.ini"}, L"wincmd.ini"},
    {"NonAsciiPath",
     {{L"IniFileName", L"{dir}\\Конфиг\\設定\\wincmd.ini"}},
     {L"Конфиг\\設定\\wincmd.ini"},
     L"Конфиг\\設定\\wincmd.ini"},
    {"EnvironmentReferencesAreExpanded",
     {{L"IniFileName", L"%HS_E2E_CONFIG%\\wincmd.ini"}},
     {L"cfg\\wincmd.ini"},
     L"cfg\\wincmd.ini",
     {{L"HS_E2E_CONFIG", L"{dir}\\cfg"}}},
    {"UnknownVariableStaysAsWritten",
     {{L"IniFileName", L"{dir}\\%HS_E2E_UNSET%\\wincmd.ini"}},
     {L"%HS_E2E_UNSET%\\wincmd.ini"},
     L"%HS_E2E_UNSET%\\wincmd.ini",
     {{L"HS_E2E_UNSET", std::nullopt}}},
    {"CommanderPathStandsForInstallDir",
     {{L"IniFileName", L"%COMMANDER_PATH%\\wincmd.ini"}, {L"InstallDir", L"{dir}\\FM"}},
     {L"FM\\wincmd.ini"},
     L"FM\\wincmd.ini"},
    {"CommanderPathFromTheEnvironmentWins",
     {{L"IniFileName", L"%commander_path%\\wincmd.ini"}, {L"InstallDir", L"{dir}\\FM"}},
     {L"FM\\wincmd.ini", L"Other\\wincmd.ini"},
     L"Other\\wincmd.ini",
     {{L"COMMANDER_PATH", L"{dir}\\Other"}}},
};

void PrintTo(const LocateCase& test, std::ostream* out) { *out << test.name; }

class Locate : public Scenario, public testing::WithParamInterface<LocateCase> {};

TEST_P(Locate, FindsExactlyTheNamedFile) {
  const LocateCase& test = GetParam();
  for (const Value& value : test.values) registry.SetString(value.name, Substitute(value.data, dir.Path()), value.type);
  for (const std::wstring& file : test.files) Place(file, kHistory);

  RunOptions options;
  options.currentDirectory = dir.Path();
  options.environment[L"COMMANDER_PATH"] = std::nullopt;
  for (const auto& [name, value] : test.environment) {
    options.environment[name] = value ? std::optional(Substitute(*value, dir.Path())) : std::nullopt;
  }
  const RunResult result = RunScrub(options);

  if (test.found.empty())
    ExpectOneMessage(result, L"Error", kNotFound, 1);
  else
    ExpectCleared(result);
  for (const std::wstring& file : test.files) {
    const bool cleared = Read(file).find("secret") == std::string::npos;
    EXPECT_EQ(cleared, file == test.found) << Narrow(file);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Locate, testing::ValuesIn(kLocateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// IniFileName stored in shapes only a program makes; the file is {dir}\wincmd.ini.
struct ShapeCase {
  const char* name;
  DWORD type;
  std::string suffix;  // bytes after the UTF-16 path, which is stored without its NUL
  enum { Found, NotFound, InvalidType } outcome;
  bool emptyData = false;
};

const ShapeCase kShapeCases[] = {
    {"WithoutTerminatingNul", REG_SZ, "", ShapeCase::Found},
    {"OddTrailingByteIsNoCharacter", REG_SZ, "x", ShapeCase::Found},
    {"TextEndsAtFirstNul", REG_SZ, std::string("\0\0g\0a\0r\0b\0", 10), ShapeCase::Found},
    {"EmptyDataOfAnyTypeReadsEmpty", REG_DWORD, "", ShapeCase::NotFound, true},
    {"BinaryData", REG_BINARY, "", ShapeCase::InvalidType},
    {"DwordData", REG_DWORD, "", ShapeCase::InvalidType},
    {"MultiString", REG_MULTI_SZ, std::string("\0\0\0\0", 4), ShapeCase::InvalidType},
};

void PrintTo(const ShapeCase& test, std::ostream* out) { *out << test.name; }

class ValueShape : public Scenario, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ValueShape, ReadsAsAString) {
  const ShapeCase& test = GetParam();
  const std::wstring path = Place(L"wincmd.ini", kHistory);
  std::string bytes(reinterpret_cast<const char*>(path.data()), path.size() * sizeof(wchar_t));
  bytes = test.emptyData ? "" : bytes + test.suffix;
  registry.SetRaw(L"IniFileName", test.type, std::vector<BYTE>(bytes.begin(), bytes.end()));

  const RunResult result = RunScrub();

  switch (test.outcome) {
    case ShapeCase::Found:
      ExpectCleared(result);
      break;
    case ShapeCase::NotFound:
      ExpectOneMessage(result, L"Error", kNotFound, 1);
      break;
    case ShapeCase::InvalidType:
      ExpectApplicationError(result, L"ERegistryException", L"Invalid data type for 'IniFileName'");
      EXPECT_NE(Read(L"wincmd.ini").find("secret"), std::string::npos);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, ValueShape, testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

using LocateFailure = Scenario;

TEST_F(LocateFailure, NoKeyMeansNotInstalled) {
  FileManagerRegistry::RemoveKey();
  ExpectOneMessage(RunScrub(), L"Error", kNotInstalled, 1);
}

TEST_F(LocateFailure, KeyWithoutIniFileNameMeansNotInstalled) {
  registry.SetString(L"InstallDir", dir.Path());
  Place(L"wincmd.ini", kHistory);
  ExpectOneMessage(RunScrub(), L"Error", kNotInstalled, 1);
}

TEST_F(LocateFailure, InstallDirOfAnotherTypeWhenNeeded) {
  registry.SetString(L"IniFileName", L".\\wincmd.ini");
  registry.SetRaw(L"InstallDir", REG_DWORD, {1, 0, 0, 0});
  ExpectApplicationError(RunScrub(), L"ERegistryException", L"Invalid data type for 'InstallDir'");
}

// The profile interface would look a bare name up in the Windows folder; the run must edit the file it
// found in the current directory.
TEST_F(LocateFailure, BareNameIsTheFileInTheCurrentDirectory) {
  wchar_t windows[MAX_PATH] = L"";
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring decoy = std::wstring(windows) + L"\\hs-e2e-wincmd.ini";
  WriteBytes(decoy, kHistory);
  Place(L"hs-e2e-wincmd.ini", kHistory);
  registry.SetString(L"IniFileName", L"hs-e2e-wincmd.ini");

  RunOptions options;
  options.currentDirectory = dir.Path();
  ExpectCleared(RunScrub(options));
  EXPECT_EQ(Read(L"hs-e2e-wincmd.ini").find("secret"), std::string::npos);
  EXPECT_EQ(ReadBytes(decoy), kHistory);
  DeleteFileW(decoy.c_str());
}

TEST_F(LocateFailure, RunsLeaveTheRegistryAsItWas) {
  registry.SetString(L"IniFileName", L".\\wincmd.ini");
  registry.SetString(L"InstallDir", dir.Path() + L"\\");
  registry.SetRaw(L"Odd", REG_BINARY, {1, 2, 3});
  const std::string before = ExportRegistry();
  ASSERT_NE(before.find(std::string("I\0n\0i\0F\0i\0l\0e", 13)), std::string::npos) << "reg.exe exported nothing";

  ExpectOneMessage(RunScrub(), L"Error", kNotFound, 1);
  EXPECT_EQ(ExportRegistry(), before);

  Place(L"wincmd.ini", kHistory);
  ExpectCleared(RunScrub());
  EXPECT_EQ(ExportRegistry(), before);
}

}  // namespace
}  // namespace e2e
