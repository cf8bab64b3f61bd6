// historyscrub_desktop_keeper.exe: holds Wine's desktop open for the whole test session. Wine closes the
// desktop a few seconds after the last program using it has ended, and opening it again costs each
// end-to-end case about 1.5 s. It waits, unseen, until the session's wineserver is stopped.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  Sleep(INFINITE);
  return 0;
}
