#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs historyscrub.exe the way a user does and watches it from outside: every dialog it shows is read
// through the windowing API and answered like a person would, and the exit code is collected.
namespace e2e {

enum class Answer { Enter, Escape, Click };
enum class Icon { None, Error, Information, Other };

struct Dialog {
  std::wstring title;
  std::wstring text;
  Icon icon = Icon::None;
  std::vector<std::wstring> buttons;
  bool okIsDefault = false;
  bool centred = false;
  // The code range of historyscrub.exe in its process, to place an address the dialog names.
  ULONG_PTR moduleBase = 0;
  ULONG_PTR moduleSize = 0;
};

struct RunOptions {
  std::wstring program;  // empty: the historyscrub.exe beside the test program
  // Started instead of the program when set, such as a batch file through cmd.exe. The boxes it leads to
  // come from other processes then, so those of every process but the test's own are answered.
  std::wstring commandLine;
  Answer answer = Answer::Enter;
  std::wstring currentDirectory;  // empty: the test's own
  // Environment changes for the run: a value sets the variable, nullopt removes it.
  std::map<std::wstring, std::optional<std::wstring>> environment;
  // Called once the first dialog is up, before it is answered: to look at the files at that moment.
  std::function<void()> onFirstDialog;
};

struct RunResult {
  DWORD exitCode = 0;
  std::vector<Dialog> dialogs;
  bool timedOut = false;
};

// A program built beside the test program, such as historyscrub.exe.
std::wstring BesideTests(const std::wstring& name);
std::wstring ScrubExePath();
RunResult RunScrub(const RunOptions& options = {});

}  // namespace e2e
