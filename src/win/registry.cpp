#include "win/registry.h"

#include "core/errors.h"

namespace historyscrub {
namespace {

// A leading backslash means "from the root", which is where every key is opened anyway.
std::wstring RelativeToRoot(std::wstring_view key) {
  if (!key.empty() && key.front() == L'\\') key.remove_prefix(1);
  return std::wstring(key);
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

unique_hkey Win32Registry::Open(std::wstring_view key, REGSAM access) const {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root_, RelativeToRoot(key).c_str(), 0, access, &opened) != ERROR_SUCCESS) return {};
  return unique_hkey(opened);
}

bool Win32Registry::KeyExists(std::wstring_view key) {
  return static_cast<bool>(Open(key, READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS));
}

bool Win32Registry::OpenKeyReadOnly(std::wstring_view key) {
  current_ = Open(key, KEY_READ);
  return static_cast<bool>(current_);
}

bool Win32Registry::ValueExists(std::wstring_view name) {
  const std::wstring value(name);
  return current_ &&
         RegQueryValueExW(current_.get(), value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::wstring Win32Registry::ReadString(std::wstring_view name) {
  const std::wstring value(name);
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (!current_ || RegQueryValueExW(current_.get(), value.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return {};
  }
  std::wstring text;
  LSTATUS status;
  do {  // the value may grow between the size query and the read
    // One character more than the data: it may be stored without its NUL, or end in an odd byte.
    text.assign(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status =
        RegQueryValueExW(current_.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  } while (status == ERROR_MORE_DATA);
  if (status != ERROR_SUCCESS) Raise<ERegistryException>(L"Failed to get data for '" + value + L"'");
  if (size == 0) return {};
  if (!IsStringType(type)) Raise<ERegistryException>(L"Invalid data type for '" + value + L"'");
  text.resize(size / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

}  // namespace historyscrub
