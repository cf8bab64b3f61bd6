// What the user sees: each message box, and every way a person closes it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness/scenario.h"

namespace e2e {
namespace {

struct Closing {
  const char* name;
  Answer answer;
};

const Closing kClosings[] = {{"Enter", Answer::Enter}, {"Escape", Answer::Escape}, {"Click", Answer::Click}};

void PrintTo(const Closing& closing, std::ostream* out) { *out << closing.name; }

class MessageBoxes : public Scenario, public testing::WithParamInterface<Closing> {
 protected:
  RunResult Run() {
    RunOptions options;
    options.answer = GetParam().answer;
    return RunScrub(options);
  }
};

void ExpectStandardBox(const Dialog& box, Icon icon) {
  EXPECT_EQ(box.icon, icon);
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_TRUE(box.okIsDefault);
  EXPECT_TRUE(box.centred);
}

TEST_P(MessageBoxes, NotInstalledIsAnError) {
  FileManagerRegistry::RemoveKey();
  const RunResult result = Run();
  ExpectOneMessage(result, L"Error", kNotInstalled, 1);
  ExpectStandardBox(result.dialogs.at(0), Icon::Error);
}

TEST_P(MessageBoxes, NotFoundIsAnError) {
  registry.SetString(L"IniFileName", dir / L"missing.ini");
  const RunResult result = Run();
  ExpectOneMessage(result, L"Error", kNotFound, 1);
  ExpectStandardBox(result.dialogs.at(0), Icon::Error);
}

TEST_P(MessageBoxes, ClearedIsInformation) {
  registry.SetString(L"IniFileName", Place(L"wincmd.ini", kHistory));
  const RunResult result = Run();
  ExpectCleared(result);
  ExpectStandardBox(result.dialogs.at(0), Icon::Information);
}

TEST_P(MessageBoxes, ApplicationErrorEndsTheRun) {
  registry.SetRaw(L"IniFileName", REG_BINARY, {1, 2, 3, 4});
  const RunResult result = Run();
  ExpectApplicationError(result, L"ERegistryException", L"Invalid data type for 'IniFileName'");
  EXPECT_EQ(result.dialogs.at(0).buttons, std::vector<std::wstring>{L"OK"});
}

// Wine's relay trace of the calls historyscrub.exe makes: WINEDEBUG in the run's environment turns it on,
// a registry setting keeps it to calls from the program itself.
class RelayTrace : public Scenario {
 protected:
  RelayTrace() { RegSetKeyValueW(HKEY_CURRENT_USER, kDebugKey, L"RelayFromInclude", REG_SZ, kFrom, sizeof kFrom); }
  ~RelayTrace() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, kDebugKey, L"RelayFromInclude"); }

  static constexpr wchar_t kDebugKey[] = L"Software\\Wine\\Debug";
  static constexpr wchar_t kFrom[] = L"historyscrub.exe";
};

TEST_F(RelayTrace, CommonControlsAreInitialisedBeforeTheFirstBox) {
  // Wine writes the trace to the standard error the run inherits from this program, which CTest sends to
  // this file (see CMakeLists.txt).
  const char* log = std::getenv("HISTORYSCRUB_RELAY_LOG");
  ASSERT_NE(log, nullptr) << "run by CTest, which gives this case its standard error in a file";
  FileManagerRegistry::RemoveKey();
  RunOptions options;
  options.environment[L"WINEDEBUG"] = L"+relay";
  ExpectOneMessage(RunScrub(options), L"Error", kNotInstalled, 1);

  const std::string trace = ReadBytes(ToWindowsPath(log));
  const size_t box = trace.find("Call user32.MessageBoxW(");
  ASSERT_NE(box, std::string::npos) << "no box in the trace:\n" << trace;
  const size_t init = trace.find("Call comctl32.InitCommonControlsEx(");
  EXPECT_LT(init, box) << trace;
  EXPECT_EQ(trace.find("Call comctl32.InitCommonControlsEx(", init + 1), std::string::npos) << "initialised twice";
}

INSTANTIATE_TEST_SUITE_P(ClosedBy, MessageBoxes, testing::ValuesIn(kClosings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
