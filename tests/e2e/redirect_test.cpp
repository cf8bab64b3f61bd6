// Sections kept in other files through RedirectSection, on real files.
#include <gtest/gtest.h>

#include "harness/ini_view.h"
#include "harness/scenario.h"

namespace e2e {
namespace {

std::string MainRedirectingAllTo(const std::string& target) {
  std::string file = "[Configuration]\r\nLang=RUS\r\n";
  for (const char* section : {"Left", "Right", "SearchText", "SearchName", "SearchIn", "Selection", "RenameTemplates",
                              "Command line history"}) {
    file += std::string("[") + section + "]\r\nRedirectSection=" + target + "\r\n";
  }
  return file;
}

class Redirect : public Scenario {
 protected:
  void UseMain(const std::string& bytes) { registry.SetString(L"IniFileName", Place(L"wincmd.ini", bytes)); }
};

TEST_F(Redirect, AllEightToOneRelativeTarget) {
  const std::string main = MainRedirectingAllTo("hist.ini");
  UseMain(main);
  const std::wstring target = Place(L"hist.ini", kAllHistories);
  const IniView before = ReadIni(target);

  ExpectCleared(RunScrub());
  EXPECT_EQ(Read(L"wincmd.ini"), main);
  EXPECT_EQ(ReadIni(target), WithoutHistories(before)) << Describe(ReadIni(target));
  EXPECT_EQ(Read(L"hist.ini").find("secret"), std::string::npos);
}

// The view less one section, or less the userspec key of a panel section.
IniView Without(IniView view, const std::wstring& gone) {
  for (auto section = view.begin(); section != view.end(); ++section) {
    if (_wcsicmp(section->name.c_str(), gone.c_str()) != 0) continue;
    if (gone == L"left" || gone == L"right") {
      std::erase_if(section->entries, [](const std::wstring& entry) { return entry.starts_with(L"userspec="); });
    } else {
      view.erase(section);
    }
    break;
  }
  return view;
}

TEST_F(Redirect, SomeHereSomeInOtherFilesFoundEveryWay) {
  registry.SetString(L"InstallDir", dir / L"FM");
  UseMain(
      "[Configuration]\r\nAlternateUserIni=alt\\b.ini\r\n"
      "[Left]\r\nRedirectSection=%HS_E2E_SYNC%\\c.ini\r\n"
      "[Right]\r\nRedirectSection=%COMMANDER_PATH%\\d.ini\r\n"
      "[SearchText]\r\nRedirectSection=a.ini\r\n"
      "[SearchName]\r\nRedirectSection=1\r\n"
      "[SearchIn]\r\nRedirectSection=0\r\n0=secret\r\n"
      "[Selection]\r\n0=secret\r\n");
  const std::pair<std::wstring, std::wstring> targets[] = {
      {L"a.ini", L"SearchText"}, {L"alt\\b.ini", L"SearchName"}, {L"sync\\c.ini", L"left"}, {L"FM\\d.ini", L"right"}};
  for (const auto& [file, section] : targets) Place(file, kAllHistories);
  const IniView histories = ReadIni(dir / L"a.ini");
  const IniView main = ReadIni(dir / L"wincmd.ini");

  RunOptions options;
  options.environment = {{L"HS_E2E_SYNC", dir / L"sync"}, {L"COMMANDER_PATH", std::nullopt}};
  ExpectCleared(RunScrub(options));

  EXPECT_EQ(ReadIni(dir / L"wincmd.ini"), Without(Without(main, L"SearchIn"), L"Selection"));
  for (const auto& [file, section] : targets) {
    EXPECT_EQ(ReadIni(dir / file), Without(histories, section)) << Narrow(file);
  }
}

TEST_F(Redirect, MissingTargetIsNotCreated) {
  const std::string main = MainRedirectingAllTo("gone.ini");
  UseMain(main);
  ExpectCleared(RunScrub());
  EXPECT_EQ(Read(L"wincmd.ini"), main);
  EXPECT_EQ(GetFileAttributesW((dir / L"gone.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Redirect, LockedTargetIsAnErrorNamingIt) {
  const std::string main = MainRedirectingAllTo("hist.ini");
  UseMain(main);
  const std::wstring target = Place(L"hist.ini", kAllHistories);
  RunResult result;
  {
    ExclusiveLock lock(target);
    result = RunScrub();
  }
  ExpectApplicationError(result, L"EIniFileException", L"Unable to write to " + target);
  EXPECT_EQ(Read(L"wincmd.ini"), main);
  EXPECT_EQ(Read(L"hist.ini"), kAllHistories);
}

}  // namespace
}  // namespace e2e
