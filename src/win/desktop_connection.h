#pragma once

#include <windows.h>

#include "win/unique_handles.h"

namespace historyscrub {

// Loading USER32 and connecting to the desktop costs a process about as much as editing a typical
// configuration file (some 50 ms under Wine), and only the message box at the end of a run needs it. So
// USER32 is delay-loaded (see src/win/CMakeLists.txt) and a second thread connects while the file is edited.
class DesktopConnection {
 public:
  DesktopConnection() : thread_(CreateThread(nullptr, 0, &Connect, nullptr, 0, nullptr)) {}
  ~DesktopConnection() { Wait(); }

  // Returns once connected. Had the thread not started, the message box connects by itself.
  void Wait() {
    if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
  }

 private:
  static DWORD WINAPI Connect(void*) {
    GetDesktopWindow();
    return 0;
  }

  unique_handle thread_;
};

}  // namespace historyscrub
