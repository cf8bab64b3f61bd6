// The floor for a file of a given size: read it whole, write it whole. Usage: copy_file.exe <from> <to>
#include <windows.h>

#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const HANDLE from = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (from == INVALID_HANDLE_VALUE) return 1;
  std::vector<char> bytes(GetFileSize(from, nullptr));
  DWORD done = 0;
  ReadFile(from, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(from);
  const HANDLE to = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (to == INVALID_HANDLE_VALUE) return 1;
  WriteFile(to, bytes.data(), done, &done, nullptr);
  CloseHandle(to);
  return 0;
}
