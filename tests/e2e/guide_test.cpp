// The commands the users' guide shows, taken from it as they stand and run through Wine's cmd.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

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

std::wstring Lines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  return text;
}

class Guide : public Scenario {
 protected:
  // Writes the batch file beside a copy of the program and runs it, its output to a file.
  RunResult RunBatch(const std::wstring& name, const std::string& batch) {
    EXPECT_TRUE(CopyFileW(ScrubExePath().c_str(), (dir / L"historyscrub.exe").c_str(), FALSE));
    Place(name, batch);
    RunOptions options;
    options.commandLine = L"cmd.exe /c " + name + L" >output.txt";
    options.currentDirectory = dir.Path();
    return RunScrub(options);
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

// How Notepad saves a batch file: in the ANSI code page up to Windows 10 1809, as UTF-8 without a BOM since.
struct Saved {
  const char* name;
  UINT codePage;
};

struct ExitCodeCase {
  const char* name;
  bool installed;
  const wchar_t* message;
  DWORD errorlevel;
};

void PrintTo(const Saved& saved, std::ostream* out) { *out << saved.name; }
void PrintTo(const ExitCodeCase& run, std::ostream* out) { *out << run.name; }

const Saved kSavedAs[] = {{"Ansi1251", 1251}, {"Utf8", CP_UTF8}};
const ExitCodeCase kExitCodeCases[] = {{"Cleared", true, kCleared, 0}, {"NotInstalled", false, kNotInstalled, 1}};

class GuideExitCodes : public Guide, public testing::WithParamInterface<std::tuple<Saved, ExitCodeCase>> {};

// cmd reads a batch file's bytes in the console's code page, 866 on a Russian Windows, whatever the
// editor saved it in. Wine's cmd does not, so what a Russian console would read is worked out here.
constexpr UINT kRussianConsole = 866;

TEST_P(GuideExitCodes, BatchExampleTellsWhetherTheHistoryWasCleared) {
  const auto& [saved, run] = GetParam();
  const std::vector<std::wstring> example = GuideExample(L"if errorlevel 1");
  ASSERT_FALSE(example.empty()) << "the guide has no exit-code example";
  const std::wstring failed = L"if errorlevel 1 echo ";
  ASSERT_TRUE(example.back().starts_with(failed)) << Narrow(example.back());
  const std::wstring said = example.back().substr(failed.size());

  const std::string batch = Encode(saved.codePage, Lines(example));
  EXPECT_EQ(Narrow(Decode(kRussianConsole, batch)), Narrow(Lines(example)))
      << "a Russian console reads the saved example as something else";

  const IniView before = ReadIni(Place(L"before.ini", kAllHistories));
  if (run.installed) {
    registry.SetString(L"IniFileName", Place(L"wincmd.ini", kAllHistories));
  } else {
    FileManagerRegistry::RemoveKey();
  }
  const RunResult result = RunBatch(L"example.cmd", batch);
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.dialogs.size(), 1u);
  EXPECT_EQ(Narrow(result.dialogs[0].text), Narrow(run.message));
  EXPECT_EQ(result.exitCode, run.errorlevel);
  if (run.errorlevel == 0) {
    EXPECT_EQ(Printed(), std::vector<std::string>{});
    EXPECT_EQ(ReadIni(dir / L"wincmd.ini"), WithoutHistories(before));
  } else {
    EXPECT_EQ(Printed(), std::vector<std::string>{Narrow(said)});
  }
}

INSTANTIATE_TEST_SUITE_P(Run, GuideExitCodes,
                         testing::Combine(testing::ValuesIn(kSavedAs), testing::ValuesIn(kExitCodeCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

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

  const RunResult result = RunBatch(L"tc-clean.cmd", Encode(CP_ACP, Lines(recipe)));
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
