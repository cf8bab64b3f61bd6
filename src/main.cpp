/*
 * Runs the program on the real platform, showing any escaped platform error, then exiting with 1.
 */
#include <windows.h>

#include "core/historyscrub.h"
#include "win/win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  historyscrub::Win32Platform platform;
  try {
    return historyscrub::Run(platform);
  } catch (const historyscrub::PlatformError& error) {
    platform.ShowApplicationError(error);
    return 1;
  }
}
