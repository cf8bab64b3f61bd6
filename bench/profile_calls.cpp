// The platform's own cost of a run: the profile calls historyscrub makes on a file whose histories are
// all in place, in the same order, and nothing else. Usage: profile_calls.exe <file>
#include <windows.h>

#include <initializer_list>

namespace {

const wchar_t* file;

void Read(const wchar_t* section, const wchar_t* key) {
  wchar_t value[256];
  GetPrivateProfileStringW(section, key, L"\n", value, 256, file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  file = argv[1];
  for (const wchar_t* panel : {L"right", L"left"}) {
    Read(panel, L"RedirectSection");
    WritePrivateProfileStringW(panel, L"userspec", nullptr, file);
    Read(panel, L"userspec");
  }
  for (const wchar_t* section :
       {L"SearchText", L"SearchName", L"SearchIn", L"Selection", L"RenameTemplates", L"Command line history"}) {
    Read(section, L"RedirectSection");
    WritePrivateProfileStringW(section, nullptr, nullptr, file);
    wchar_t entries[4];
    GetPrivateProfileSectionW(section, entries, 4, file);
  }
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return 0;
}
