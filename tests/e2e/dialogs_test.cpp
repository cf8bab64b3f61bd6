// What the user sees: each message box, and every way a person closes it.
#include <gtest/gtest.h>

#include "harness/relay_trace.h"
#include "harness/scenario.h"

namespace e2e {
namespace {

// Closing pairs a readable name with the way the harness closes a box; the name becomes each
// instantiated test's suffix.
struct Closing {
  const char* name;
  Answer answer;
};

const Closing kClosings[] = {{"Enter", Answer::Enter}, {"Escape", Answer::Escape}, {"Click", Answer::Click}};

// Lets GoogleTest print a Closing by its name rather than as raw bytes.
void PrintTo(const Closing& closing, std::ostream* out) { *out << closing.name; }

class MessageBoxes : public Scenario, public testing::WithParamInterface<Closing> {
 protected:
  // Passes the current parameter's answer to RunScrub, so each test body runs once for every entry
  // in kClosings.
  RunResult Run() {
    RunOptions options;
    options.answer = GetParam().answer;
    return RunScrub(options);
  }
};

// Each box in these cases has a single OK button that is the default and is centred; only the icon
// differs between errors and information.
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
  // A REG_BINARY value where a string is read makes the registry layer fail, and the failure must
  // end in the application-error box with one OK button.
  registry.SetRaw(L"IniFileName", REG_BINARY, {1, 2, 3, 4});
  const RunResult result = Run();
  ExpectApplicationError(result, L"ERegistryException", L"Invalid data type for 'IniFileName'");
  EXPECT_EQ(result.dialogs.at(0).buttons, std::vector<std::wstring>{L"OK"});
}

// The InitCommonControlsEx call made by Win32Platform's constructor must come before the first
// MessageBoxW, and each must appear exactly once.
TEST_F(RelayTrace, CommonControlsAreInitialisedBeforeTheFirstBox) {
  FileManagerRegistry::RemoveKey();
  ExpectOneMessage(RunTraced(), L"Error", kNotInstalled, 1);

  const std::vector<size_t> boxes = Lines({"Call user32.MessageBoxW("});
  ASSERT_EQ(boxes.size(), 1u) << "no box in the trace";
  const std::vector<size_t> inits = Lines({"Call comctl32.InitCommonControlsEx("});
  ASSERT_EQ(inits.size(), 1u) << "initialised once";
  // Lines answers positions in the trace, so comparing them compares the order of the calls.
  EXPECT_LT(inits[0], boxes[0]);
}

// Test names come out as ClosedBy/MessageBoxes.NotFoundIsAnError/Escape, one per closing.
INSTANTIATE_TEST_SUITE_P(ClosedBy, MessageBoxes, testing::ValuesIn(kClosings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
