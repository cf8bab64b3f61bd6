#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A configuration file as the platform's profile API reads it: each section in file order, with the
// entries the API returns for it.
namespace e2e {

struct IniSection {
  std::wstring name;
  std::vector<std::wstring> entries;  // "key=value" as the API gives them
  bool operator==(const IniSection&) const = default;
};
using IniView = std::vector<IniSection>;

IniView ReadIni(const std::wstring& path);

// What the run must leave of a file: the same view less the histories and the panels' userspec keys.
IniView WithoutHistories(const IniView& view);

std::string Describe(const IniView& view);
// The sections found in only one of the two views, for a failure message.
std::string Difference(const IniView& actual, const IniView& expected);
void PrintTo(const IniSection& section, std::ostream* out);

}  // namespace e2e
