/*
 * Builds the report of an unhandled platform error from its class, the module holding its raise
 * address, that address in hexadecimal, and its message.
 */
#include "win/application_error.h"

#include <windows.h>

#include <cstdint>

namespace historyscrub {
namespace {

std::wstring ModuleNameAt(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module)) {
    return L"";
  }
  wchar_t path[MAX_PATH] = L"";
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  const std::wstring_view full(path, length);
  // Keeps the file name only; without a separator, npos plus one is zero and the whole path stays.
  return std::wstring(full.substr(full.find_last_of(L"\\/") + 1));
}

std::wstring Hex(const void* address) {
  auto value = reinterpret_cast<std::uintptr_t>(address);
  // Two digits per byte, zero-padded, filled from the right four bits at a time.
  std::wstring digits(2 * sizeof value, L'0');
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, value >>= 4) {
    *digit = L"0123456789ABCDEF"[value & 0xF];
  }
  return digits;
}

}  // namespace

std::wstring ApplicationErrorText(const PlatformError& error) {
  const std::wstring& message = error.Message();
  // A period is added only when the message lacks one.
  return L"Exception " + std::wstring(error.ClassName()) + L" in module " + ModuleNameAt(error.Address()) + L" at " +
         Hex(error.Address()) + L".\n" + message + (message.ends_with(L'.') ? L"" : L".");
}

}  // namespace historyscrub
