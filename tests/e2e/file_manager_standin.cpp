// TOTALCMD.EXE for the guide's tests: the file manager as the scripts around it see it. It stays open until
// its window is closed, then saves its history lists to the configuration file its registry entry names
// (IniFileName, a full path here), as the file manager saves its lists on exit.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  MessageBoxW(nullptr, L"The file manager is open", L"Total Commander", MB_OK);
  wchar_t ini[MAX_PATH] = L"";
  DWORD size = sizeof ini;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Ghisler\\Total Commander", L"IniFileName", RRF_RT_REG_SZ, nullptr,
                   ini, &size) != ERROR_SUCCESS) {
    return 2;
  }
  const wchar_t* const lists[] = {L"SearchText", L"SearchName",      L"SearchIn",
                                  L"Selection",  L"RenameTemplates", L"Command line history"};
  for (const wchar_t* list : lists) WritePrivateProfileStringW(list, L"0", L"saved on exit", ini);
  WritePrivateProfileStringW(L"left", L"userspec", L"*.saved", ini);
  WritePrivateProfileStringW(L"right", L"userspec", L"*.saved", ini);
  WritePrivateProfileStringW(L"Configuration", L"SavedOnExit", L"1", ini);
  return 0;
}
