// historyscrub_watch.exe [program]: runs the program (historyscrub.exe from the same folder by default),
// prints every message box it shows (title and text), answers it with Enter, and prints the exit code.
// Used by the demo on a display nobody looks at.
#include <cstdio>

#include "harness/scenario.h"

int wmain(int argc, wchar_t** argv) {
  e2e::RunOptions options;
  if (argc > 1) options.program = argv[1];
  const e2e::RunResult result = e2e::RunScrub(options);
  for (const e2e::Dialog& box : result.dialogs) {
    std::printf("message box \"%s\": %s\n", e2e::Narrow(box.title).c_str(), e2e::Narrow(box.text).c_str());
  }
  std::printf("exit code: %lu\n", result.exitCode);
  return result.timedOut ? 2 : 0;
}
