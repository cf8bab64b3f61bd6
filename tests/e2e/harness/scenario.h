#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness/fixtures.h"
#include "harness/scrub_run.h"

namespace e2e {

inline const wchar_t kNotInstalled[] = L"Total Commander не установлен!";
inline const wchar_t kNotFound[] = L"Wincmd.ini не найден!";
inline const wchar_t kCleared[] = L"Wincmd.ini очищен";

// A history that the run must remove, and one that it must leave.
inline const char kHistory[] = "[SearchText]\r\n0=secret\r\n";
// All eight entries among settings that must stay.
inline const char kAllHistories[] =
    "[left]\r\nuserspec=*.txt\r\npath=C:\\\r\n[right]\r\npath=D:\\\r\nuserspec=*.doc\r\n"
    "[SearchText]\r\n0=secret\r\n[SearchName]\r\n0=secret\r\n[SearchIn]\r\n0=secret\r\n"
    "[Selection]\r\n0=secret\r\n[RenameTemplates]\r\n0=secret\r\n[Command line history]\r\n0=secret\r\n"
    "[Colors]\r\nBackColor=-1\r\n";
inline const char kKept[] = "[Colors]\r\nBackColor=255\r\n";

// One test's own registry key and folder.
class Scenario : public testing::Test {
 protected:
  Scenario();

  FileManagerRegistry registry;
  TempDir dir;

  // Creates the file (and its folders) below the test's folder, returns its full path.
  std::wstring Place(const std::wstring& relative, const std::string& bytes);
  std::string Read(const std::wstring& relative) const { return ReadBytes(dir / relative); }
};

// The run ended with exactly one message box of this kind and text, and this exit code.
void ExpectOneMessage(const RunResult& result, const std::wstring& title, const std::wstring& text, DWORD exitCode);
void ExpectCleared(const RunResult& result);
// The run ended in the top-level error box for an error of this class and message.
void ExpectApplicationError(const RunResult& result, const std::wstring& className, const std::wstring& message);

// Text as bytes in a code page, and back; Narrow and Widen are the UTF-8 forms.
std::string Encode(UINT codePage, const std::wstring& text);
std::wstring Decode(UINT codePage, const std::string& bytes);
std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& utf8);
// Wine shows the machine's root as drive Z:.
std::wstring ToWindowsPath(const char* unixPath);

}  // namespace e2e
