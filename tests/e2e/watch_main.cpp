// historyscrub_watch.exe: runs historyscrub.exe from the same folder, prints every message box it shows
// (title and text), answers it with Enter, and prints the exit code. Used by the demo on a display
// nobody looks at.
#include <cstdio>

#include "harness/scenario.h"

int main() {
  const e2e::RunResult result = e2e::RunScrub();
  for (const e2e::Dialog& box : result.dialogs) {
    std::printf("message box \"%s\": %s\n", e2e::Narrow(box.title).c_str(), e2e::Narrow(box.text).c_str());
  }
  std::printf("exit code: %lu\n", result.exitCode);
  return result.timedOut ? 2 : 0;
}
