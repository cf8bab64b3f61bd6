// GoogleTest's own place for platform specifics, found ahead of its empty default (tests/e2e/CMakeLists.txt).
// The shipped build needs the win32 thread model, whose C++ library (GCC 12) has no std::mutex or
// std::condition_variable; GoogleTest builds its Notification from those, so here it is a Win32 event.
#pragma once

#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
 public:
  Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace testing::internal
