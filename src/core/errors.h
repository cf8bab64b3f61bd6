#pragma once

#include <string>

namespace historyscrub {

// An error the platform raises. The top-level handler shows its class, the code address it was raised
// from and its message, so each carries all three.
class PlatformError {
 public:
  PlatformError(const wchar_t* className, std::wstring message, const void* address)
      : className_(className), message_(std::move(message)), address_(address) {}
  virtual ~PlatformError() = default;

  const wchar_t* ClassName() const { return className_; }
  const std::wstring& Message() const { return message_; }
  const void* Address() const { return address_; }

 private:
  const wchar_t* className_;
  std::wstring message_;
  const void* address_;
};

class ERegistryException : public PlatformError {
 public:
  ERegistryException(std::wstring message, const void* address)
      : PlatformError(L"ERegistryException", std::move(message), address) {}
};

class EIniFileException : public PlatformError {
 public:
  EIniFileException(std::wstring message, const void* address)
      : PlatformError(L"EIniFileException", std::move(message), address) {}
};

// Throws E stamped with the address of the call to Raise, which is where the error was raised.
template <class E>
[[noreturn]] __attribute__((noinline)) void Raise(std::wstring message) {
  throw E(std::move(message), __builtin_return_address(0));
}

}  // namespace historyscrub
