/*
 * Reads a configuration file through the platform's profile API into an ordered list of sections
 * and their entries, and compares such views. ReadIni asks for the section names, then for each
 * section's entries, both through ReadList, which grows its buffer until the answer fits.
 * WithoutHistories drops the history sections and the panels' userspec entries, giving the view a
 * scrubbed file should match. Difference and Describe turn a mismatch into text for a failure
 * message.
 */
#include "harness/ini_view.h"

#include <windows.h>

#include <algorithm>

#include "harness/scenario.h"

namespace e2e {
namespace {

// A double-NUL-terminated list, as the profile API returns sections and their entries.
template <class Read>
std::vector<std::wstring> ReadList(Read read) {
  std::wstring buffer(4096, L'\0');
  for (;;) {
    const DWORD length = read(buffer.data(), static_cast<DWORD>(buffer.size()));
    // When the list is cut short, the API returns the buffer size minus two. With 4096 characters,
    // a cut answer returns 4094, fails this test, and the buffer grows to 16384 for another try.
    if (length + 2 < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.assign(buffer.size() * 4, L'\0');
  }
  std::vector<std::wstring> items;
  // Splits at each NUL into one item per name or entry; an empty answer leaves the buffer empty
  // and gives no items.
  for (size_t at = 0; at < buffer.size();) {
    const size_t end = buffer.find(L'\0', at);
    items.push_back(buffer.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    if (end == std::wstring::npos) break;
    at = end + 1;
  }
  return items;
}

bool IsNamed(const std::wstring& name, std::initializer_list<const wchar_t*> names) {
  // Case-insensitive, as the profile API matches section and key names.
  return std::any_of(names.begin(), names.end(), [&](const wchar_t* n) { return _wcsicmp(name.c_str(), n) == 0; });
}

}  // namespace

IniView ReadIni(const std::wstring& path) {
  IniView view;
  for (const std::wstring& name : ReadList(
           [&](wchar_t*buffer, DWORD size) { return GetPrivateProfileSectionNamesW(buffer, size, path.c_str()); })) {
    view.push_back({name, ReadList([&](wchar_t* buffer, DWORD size) {
                      return GetPrivateProfileSectionW(name.c_str(), buffer, size, path.c_str());
                    })});
  }
  return view;
}

IniView WithoutHistories(const IniView& view) {
  IniView kept;
  for (const IniSection& section : view) {
    if (IsNamed(section.name, {L"SearchText", L"SearchName", L"SearchIn", L"Selection", L"RenameTemplates",
                               L"Command line history"})) {
      continue;
    }
    IniSection copy = section;
    if (IsNamed(section.name, {L"left", L"right"})) {
      std::erase_if(copy.entries, [](const std::wstring& entry) {
        // Only the key before '=' is compared; an entry with no '=' is compared whole.
        return IsNamed(entry.substr(0, entry.find(L'=')), {L"userspec"});
      });
    }
    kept.push_back(copy);
  }
  return kept;
}

std::string Difference(const IniView& actual, const IniView& expected) {
  const auto missingFrom = [](const IniView& view, const IniView& other) {
    IniView missing;
    for (const IniSection& section : view) {
      // Sections are compared whole, by name and by entries in order, so a section whose entries
      // differ appears in both lists, once under each heading.
      if (std::find(other.begin(), other.end(), section) == other.end()) missing.push_back(section);
    }
    return Describe(missing);
  };
  return "only in the file:\n" + missingFrom(actual, expected) + "missing from the file:\n" +
         missingFrom(expected, actual);
}

void PrintTo(const IniSection& section, std::ostream* out) { *out << Describe({section}); }

std::string Describe(const IniView& view) {
  std::wstring text;
  for (const IniSection& section : view) {
    text += L"[" + section.name + L"]\n";
    for (const std::wstring& entry : section.entries) text += L"  " + entry + L"\n";
  }
  return Narrow(text);
}

}  // namespace e2e
