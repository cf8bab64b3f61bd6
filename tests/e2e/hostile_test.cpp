// Input nobody should have written: each run must end in a clear outcome, never a crash, a hang or a
// changed file where no change is due.
#include <gtest/gtest.h>

#include <random>

#include "harness/ini_view.h"
#include "harness/scenario.h"

namespace e2e {
namespace {

enum class Outcome { Cleared, NotFound, InvalidType, UnableToWrite };

void ExpectOutcome(const RunResult& result, Outcome outcome, const std::wstring& detail = L"") {
  switch (outcome) {
    case Outcome::Cleared:
      return ExpectCleared(result);
    case Outcome::NotFound:
      return ExpectOneMessage(result, L"Error", kNotFound, 1);
    case Outcome::InvalidType:
      return ExpectApplicationError(result, L"ERegistryException", L"Invalid data type for 'IniFileName'");
    case Outcome::UnableToWrite:
      return ExpectApplicationError(result, L"EIniFileException", L"Unable to write to " + detail);
  }
}

struct RegistryCase {
  const char* name;
  DWORD type;
  std::wstring text;  // "{dir}" is the test's folder, which holds wincmd.ini with a history
  Outcome outcome;
};

void PrintTo(const RegistryCase& test, std::ostream* out) { *out << test.name; }

const std::wstring kLongFolder(200, L'd');

const RegistryCase kRegistryCases[] = {
    {"Dword", REG_DWORD, L"{dir}\\wincmd.ini", Outcome::InvalidType},
    {"Qword", REG_QWORD, L"{dir}\\wincmd.ini", Outcome::InvalidType},
    {"Binary", REG_BINARY, L"{dir}\\wincmd.ini", Outcome::InvalidType},
    {"MultiString", REG_MULTI_SZ, L"{dir}\\wincmd.ini", Outcome::InvalidType},
    {"None", REG_NONE, L"{dir}\\wincmd.ini", Outcome::InvalidType},
    {"OneMegabyteString", REG_SZ, std::wstring(1 << 20, L'x'), Outcome::NotFound},
    {"OnlySpaces", REG_SZ, L"    ", Outcome::NotFound},
    {"NulDevice", REG_SZ, L"NUL", Outcome::NotFound},
    {"ConsoleDevice", REG_SZ, L"CON", Outcome::NotFound},
    {"DeviceInAFolder", REG_SZ, L"{dir}\\NUL", Outcome::NotFound},
    {"UncToNowhere", REG_SZ, L"\\\\nowhere.invalid\\share\\wincmd.ini", Outcome::NotFound},
    {"LongPathToNothing", REG_SZ, L"{dir}\\" + kLongFolder + L"\\" + kLongFolder + L"\\wincmd.ini", Outcome::NotFound},
    {"PrefixedLongPathToNothing", REG_SZ, L"\\\\?\\{dir}\\" + kLongFolder + L"\\" + kLongFolder + L"\\wincmd.ini",
     Outcome::NotFound},
    {"PrefixedPath", REG_SZ, L"\\\\?\\{dir}\\wincmd.ini", Outcome::Cleared},
    {"Wildcard", REG_SZ, L"{dir}\\*.ini", Outcome::NotFound},
};

class HostileRegistry : public Scenario, public testing::WithParamInterface<RegistryCase> {};

TEST_P(HostileRegistry, EndsClearly) {
  const RegistryCase& test = GetParam();
  Place(L"wincmd.ini", kHistory);
  std::wstring text = test.text;
  for (size_t at; (at = text.find(L"{dir}")) != std::wstring::npos;) text.replace(at, 5, dir.Path());
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  registry.SetRaw(L"IniFileName", test.type, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t)));

  RunOptions options;
  options.currentDirectory = dir.Path();
  ExpectOutcome(RunScrub(options), test.outcome);
  EXPECT_EQ(Read(L"wincmd.ini") == kHistory, test.outcome != Outcome::Cleared);
}

INSTANTIATE_TEST_SUITE_P(Registry, HostileRegistry, testing::ValuesIn(kRegistryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The profile API takes paths shorter than MAX_PATH: for a longer one the run must say it cannot write,
// not report a file cleared that it never reached.
TEST_F(Scenario, LongPathToAnExistingFileIsReportedUnwritable) {
  std::wstring folder = L"\\\\?\\" + dir.Path();
  for (int i = 0; i < 2; ++i) {
    folder += L"\\" + kLongFolder;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  }
  const std::wstring file = folder + L"\\wincmd.ini";
  WriteBytes(file, kHistory);
  registry.SetString(L"IniFileName", file.substr(4));
  ExpectOutcome(RunScrub(), Outcome::UnableToWrite, file.substr(4));
  EXPECT_EQ(ReadBytes(file), kHistory);
  RemoveTree(L"\\\\?\\" + dir.Path() + L"\\" + kLongFolder);
}

// Where the platform lets a write through or not depends on it (as root, Wine writes read-only files):
// what must hold is that the run tells the truth about the file.
void ExpectTruthful(const RunResult& result, const std::string& now, const std::string& before) {
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.dialogs.size(), 1u) << "exit code " << result.exitCode;
  if (result.exitCode == 0) {
    ExpectCleared(result);
    EXPECT_EQ(now.find("secret"), std::string::npos) << "reported cleared, but the history is there";
  } else {
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(now, before) << "reported a failure, but the file changed";
  }
}

std::string Garbage(size_t size, bool withNul) {
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(random() % 256);
    if (!withNul && c == '\0') c = '\x01';
  }
  return bytes;
}

struct FileCase {
  const char* name;
  std::string bytes;
  Outcome outcome;
  bool unchanged;  // no history the platform can see: the file must stay byte for byte
};

void PrintTo(const FileCase& test, std::ostream* out) { *out << test.name; }

const FileCase kFileCases[] = {
    {"BinaryGarbage", Garbage(64 * 1024, true), Outcome::Cleared, true},
    {"EmptyFile", "", Outcome::Cleared, true},
    {"NulInsideALine", std::string("[Configuration]\r\nA=1\0B\r\n", 24) + kHistory, Outcome::Cleared, false},
    {"HeaderWithoutClosingBracket", "[Configuration\r\nA=1\r\n[SearchText\r\n0=secret\r\n", Outcome::Cleared, false},
    {"KeysWithoutEquals", "[Configuration]\r\njust text\r\n=\r\n[SearchText]\r\nsecret\r\n", Outcome::Cleared, false},
    {"OneMegabyteLine", "[Configuration]\r\nBig=" + std::string(1 << 20, 'v') + "\r\n" + kHistory, Outcome::Cleared,
     false},
    {"MixedLineEndings", "[Configuration]\nA=1\r\nB=2\r[SearchText]\n0=secret\r\n[left]\rpath=C:\\\nuserspec=*\r\n",
     Outcome::Cleared, false},
    {"Utf16BigEndian",
     std::string("\xFE\xFF\0[\0S\0e\0a\0r\0c\0h\0T\0e\0x\0t\0]\0\r\0\n\0"
                 "0\0=\0s\0e\0c\0r\0e\0t\0\r\0\n",
                 46),
     Outcome::Cleared, false},
    {"Utf8WithoutBom", "[Configuration]\r\nName=Привет, мир\r\n" + std::string(kHistory), Outcome::Cleared, false},
};

class HostileFile : public Scenario, public testing::WithParamInterface<FileCase> {};

TEST_P(HostileFile, EndsClearlyAndKeepsWhatItCanRead) {
  const FileCase& test = GetParam();
  const std::wstring path = Place(L"wincmd.ini", test.bytes);
  registry.SetString(L"IniFileName", path);
  const IniView before = ReadIni(path);

  ExpectOutcome(RunScrub(), test.outcome, path);
  if (test.unchanged) {
    EXPECT_EQ(Read(L"wincmd.ini"), test.bytes);
  }
  const IniView after = ReadIni(path);
  EXPECT_EQ(after, WithoutHistories(before)) << "before:\n" << Describe(before) << "after:\n" << Describe(after);
}

INSTANTIATE_TEST_SUITE_P(File, HostileFile, testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scenario, ReadOnlyFileIsEitherWrittenOrReportedUnwritable) {
  const std::wstring path = Place(L"wincmd.ini", kHistory);
  registry.SetString(L"IniFileName", path);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  const RunResult result = RunScrub();
  ExpectTruthful(result, Read(L"wincmd.ini"), kHistory);
  if (result.exitCode == 1) ExpectApplicationError(result, L"EIniFileException", L"Unable to write to " + path);
}

// wincmd.ini is a symbolic link to real/wincmd.ini, made on the host by CMake: Wine's own
// CreateSymbolicLinkW reports success and makes nothing. Clearing must go through the link to its target;
// a link replaced by a plain file would leave the target's history in place.
TEST_F(Scenario, SymbolicLinkIsEditedThroughToItsTarget) {
  const std::wstring folder = ToWindowsPath(HISTORYSCRUB_SYMLINK_DIR);
  WriteBytes(folder + L"\\real\\wincmd.ini", kAllHistories);
  registry.SetString(L"IniFileName", folder + L"\\wincmd.ini");
  ExpectCleared(RunScrub());
  const std::string target = ReadBytes(folder + L"\\real\\wincmd.ini");
  EXPECT_EQ(target.find("secret"), std::string::npos);
  EXPECT_NE(target.find("BackColor=-1"), std::string::npos);
}

// A run of historyscrub.exe on a second thread of ours, to overlap with one on the first. (A Win32 thread:
// the win32 thread model's C++ library has no std::thread.)
class RunInBackground {
 public:
  RunInBackground() : thread_(CreateThread(nullptr, 0, &Start, this, 0, nullptr)) {}
  RunResult Wait() {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    return result_;
  }

 private:
  static DWORD WINAPI Start(void* self) {
    static_cast<RunInBackground*>(self)->result_ = RunScrub();
    return 0;
  }

  RunResult result_;
  HANDLE thread_;
};

TEST_F(Scenario, TwoRunsAtOnceEndAsOneRun) {
  std::string file;
  for (int i = 0; file.size() < 200'000; ++i) file += "[Section" + std::to_string(i) + "]\r\nkey=value\r\n";
  file += kAllHistories;
  for (int round = 0; round < 3; ++round) {
    const std::wstring path = Place(L"wincmd.ini", file);
    registry.SetString(L"IniFileName", path);
    const IniView before = ReadIni(path);

    RunInBackground other;
    const RunResult first = RunScrub();
    const RunResult second = other.Wait();
    ExpectCleared(first);
    ExpectCleared(second);
    const IniView after = ReadIni(path);
    EXPECT_TRUE(after == WithoutHistories(before)) << "round " << round << "\n"
                                                   << Difference(after, WithoutHistories(before));
  }
}

}  // namespace
}  // namespace e2e
