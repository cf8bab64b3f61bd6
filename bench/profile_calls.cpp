// The platform's own cost of a run: the profile calls historyscrub makes on a file whose histories are
// all in place, in the same order, then the flush of the file to the disk, and nothing else. Built with
// WHOLE_RUN, it also initialises the common controls and opens the registry key first and shows the
// message box last: every call a run makes, one after another.
// Usage: profile_calls.exe <file>
#include <windows.h>
#ifdef WHOLE_RUN
#include <commctrl.h>
#endif

#include <initializer_list>
#include <string>

namespace {

const wchar_t* file;

void Read(const wchar_t* section, const wchar_t* key) {
  wchar_t value[256];
  GetPrivateProfileStringW(section, key, L"\n", value, 256, file);
}

void ReadSectionNames() {
  std::wstring names(4096, L'\0');
  while (GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), file) + 2 >= names.size()) {
    names.resize(names.size() * 2);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  file = argv[1];
#ifdef WHOLE_RUN
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ghisler\\Total Commander", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
  }
#endif
  const auto panels = {L"right", L"left"};
  const auto sections = {L"SearchText", L"SearchName",      L"SearchIn",
                         L"Selection",  L"RenameTemplates", L"Command line history"};
  for (const wchar_t* panel : panels) Read(panel, L"RedirectSection");
  for (const wchar_t* section : sections) Read(section, L"RedirectSection");
  Read(L"right", L"userspec");  // the file holds a history: it is one the run changes
  for (const wchar_t* panel : panels) WritePrivateProfileStringW(panel, L"userspec", nullptr, file);
  for (const wchar_t* section : sections) WritePrivateProfileStringW(section, nullptr, nullptr, file);
  for (const wchar_t* panel : panels) Read(panel, L"userspec");
  ReadSectionNames();
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  const HANDLE written = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  FlushFileBuffers(written);
  CloseHandle(written);
#ifdef WHOLE_RUN
  MessageBoxW(nullptr, L"Wincmd.ini очищен", L"Information", MB_OK | MB_ICONINFORMATION);
#endif
  return 0;
}
