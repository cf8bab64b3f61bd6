#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "harness/scenario.h"

namespace e2e {

// Wine's relay trace of the calls historyscrub.exe makes: WINEDEBUG in the run's environment turns it on,
// a registry setting narrows it to calls from the program (Wine still traces calls between its own
// modules). Wine writes the trace to the standard error the run inherits from this program, which CTest
// sends to a file (see CMakeLists.txt).
class RelayTrace : public Scenario {
 protected:
  RelayTrace();
  ~RelayTrace() override;

  // Runs the program with the trace on and keeps the calls it made and their returns, a line each. Wine
  // traces calls between its own modules too; these are told apart by the code address they return to,
  // which the first box's process gives.
  RunResult RunTraced(RunOptions options = {});
  const std::vector<std::string>& Trace() const { return trace_; }
  // The lines that hold every one of the parts, in order.
  std::vector<size_t> Lines(std::initializer_list<std::string_view> parts) const;

 private:
  std::vector<std::string> trace_;
};

// A string as the trace shows it: L"..." with each backslash doubled.
std::string TracedString(const std::wstring& text);

}  // namespace e2e
