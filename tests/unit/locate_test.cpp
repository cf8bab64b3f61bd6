// Locating the configuration file: the steps, the path rules and every way it stops.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/historyscrub.h"
#include "fake_platform.h"

namespace historyscrub::testing {
namespace {

// Shown when the registry gives no usable configuration name: the key is missing or unopenable, or
// IniFileName is absent.
const std::wstring kNotInstalled = L"Total Commander не установлен!";
// Shown when the composed path names no file, a folder included.
const std::wstring kNotFound = L"Wincmd.ini не найден!";

// -1 means LocateConfigFile returned; otherwise the exit code carried by Halted.
int ExitCodeOfLocate(FakePlatform& platform) {
  try {
    LocateConfigFile(platform);
    return -1;
  } catch (const Halted& halted) {
    return halted.exitCode;
  }
}

bool Logged(const FakePlatform& platform, const std::wstring& call) {
  return std::find(platform.log.begin(), platform.log.end(), call) != platform.log.end();
}

TEST(Locate, StepsRunInOrderAndTheReaderIsFreedBeforeTheFileTest) {
  FakePlatform platform;
  platform.values[L"IniFileName"] = {L".\\wincmd.ini"};
  platform.values[L"InstallDir"] = {L"D:\\Tools\\FM"};
  // operator[] creates an empty file entry, enough for the existence check to succeed.
  platform.files[L"D:\\Tools\\FM\\wincmd.ini"];

  EXPECT_EQ(LocateConfigFile(platform), L"D:\\Tools\\FM\\wincmd.ini");
  const std::vector<std::wstring> expected = {
      L"create registry",
      L"key exists \\Software\\Ghisler\\Total Commander",
      L"open \\Software\\Ghisler\\Total Commander",
      L"value exists IniFileName",
      L"read IniFileName",
      L"read InstallDir",
      L"free registry",
      L"file exists D:\\Tools\\FM\\wincmd.ini",
  };
  // The reader is freed before the file is tested, and InstallDir is read because the name starts
  // with a dot.
  EXPECT_EQ(platform.log, expected);
  EXPECT_TRUE(platform.messages.empty());
}

struct PathCase {
  const char* name;
  std::wstring iniFileName;
  // Absent leaves no InstallDir value; a non-string value proves the read never happens.
  std::optional<RegistryValue> installDir;
  std::map<std::wstring, std::wstring> environment;
  std::wstring path;  // the path tested for existence
  bool readsInstallDir;
};

void PrintTo(const PathCase& test, std::ostream* out) { *out << test.name; }

const RegistryValue kFm{L"D:\\Tools\\FM"};

// A leading dot becomes InstallDir with no separator added, so ..\wincmd.ini gives
// D:\Tools\FM.\wincmd.ini. An absent InstallDir yields \wincmd.ini, already rooted.
// %COMMANDER_PATH% becomes InstallDir only when the environment lacks it, and one read serves both
// rules.
const PathCase kPathCases[] = {
    {"DotNameJoinsInstallDir", L".\\wincmd.ini", kFm, {}, L"D:\\Tools\\FM\\wincmd.ini", true},
    {"NameWithoutLeadingDotIsUnchanged",
     L"C:\\Cfg\\wincmd.ini",
     RegistryValue{L"x", false},
     {},
     L"C:\\Cfg\\wincmd.ini",
     false},
    {"NameWithoutLeadingDotNeedsNoInstallDir", L"C:\\Cfg\\wincmd.ini", std::nullopt, {}, L"C:\\Cfg\\wincmd.ini", false},
    {"NoSeparatorIsAdded", L".wincmd.ini", kFm, {}, L"D:\\Tools\\FMwincmd.ini", true},
    {"OnlyTheFirstDotGoes", L"..\\wincmd.ini", kFm, {}, L"D:\\Tools\\FM.\\wincmd.ini", true},
    {"DotAloneIsInstallDir", L".", kFm, {}, L"D:\\Tools\\FM", true},
    {"AbsentInstallDirReadsEmpty", L".\\wincmd.ini", std::nullopt, {}, L"\\wincmd.ini", true},
    {"EmptyNameStaysEmpty", L"", kFm, {}, L"", false},
    {"RelativeNameIsTakenFromTheCurrentDirectory", L"wincmd.ini", kFm, {}, L"C:\\Work\\wincmd.ini", false},
    {"EnvironmentIsExpanded",
     L"%APPDATA%\\GHISLER\\wincmd.ini",
     kFm,
     {{L"APPDATA", L"C:\\Users\\u\\AppData"}},
     L"C:\\Users\\u\\AppData\\GHISLER\\wincmd.ini",
     false},
    {"UnknownReferenceStays", L"C:\\%NOPE%\\wincmd.ini", kFm, {}, L"C:\\%NOPE%\\wincmd.ini", false},
    {"CommanderPathIsInstallDirWhenUnset",
     L"%Commander_Path%\\wincmd.ini",
     kFm,
     {},
     L"D:\\Tools\\FM\\wincmd.ini",
     true},
    {"CommanderPathFromTheEnvironment",
     L"%COMMANDER_PATH%\\wincmd.ini",
     kFm,
     {{L"COMMANDER_PATH", L"E:\\TC"}},
     L"E:\\TC\\wincmd.ini",
     false},
    {"InstallDirIsReadOnceForBothRules",
     L".\\%COMMANDER_PATH%.ini",
     kFm,
     {},
     L"D:\\Tools\\FM\\D:\\Tools\\FM.ini",
     true},
};

class Paths : public ::testing::TestWithParam<PathCase> {};

TEST_P(Paths, ComposeThePathTestedAndEdited) {
  const PathCase& test = GetParam();
  FakePlatform platform;
  platform.values[L"IniFileName"] = {test.iniFileName};
  if (test.installDir) platform.values[L"InstallDir"] = *test.installDir;
  platform.environment = test.environment;

  // The fake holds no files here, so every case stops after the existence check.
  EXPECT_EQ(ExitCodeOfLocate(platform), 1);  // no such file in the fake
  EXPECT_TRUE(Logged(platform, L"file exists " + test.path));
  EXPECT_EQ(std::count(platform.log.begin(), platform.log.end(), L"read InstallDir"), test.readsInstallDir ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Locate, Paths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
  const char* name;
  // Breaks one part of an otherwise complete platform.
  void (*shape)(FakePlatform&);
  std::wstring message;
};

void PrintTo(const StopCase& test, std::ostream* out) { *out << test.name; }

const StopCase kStopCases[] = {
    {"NoKey", [](FakePlatform& p) { p.keyExists = false; }, kNotInstalled},
    {"KeyCannotBeOpened", [](FakePlatform& p) { p.keyOpens = false; }, kNotInstalled},
    {"NoIniFileName", [](FakePlatform& p) { p.values.erase(L"IniFileName"); }, kNotInstalled},
    {"NoFile", [](FakePlatform& p) { p.files.clear(); }, kNotFound},
    {"FolderIsNoFile", [](FakePlatform& p) { p.values[L"IniFileName"] = {L"D:\\Tools"}; }, kNotFound},
};

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, WithOneErrorMessageAndExitCodeOne) {
  FakePlatform platform;
  // Every step would succeed on this setup until shape changes it.
  platform.values[L"IniFileName"] = {L"D:\\Tools\\FM\\wincmd.ini"};
  platform.files[L"D:\\Tools\\FM\\wincmd.ini"];
  platform.folders.insert(L"D:\\Tools");
  GetParam().shape(platform);

  EXPECT_EQ(ExitCodeOfLocate(platform), 1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(platform.messages[0].text, GetParam().message);
  const auto shown = std::find(platform.log.begin(), platform.log.end(), L"error: " + GetParam().message);
  ASSERT_NE(shown, platform.log.end());
  // The halt must follow the error message directly, with nothing run in between.
  EXPECT_EQ(*std::next(shown), L"halt 1") << "the run goes on after the message";
}

INSTANTIATE_TEST_SUITE_P(Locate, Stops, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Locate, NoKeyStopsBeforeAnyValueIsRead) {
  FakePlatform platform;
  platform.keyExists = false;
  platform.values[L"IniFileName"] = {L"C:\\wincmd.ini"};
  EXPECT_EQ(ExitCodeOfLocate(platform), 1);
  EXPECT_FALSE(Logged(platform, L"read IniFileName"));
}

struct TypeCase {
  const char* name;
  std::wstring iniFileName;
  bool iniFileNameIsString;
  std::wstring message;
};

void PrintTo(const TypeCase& test, std::ostream* out) { *out << test.name; }

// Texts are non-empty because the fake returns an empty string before checking the type.
// InstallDir is reached through either the dot rule or the COMMANDER_PATH rule.
const TypeCase kTypeCases[] = {
    {"IniFileName", L"\x0001", false, L"Invalid data type for 'IniFileName'"},
    {"InstallDirForADotName", L".\\wincmd.ini", true, L"Invalid data type for 'InstallDir'"},
    {"InstallDirForCommanderPath", L"%COMMANDER_PATH%\\wincmd.ini", true, L"Invalid data type for 'InstallDir'"},
};

class WrongType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(WrongType, IsARegistryErrorLeftToTheTopLevel) {
  FakePlatform platform;
  platform.values[L"IniFileName"] = {GetParam().iniFileName, GetParam().iniFileNameIsString};
  // In the first case IniFileName raises first, so its name is the one in the error.
  platform.values[L"InstallDir"] = {L"\x0001", false};
  try {
    LocateConfigFile(platform);
    FAIL() << "no error raised";
  } catch (const ERegistryException& error) {
    EXPECT_EQ(error.Message(), GetParam().message);
    EXPECT_STREQ(error.ClassName(), L"ERegistryException");
  }
  // The error leaves LocateConfigFile untouched; no message box is shown here.
  EXPECT_TRUE(platform.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Locate, WrongType, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace historyscrub::testing
