// The commands the users' guide shows, taken from it as they stand and run through Wine's cmd.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness/ini_view.h"
#include "harness/scenario.h"

namespace e2e {
namespace {

// The guide's example that holds `marker`: the run of lines indented by four spaces around it, unindented.
std::vector<std::wstring> GuideExample(const std::wstring& marker) {
  std::ifstream file(HISTORYSCRUB_SOURCE "/docs/guide.ru.txt", std::ios::binary);
  std::vector<std::wstring> example;
  bool found = false;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("    ")) {
      example.push_back(Widen(line.substr(4)));
      found = found || example.back().find(marker) != std::wstring::npos;
    } else if (found) {
      break;
    } else {
      example.clear();
    }
  }
  return found ? example : std::vector<std::wstring>{};
}

class Guide : public Scenario {
 protected:
  // Writes the lines as a batch file beside a copy of the program and runs it, its output to a file.
  RunResult RunBatch(const std::wstring& name, const std::vector<std::wstring>& lines) {
    EXPECT_TRUE(CopyFileW(ScrubExePath().c_str(), (dir / L"historyscrub.exe").c_str(), FALSE));
    std::wstring batch;
    for (const std::wstring& line : lines) batch += line + L"\r\n";
    Place(name, InConsoleCodePage(batch));
    RunOptions options;
    options.commandLine = L"cmd.exe /c " + name + L" >output.txt";
    options.currentDirectory = dir.Path();
    return RunScrub(options);
  }

  // cmd reads batch files and writes its output in the console's (OEM) code page.
  static std::string InConsoleCodePage(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_OEMCP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
  }

  // What the batch file printed, line by line, without the commands cmd echoes before it runs each.
  std::vector<std::string> Printed() const {
    std::vector<std::string> lines;
    std::istringstream output(Read(L"output.txt"));
    for (std::string line; std::getline(output, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty() && line.find('>') == std::string::npos) lines.push_back(line);
    }
    return lines;
  }
};

struct ExitCodeCase {
  const char* name;
  bool installed;
  const wchar_t* message;
  DWORD errorlevel;
};

void PrintTo(const ExitCodeCase& c, std::ostream* out) { *out << c.name; }

class GuideExitCodes : public Guide, public testing::WithParamInterface<ExitCodeCase> {};

TEST_P(GuideExitCodes, BatchExampleTellsWhetherTheHistoryWasCleared) {
  const std::vector<std::wstring> example = GuideExample(L"if errorlevel 1");
  ASSERT_FALSE(example.empty()) << "the guide has no exit-code example";
  const IniView before = ReadIni(Place(L"before.ini", kAllHistories));
  if (GetParam().installed) {
    registry.SetString(L"IniFileName", Place(L"wincmd.ini", kAllHistories));
  } else {
    FileManagerRegistry::RemoveKey();
  }
  const RunResult result = RunBatch(L"example.cmd", example);
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.dialogs.size(), 1u);
  EXPECT_EQ(Narrow(result.dialogs[0].text), Narrow(GetParam().message));
  EXPECT_EQ(result.exitCode, GetParam().errorlevel);
  if (GetParam().errorlevel == 0) {
    EXPECT_EQ(Printed(), std::vector<std::string>{});
    EXPECT_EQ(ReadIni(dir / L"wincmd.ini"), WithoutHistories(before));
  } else {
    EXPECT_EQ(Printed(), std::vector<std::string>{InConsoleCodePage(L"История не стёрта")});
  }
}

const ExitCodeCase kExitCodeCases[] = {{"Cleared", true, kCleared, 0}, {"NotInstalled", false, kNotInstalled, 1}};

INSTANTIATE_TEST_SUITE_P(Run, GuideExitCodes, testing::ValuesIn(kExitCodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file manager writes its lists back when it closes; the recipe cleans after that.
TEST_F(Guide, StartThenCleanRecipeClearsWhatTheFileManagerSavedOnExit) {
  std::vector<std::wstring> recipe = GuideExample(L"TOTALCMD.EXE");
  ASSERT_FALSE(recipe.empty()) << "the guide has no start-then-clean recipe";
  const std::wstring installed = L"C:\\totalcmd";
  for (std::wstring& line : recipe) {
    if (const size_t at = line.find(installed); at != std::wstring::npos)
      line.replace(at, installed.size(), dir.Path());
  }
  ASSERT_TRUE(CopyFileW(BesideTests(L"file_manager_standin.exe").c_str(), (dir / L"TOTALCMD.EXE").c_str(), FALSE));
  const std::wstring ini = Place(L"wincmd.ini", kKept);
  registry.SetString(L"IniFileName", ini);

  const RunResult result = RunBatch(L"tc-clean.cmd", recipe);
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.dialogs.size(), 2u) << "exit code " << result.exitCode;
  EXPECT_EQ(Narrow(result.dialogs[0].title), "Total Commander");
  EXPECT_EQ(Narrow(result.dialogs[1].text), Narrow(kCleared));
  EXPECT_EQ(result.exitCode, 0u);
  // Saved on exit, then cleaned: the settings it saved stay, the lists are gone.
  const IniView after = ReadIni(ini);
  EXPECT_NE(Read(L"wincmd.ini").find("SavedOnExit=1"), std::string::npos) << "the stand-in saved nothing";
  EXPECT_EQ(after, WithoutHistories(after)) << Describe(after);
}

}  // namespace
}  // namespace e2e
