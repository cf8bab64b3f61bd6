#include "win/inifile.h"

#include <windows.h>

#include <algorithm>

#include "core/errors.h"
#include "win/unique_handles.h"

namespace historyscrub {
namespace {

// No value can hold a line break, so this default never reads back from a present key.
const wchar_t kAbsent[] = L"\n";

// Calls read(buffer, size) with ever larger buffers until its answer fits. The profile interface cuts
// what does not fit and says so only by the length it returns: `cut` short of the buffer.
template <class Read>
std::wstring ReadGrowing(size_t initialSize, DWORD cut, Read read) {
  std::wstring text(initialSize, L'\0');
  for (;;) {
    const DWORD length = read(text.data(), static_cast<DWORD>(text.size()));
    if (length + cut < text.size()) return text.substr(0, length);
    text.resize(text.size() * 2);
  }
}

// Names each ended by a NUL; an empty name stays in its place.
std::vector<std::wstring> SplitAtNuls(std::wstring_view list) {
  std::vector<std::wstring> names;
  for (size_t at = 0; at < list.size();) {
    const size_t end = std::min(list.find(L'\0', at), list.size());
    names.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

}  // namespace

// The profile interface takes a path shorter than MAX_PATH; with a longer one it works on some other
// file, or none, and its answers say nothing about this one.
bool Win32IniFile::Addressable() const { return path_.size() < MAX_PATH; }

bool Win32IniFile::DeleteKey(std::wstring_view section, std::wstring_view key) {
  return Addressable() && WritePrivateProfileStringW(std::wstring(section).c_str(), std::wstring(key).c_str(), nullptr,
                                                     path_.c_str()) != FALSE;
}

void Win32IniFile::EraseSection(std::wstring_view section) {
  if (!Addressable() || !WritePrivateProfileStringW(std::wstring(section).c_str(), nullptr, nullptr, path_.c_str())) {
    Raise<EIniFileException>(L"Unable to write to " + path_);
  }
}

bool Win32IniFile::SectionExists(std::wstring_view section) {
  if (!Addressable()) return false;
  wchar_t firstEntry[4];
  return GetPrivateProfileSectionW(std::wstring(section).c_str(), firstEntry, 4, path_.c_str()) > 0;
}

bool Win32IniFile::ValueExists(std::wstring_view section, std::wstring_view key) {
  if (!Addressable()) return false;
  wchar_t start[4];
  GetPrivateProfileStringW(std::wstring(section).c_str(), std::wstring(key).c_str(), kAbsent, start, 4, path_.c_str());
  return std::wstring_view(start) != kAbsent;
}

std::wstring Win32IniFile::ReadString(std::wstring_view section, std::wstring_view key) {
  if (!Addressable()) return L"";
  const std::wstring sectionName(section), keyName(key);
  // A value that filled all of the buffer but its terminating NUL may have been cut short.
  return ReadGrowing(256, 1, [&](wchar_t* buffer, DWORD size) {
    return GetPrivateProfileStringW(sectionName.c_str(), keyName.c_str(), L"", buffer, size, path_.c_str());
  });
}

std::vector<std::wstring> Win32IniFile::ReadSections() {
  if (!Addressable()) return {};
  // A list that did not fit comes back two characters short of the buffer.
  return SplitAtNuls(ReadGrowing(4096, 2, [&](wchar_t* buffer, DWORD size) {
    return GetPrivateProfileSectionNamesW(buffer, size, path_.c_str());
  }));
}

void Win32IniFile::UpdateFile() { WritePrivateProfileStringW(nullptr, nullptr, nullptr, path_.c_str()); }

// The profile interface leaves what it wrote in the system's file cache. FlushFileBuffers is the Win32
// way to have that written to the disk at once, and it needs a handle opened for writing; sharing
// everything keeps it out of the way of any other program that has the file open.
void Win32IniFile::FlushToDisk() {
  const unique_hfile file(CreateFileW(path_.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || !FlushFileBuffers(file.get())) Raise<EIniFileException>(L"Unable to write to " + path_);
}

}  // namespace historyscrub
