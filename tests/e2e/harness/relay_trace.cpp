/*
 * Turns on Wine's relay trace for one test and keeps the trace lines that return into
 * historyscrub.exe. The constructor adds the registry filter and the destructor removes it.
 * RunTraced reads the trace file after the run and picks lines by the first dialog's module range.
 * Lines then searches only the kept lines.
 */
#include "harness/relay_trace.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace e2e {
namespace {

constexpr wchar_t kDebugKey[] = L"Software\\Wine\\Debug";
constexpr wchar_t kFrom[] = L"historyscrub.exe";

}  // namespace

RelayTrace::RelayTrace() {
  // sizeof kFrom counts the terminating NUL, as REG_SZ data should include it.
  RegSetKeyValueW(HKEY_CURRENT_USER, kDebugKey, L"RelayFromInclude", REG_SZ, kFrom, sizeof kFrom);
}

RelayTrace::~RelayTrace() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kDebugKey, L"RelayFromInclude"); }

RunResult RelayTrace::RunTraced(RunOptions options) {
  const char* log = std::getenv("HISTORYSCRUB_RELAY_LOG");
  if (!log) {
    ADD_FAILURE() << "run by CTest, which gives this case its standard error in a file";
    return {};
  }
  options.environment[L"WINEDEBUG"] = L"+relay";
  const RunResult result = RunScrub(options);
  if (result.dialogs.empty()) {
    ADD_FAILURE() << "no box, so no process to tell the program's calls by; exit code " << result.exitCode;
    return result;
  }
  const Dialog& box = result.dialogs.front();
  std::istringstream trace(ReadBytes(ToWindowsPath(log)));
  // Cleared first, so a second traced run in one test keeps only its own calls.
  trace_.clear();
  for (std::string line; std::getline(trace, line);) {
    const size_t ret = line.rfind(" ret=");
    if (ret == std::string::npos) continue;
    // Parses the hex return address after " ret="; unsigned subtraction makes one test cover both
    // bounds, because an address below moduleBase wraps to a huge value and fails the size check.
    const auto to = static_cast<ULONG_PTR>(std::strtoull(line.c_str() + ret + 5, nullptr, 16));
    if (to - box.moduleBase < box.moduleSize) trace_.push_back(line);
  }
  return result;
}

std::vector<size_t> RelayTrace::Lines(std::initializer_list<std::string_view> parts) const {
  std::vector<size_t> lines;
  for (size_t line = 0; line < trace_.size(); ++line) {
    if (std::all_of(parts.begin(), parts.end(),
                    [&](std::string_view part) { return trace_[line].find(part) != std::string::npos; })) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string TracedString(const std::wstring& text) {
  std::string traced = "L\"";
  for (const char c : Narrow(text)) traced += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return traced + "\"";
}

}  // namespace e2e
