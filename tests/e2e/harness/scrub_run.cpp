/*
 * Starts the program as a separate process with a chosen environment and folder, then polls until
 * it exits. Each time a new visible dialog from the watched processes appears, it is read into a
 * Dialog and answered with a posted key or click. Reading takes the title, the first static text,
 * the buttons, the default button, the position, the process's module range and the icon. The icon
 * is found by comparing screen pixels with the standard icons drawn by this process. A run still
 * going after thirty seconds is killed and marked as timed out.
 */
#include "harness/scrub_run.h"

#include <psapi.h>

#include <stdexcept>

namespace e2e {
namespace {

constexpr DWORD kRunTimeoutMs = 30000;
constexpr DWORD kPollMs = 15;

std::wstring WindowText(HWND window) {
  // Room for the terminating NUL; the string is then trimmed to the count actually copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  // Names are cut at 63 characters, which is enough to compare against the dialog, Button and
  // Static classes.
  GetClassNameW(window, name, 64);
  return name;
}

// The environment block for CreateProcessW: ours, with the run's changes.
std::wstring EnvironmentBlock(const std::map<std::wstring, std::optional<std::wstring>>& changes) {
  std::map<std::wstring, std::wstring> variables;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
    const std::wstring line(entry);
    // Searching from index 1 keeps entries whose name starts with '=' intact instead of reading an
    // empty name.
    const size_t equals = line.find(L'=', 1);
    if (equals != std::wstring::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
  }
  FreeEnvironmentStringsW(strings);
  // Changes apply after the inherited values, so they always win; removing an absent name does
  // nothing.
  for (const auto& [name, value] : changes) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L'=' + value + L'\0';
  // Each entry ends in NUL, and one more NUL ends the block.
  return block + L'\0';
}

struct Windows {
  DWORD processId;  // 0: any process but this one
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
  auto* windows = reinterpret_cast<Windows*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // With processId 0, boxes from every other process count, for runs started through a command
  // line whose boxes come from child processes.
  const bool watched = windows->processId ? owner == windows->processId : owner != GetCurrentProcessId();
  // #32770 is the window class of standard dialogs, message boxes included.
  if (watched && IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    windows->found.push_back(window);
  }
  return TRUE;
}

HWND FindDialog(DWORD processId) {
  Windows windows{processId, {}};
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&windows));
  // EnumWindows goes from top to bottom of the z-order, so the first match is the topmost such
  // dialog.
  return windows.found.empty() ? nullptr : windows.found.front();
}

// A control's pixels as 32-bit BGRX, from the screen or from a drawing.
using Pixels = std::vector<DWORD>;

Pixels Capture(HDC source, int left, int top, int width, int height) {
  const HDC memory = CreateCompatibleDC(source);
  BITMAPINFO format{};
  // A negative height makes a top-down bitmap, so pixel i is at row i / width, column i % width,
  // in screen order.
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
  // Finishes pending drawing so the bits are complete before they are copied out.
  GdiFlush();
  Pixels pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + width * height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return pixels;
}

Pixels Render(HICON icon, int width, int height, COLORREF background) {
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  const HBRUSH brush = CreateSolidBrush(background);
  const RECT all{0, 0, width, height};
  FillRect(memory, &all, brush);
  DrawIconEx(memory, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
  Pixels pixels = Capture(memory, 0, 0, width, height);
  DeleteObject(brush);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Whether the control shows this standard icon: every pixel the icon paints (the same on black and on
// white) must be on screen as drawn.
bool Shows(const Pixels& shown, int width, int height, LPCWSTR standardIcon) {
  const HICON icon = LoadIconW(nullptr, standardIcon);
  const Pixels onBlack = Render(icon, width, height, RGB(0, 0, 0));
  const Pixels onWhite = Render(icon, width, height, RGB(255, 255, 255));
  size_t painted = 0, matching = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    // A pixel that differs between the two backgrounds is transparent or blended, so it says
    // nothing about the icon and is skipped.
    if ((onBlack[i] & 0xFFFFFF) != (onWhite[i] & 0xFFFFFF)) continue;
    ++painted;
    matching += (onBlack[i] & 0xFFFFFF) == (shown[i] & 0xFFFFFF);
  }
  // painted > 0 stops an icon that draws nothing from matching any screen.
  return painted > 0 && matching == painted;
}

Icon IconOf(HWND control) {
  // Read from the screen: another process's window cannot be read through its own DC. A box that is up
  // may not have painted its icon yet (the 32-bit build runs emulated here), so it is read until it
  // shows a standard icon, for a second at most.
  RECT area{};
  GetWindowRect(control, &area);
  const int width = area.right - area.left, height = area.bottom - area.top;
  // Up to 20 tries 50 ms apart, about a second; the Sleep sits in the increment, so it runs only
  // after a try that found neither icon.
  for (int attempt = 0; attempt < 20; ++attempt, Sleep(50)) {
    const HDC screen = GetDC(nullptr);
    const Pixels shown = Capture(screen, area.left, area.top, width, height);
    ReleaseDC(nullptr, screen);
    // Error is tried before information, so a control matching both counts as an error.
    if (Shows(shown, width, height, IDI_ERROR)) return Icon::Error;
    if (Shows(shown, width, height, IDI_INFORMATION)) return Icon::Information;
  }
  return Icon::Other;
}

bool IsCentredOnScreen(HWND window) {
  RECT box{};
  GetWindowRect(window, &box);
  MONITORINFO monitor{sizeof monitor, {}, {}, 0};
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  // Compares doubled centres to avoid rounding each half: a box at 100..300 in an area at 0..400
  // gives |400 - 400| / 2 = 0, within the 2-pixel tolerance.
  const auto off = [](LONG a0, LONG a1, LONG b0, LONG b1) { return std::abs((a0 + a1) - (b0 + b1)) / 2; };
  return off(box.left, box.right, area.left, area.right) <= 2 && off(box.top, box.bottom, area.top, area.bottom) <= 2;
}

void FindModule(HANDLE process, Dialog& dialog) {
  HMODULE module = nullptr;
  DWORD needed = 0;
  MODULEINFO info{};
  // Room for one module is enough, since the first one listed is the process's executable; if
  // either call fails, the range stays 0..0 and no address falls in it.
  if (EnumProcessModules(process, &module, sizeof module, &needed) &&
      GetModuleInformation(process, module, &info, sizeof info)) {
    dialog.moduleBase = reinterpret_cast<ULONG_PTR>(info.lpBaseOfDll);
    dialog.moduleSize = info.SizeOfImage;
  }
}

Dialog Read(HWND window, HANDLE process) {
  Dialog dialog;
  dialog.title = WindowText(window);
  const LRESULT defId = SendMessageW(window, DM_GETDEFID, 0, 0);
  // DM_GETDEFID puts DC_HASDEFID in the high word when there is a default button, and that
  // button's id in the low word.
  dialog.okIsDefault = HIWORD(defId) == DC_HASDEFID && LOWORD(defId) == IDOK;
  dialog.centred = IsCentredOnScreen(window);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring className = ClassOf(child);
    if (className == L"Button") {
      dialog.buttons.push_back(WindowText(child));
    } else if (className == L"Static") {
      // Statics with the icon style give the icon; of the other statics, only the first visible
      // one in child order becomes the text.
      if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        dialog.icon = IconOf(child);
      else if (dialog.text.empty())
        dialog.text = WindowText(child);
    }
  }
  FindModule(process, dialog);
  return dialog;
}

void Respond(HWND window, Answer answer) {
  switch (answer) {
    case Answer::Enter:
    case Answer::Escape: {
      // Keys reach the control that has the focus, and the box's own loop turns them into its commands.
      GUITHREADINFO input{sizeof input, 0, {}, {}, {}, {}, {}, {}, {}};
      GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &input);
      const HWND target = input.hwndFocus ? input.hwndFocus : window;
      const WPARAM key = answer == Answer::Enter ? VK_RETURN : VK_ESCAPE;
      // The lParam gives a repeat count of 1; for key-up it also sets the previous-state and
      // transition bits, as a real release does.
      PostMessageW(target, WM_KEYDOWN, key, 1);
      PostMessageW(target, WM_KEYUP, key, 0xC0000001);
      break;
    }
    case Answer::Click:
      PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
      break;
  }
}

}  // namespace

std::wstring BesideTests(const std::wstring& name) {
  wchar_t self[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  // Keeps everything up to and including the last backslash, so the name lands in the test
  // program's own folder.
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

std::wstring ScrubExePath() { return BesideTests(L"historyscrub.exe"); }

RunResult RunScrub(const RunOptions& options) {
  const bool direct = options.commandLine.empty();
  std::wstring exe = options.program.empty() ? ScrubExePath() : options.program;
  // The program path is quoted so that spaces in it do not split the command line; a custom
  // command line is passed as given.
  std::wstring commandLine = direct ? L"\"" + exe + L"\"" : options.commandLine;
  std::wstring environment = EnvironmentBlock(options.environment);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CREATE_UNICODE_ENVIRONMENT is needed because the block holds wide characters.
  if (!CreateProcessW(direct ? exe.c_str() : nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, environment.data(),
                      options.currentDirectory.empty() ? nullptr : options.currentDirectory.c_str(), &startup,
                      &process)) {
    throw std::runtime_error(direct ? "cannot start historyscrub.exe" : "cannot start the command line");
  }
  // Only the process handle is kept, for waiting and for the exit code.
  CloseHandle(process.hThread);

  RunResult result;
  HWND answered = nullptr;
  const ULONGLONG deadline = GetTickCount64() + kRunTimeoutMs;
  // Each wait doubles as the 15 ms poll interval, and the loop ends as soon as the process exits.
  while (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_TIMEOUT) {
    if (GetTickCount64() > deadline) {
      result.timedOut = true;
      // Exit code 99 marks a killed run; waiting afterwards ensures that the exit code read below
      // is the final one.
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
    const HWND dialog = FindDialog(direct ? process.dwProcessId : 0);
    // A box that was answered stays listed until it closes, so it is skipped instead of being read
    // and answered twice; only the last answered box is remembered.
    if (!dialog || dialog == answered) continue;
    Sleep(50);  // let the box finish laying itself out before it is read
    result.dialogs.push_back(Read(dialog, process.hProcess));
    // The hook runs once, after the first box is read and before it is answered, while the program
    // is still waiting on it.
    if (result.dialogs.size() == 1 && options.onFirstDialog) options.onFirstDialog();
    Respond(dialog, options.answer);
    answered = dialog;
  }
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace e2e
