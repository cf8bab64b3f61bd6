// What no run of historyscrub can avoid: open the file manager's registry key and show one message box.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ghisler\\Total Commander", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
  }
  MessageBoxW(nullptr, L"Wincmd.ini очищен", L"Information", MB_OK | MB_ICONINFORMATION);
  return 0;
}
