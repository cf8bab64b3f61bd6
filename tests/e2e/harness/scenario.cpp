/*
 * Gives each test its own registry key and folder, named after the test, plus helpers to place
 * files, convert text between code pages and check a run's message boxes. Scenario's members are
 * built in declaration order, so the registry key is reset before the folder is made, and both are
 * removed when the test object is destroyed.
 */
#include "harness/scenario.h"

#include <cwchar>

namespace e2e {
namespace {

std::wstring TestName() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    // Parameterized names contain '/', which would make nested folders: "Prefix/Suite.Case/0"
    // becomes "Prefix_Suite.Case_0".
    if (c == '/') c = '_';
  }
  return std::wstring(name.begin(), name.end());
}

}  // namespace

Scenario::Scenario() : dir(TestName()) {}

std::wstring Scenario::Place(const std::wstring& relative, const std::string& bytes) {
  // Creates each parent folder in turn: a\b\c.ini makes a, then a\b. Failures are ignored because
  // a folder may already exist; WriteBytes then reports any real problem.
  for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1)) {
    CreateDirectoryW((dir / relative.substr(0, slash)).c_str(), nullptr);
  }
  WriteBytes(dir / relative, bytes);
  return dir / relative;
}

std::string Encode(UINT codePage, const std::wstring& text) {
  // The first call, with no buffer, gives the size and the second fills it; the length is passed
  // explicitly, so no NUL is added and empty text gives empty bytes.
  const int size =
      WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::wstring Decode(UINT codePage, const std::string& bytes) {
  const int size = MultiByteToWideChar(codePage, 0, bytes.c_str(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.c_str(), static_cast<int>(bytes.size()), text.data(), size);
  return text;
}

std::string Narrow(const std::wstring& text) { return Encode(CP_UTF8, text); }

std::wstring Widen(const std::string& utf8) { return Decode(CP_UTF8, utf8); }

std::wstring ToWindowsPath(const char* unixPath) {
  // /tmp/log becomes Z:\tmp\log.
  std::wstring path = L"Z:" + Widen(unixPath);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

void ExpectOneMessage(const RunResult& result, const std::wstring& title, const std::wstring& text, DWORD exitCode) {
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.dialogs.size(), 1u) << "exit code " << result.exitCode;
  // Compared as UTF-8 so that a failure prints the texts readably.
  EXPECT_EQ(Narrow(result.dialogs[0].title), Narrow(title));
  EXPECT_EQ(Narrow(result.dialogs[0].text), Narrow(text));
  EXPECT_EQ(result.exitCode, exitCode);
}

void ExpectCleared(const RunResult& result) { ExpectOneMessage(result, L"Information", kCleared, 0); }

void ExpectApplicationError(const RunResult& result, const std::wstring& className, const std::wstring& message) {
  ASSERT_FALSE(result.timedOut);
  ASSERT_EQ(result.dialogs.size(), 1u) << "exit code " << result.exitCode;
  const Dialog& box = result.dialogs[0];
  EXPECT_EQ(Narrow(box.title), "Application Error");
  EXPECT_EQ(box.icon, Icon::Error);
  EXPECT_EQ(result.exitCode, 1u);

  // "Exception <class> in module historyscrub.exe at <address>.\n<message>."
  const std::wstring head = L"Exception " + className + L" in module historyscrub.exe at ";
  ASSERT_EQ(Narrow(box.text.substr(0, head.size())), Narrow(head)) << Narrow(box.text);
  // The address runs up to the first ".\n" after the head; everything after that is the message,
  // which must end with a period.
  const size_t addressEnd = box.text.find(L".\n", head.size());
  ASSERT_NE(addressEnd, std::wstring::npos);
  const auto address = static_cast<ULONG_PTR>(
      std::wcstoull(box.text.substr(head.size(), addressEnd - head.size()).c_str(), nullptr, 16));
  // The address must lie in historyscrub.exe's image, which shows the exception was reported at
  // the program's own code.
  EXPECT_GE(address, box.moduleBase);
  EXPECT_LT(address, box.moduleBase + box.moduleSize) << "the address is not in historyscrub.exe";
  EXPECT_EQ(Narrow(box.text.substr(addressEnd + 2)), Narrow(message + L"."));
}

}  // namespace e2e
