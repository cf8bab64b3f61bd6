// Sections that the configuration file keeps in other files through RedirectSection.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/historyscrub.h"
#include "fake_platform.h"

namespace historyscrub::testing {
namespace {

const std::wstring kIni = L"C:\\TC\\wincmd.ini";
// Each of these six sections gets one entry in both Histories and RedirectingAll, and Cleared
// requires all six to be gone.
const wchar_t* const kHistorySections[] = {L"SearchText", L"SearchName",      L"SearchIn",
                                           L"Selection",  L"RenameTemplates", L"Command line history"};

using Section = FakeIniFile::Section;

// Every history entry, the panels' userspec among other keys.
FakeIniFile Histories() {
  // The panels come first, so index 0 is the left panel and indices 2 and 3 are SearchText and
  // SearchName, which later tests overwrite by index.
  FakeIniFile file{{{L"left", {{L"userspec", L"*.txt"}, {L"path", L"C:\\"}}},
                    {L"right", {{L"userspec", L"*.doc"}, {L"path", L"D:\\"}}}}};
  for (const wchar_t* name : kHistorySections) file.sections.push_back({name, {{L"0", L"secret"}}});
  return file;
}

// A main file whose eight entries all live elsewhere.
FakeIniFile RedirectingAll(const std::wstring& target) {
  // The redirect value "1" resolves through AlternateUserIni, so here it leads to C:\TC\alt.ini.
  FakeIniFile file{{{L"Configuration", {{L"AlternateUserIni", L"alt.ini"}}},
                    {L"Left", {{L"RedirectSection", target}}},
                    {L"Right", {{L"RedirectSection", target}}}}};
  for (const wchar_t* name : kHistorySections) file.sections.push_back({name, {{L"RedirectSection", target}}});
  return file;
}

// Checks that every history section and both panels' userspec are gone, while the panels' other
// keys may remain.
bool Cleared(const FakeIniFile& file) {
  for (const wchar_t* name : kHistorySections) {
    if (file.HasSection(name)) return false;
  }
  return !file.HasEntry(L"left", L"userspec") && !file.HasEntry(L"right", L"userspec");
}

// Counts logged calls ending in " @" plus the path, skipping calls that start with update or
// flush.
size_t ChangesTo(const FakePlatform& platform, const std::wstring& path) {
  return std::count_if(platform.log.begin(), platform.log.end(), [&](const std::wstring& call) {
    return call.ends_with(L" @" + path) && !call.starts_with(L"update") && !call.starts_with(L"flush");
  });
}

// %COMMANDER_PATH% falls back to the D:\TC install folder when the environment does not set it.
FakePlatform Installed(FakeIniFile main) {
  FakePlatform platform;
  platform.values[L"IniFileName"] = {kIni};
  platform.values[L"InstallDir"] = {L"D:\\TC"};
  platform.files[kIni] = std::move(main);
  return platform;
}

struct TargetCase {
  const char* name;
  std::wstring redirect;
  std::wstring target;  // where the histories must go from
  // Empty by default, so only the cases that reference variables need to set them.
  std::map<std::wstring, std::wstring> environment = {};
};

// Makes gtest print a failing case by its name instead of dumping the struct.
void PrintTo(const TargetCase& test, std::ostream* out) { *out << test.name; }

const TargetCase kTargetCases[] = {
    {"RelativeToTheConfigFolder", L"hist.ini", L"C:\\TC\\hist.ini"},
    {"SubfolderOfTheConfigFolder", L"sub\\hist.ini", L"C:\\TC\\sub\\hist.ini"},
    {"Absolute", L"E:\\Shared\\hist.ini", L"E:\\Shared\\hist.ini"},
    {"OneMeansAlternateUserIni", L"1", L"C:\\TC\\alt.ini"},
    {"EnvironmentReference", L"%SHARE%\\hist.ini", L"F:\\Sync\\hist.ini", {{L"SHARE", L"F:\\Sync"}}},
    {"CommanderPathIsInstallDir", L"%COMMANDER_PATH%\\hist.ini", L"D:\\TC\\hist.ini"},
    {"CommanderPathFromTheEnvironment",
     L"%COMMANDER_PATH%\\hist.ini",
     L"G:\\TC\\hist.ini",
     {{L"COMMANDER_PATH", L"G:\\TC"}}},
};

class RedirectTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(RedirectTarget, IsClearedAndTheMainFileIsNotTouched) {
  const TargetCase& test = GetParam();
  FakePlatform platform = Installed(RedirectingAll(test.redirect));
  platform.environment = test.environment;
  platform.files[test.target] = Histories();

  EXPECT_EQ(historyscrub::Run(platform), 0);
  EXPECT_TRUE(Cleared(platform.files[test.target]));
  // The left panel keeps its path key after userspec is removed, so exactly one entry is left.
  EXPECT_EQ(platform.files[test.target].sections[0].entries.size(), 1u) << "the panel's other keys stay";
  EXPECT_EQ(ChangesTo(platform, kIni), 0u);
  // The main file keeps all its redirect sections, so its section count is the same as a freshly
  // built one.
  EXPECT_EQ(platform.files[kIni].sections.size(), RedirectingAll(test.redirect).sections.size());
  EXPECT_TRUE(platform.files[test.target].flushedToDisk);
  EXPECT_FALSE(platform.files[kIni].flushedToDisk) << "left as it was";
  // A successful run reports exactly one message, and it is informational.
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].kind, MessageKind::Information);
}

// Names each instance after its case, which works because the case names are plain identifiers.
INSTANTIATE_TEST_SUITE_P(Redirect, RedirectTarget, ::testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Redirect, ZeroOrEmptyMeansTheSectionIsHere) {
  FakeIniFile main = Histories();
  // A RedirectSection of "0" or empty means the section's entries live in the main file, so it is
  // cleared there like the rest.
  main.sections[2].entries.push_back({L"RedirectSection", L"0"});
  main.sections[3].entries.push_back({L"RedirectSection", L""});
  FakePlatform platform = Installed(main);
  EXPECT_EQ(historyscrub::Run(platform), 0);
  EXPECT_TRUE(Cleared(platform.files[kIni]));
}

TEST(Redirect, MissingTargetHasNothingToClear) {
  // No file exists at the resolved C:\TC\gone.ini.
  FakePlatform platform = Installed(RedirectingAll(L"gone.ini"));
  EXPECT_EQ(historyscrub::Run(platform), 0);
  EXPECT_EQ(ChangesTo(platform, kIni), 0u);
  EXPECT_EQ(platform.files.count(L"C:\\TC\\gone.ini"), 0u) << "a missing target must not be created";
  EXPECT_EQ(platform.messages.size(), 1u);
}

TEST(Redirect, SomeSectionsHereSomeInDifferentFiles) {
  FakeIniFile main = Histories();
  // SearchText goes to a.ini, while SearchName follows "1" to AlternateUserIni, which resolves to
  // D:\TC\b.ini because the environment sets no COMMANDER_PATH.
  main.sections[2] = {L"SearchText", {{L"RedirectSection", L"a.ini"}}};
  main.sections[3] = {L"SearchName", {{L"RedirectSection", L"1"}}};
  main.sections.push_back({L"Configuration", {{L"AlternateUserIni", L"%COMMANDER_PATH%\\b.ini"}}});
  FakePlatform platform = Installed(main);
  platform.files[L"C:\\TC\\a.ini"] = Histories();
  platform.files[L"D:\\TC\\b.ini"] = Histories();

  EXPECT_EQ(historyscrub::Run(platform), 0);
  const FakeIniFile& here = platform.files[kIni];
  EXPECT_TRUE(here.HasEntry(L"SearchText", L"RedirectSection"));
  EXPECT_TRUE(here.HasEntry(L"SearchName", L"RedirectSection"));
  EXPECT_FALSE(here.HasSection(L"SearchIn"));
  EXPECT_FALSE(here.HasEntry(L"left", L"userspec"));
  EXPECT_FALSE(platform.files[L"C:\\TC\\a.ini"].HasSection(L"SearchText"));
  // a.ini is the target only for SearchText, so its other sections are left alone.
  EXPECT_TRUE(platform.files[L"C:\\TC\\a.ini"].HasSection(L"SearchName")) << "only its own section goes there";
  EXPECT_FALSE(platform.files[L"D:\\TC\\b.ini"].HasSection(L"SearchName"));
  EXPECT_TRUE(platform.files[L"D:\\TC\\b.ini"].HasSection(L"SearchText"));
}

TEST(Redirect, TheTargetsOwnRedirectIsNotFollowed) {
  // Builds a chain from the main file to a.ini to b.ini; only the first step is followed, so b.ini
  // keeps its histories and gets no changing calls.
  FakePlatform platform = Installed(RedirectingAll(L"a.ini"));
  platform.files[L"C:\\TC\\a.ini"] = RedirectingAll(L"b.ini");
  platform.files[L"C:\\TC\\b.ini"] = Histories();
  EXPECT_EQ(historyscrub::Run(platform), 0);
  EXPECT_FALSE(Cleared(platform.files[L"C:\\TC\\b.ini"]));
  EXPECT_EQ(ChangesTo(platform, L"C:\\TC\\b.ini"), 0u);
}

TEST(Redirect, ARefusedTargetNamesThatFile) {
  FakePlatform platform = Installed(RedirectingAll(L"hist.ini"));
  platform.files[L"C:\\TC\\hist.ini"] = Histories();
  // Refusing writes on the target, while the main file stays writable, means the reported failure
  // has to name hist.ini.
  platform.files[L"C:\\TC\\hist.ini"].refuseWrites = true;
  ExpectUnableToWrite(platform, L"C:\\TC\\hist.ini");
}

}  // namespace
}  // namespace historyscrub::testing
