// Nothing lost: realistic configuration files keep every setting but the eight history entries, as the
// platform reads them and, line by line, as bytes.
#include <gtest/gtest.h>

#include <iostream>

#include "harness/ini_view.h"
#include "harness/scenario.h"

namespace e2e {
namespace {

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end == std::string::npos ? bytes.size() : end + 2;
  }
  return lines;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(const std::string& a, const char* b) { return _stricmp(Trim(a).c_str(), b) == 0; }

bool IsHistorySection(const std::string& name) {
  for (const char* history :
       {"SearchText", "SearchName", "SearchIn", "Selection", "RenameTemplates", "Command line history"}) {
    if (SameName(name, history)) return true;
  }
  return false;
}

// The lines a run must leave: all but the history sections and the panels' userspec lines.
std::vector<std::string> KeptLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  std::string section;
  for (const std::string& line : lines) {
    const std::string trimmed = Trim(line);
    if (trimmed.starts_with("[")) section = trimmed.substr(1, trimmed.rfind(']') - 1);
    if (IsHistorySection(section)) continue;
    const bool panel = SameName(section, "left") || SameName(section, "right");
    if (panel && SameName(line.substr(0, line.find('=')), "userspec")) continue;
    kept.push_back(line);
  }
  return kept;
}

// How the profile API writes back a key line it did not otherwise change: blanks and TABs around the
// key and the value are trimmed.
std::string AsThePlatformWritesIt(const std::string& line) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos || Trim(line).starts_with(";") || Trim(line).starts_with("[")) return line;
  return Trim(line.substr(0, equals)) + "=" + Trim(line.substr(equals + 1));
}

class Corpus : public Scenario, public testing::WithParamInterface<const char*> {};

TEST_P(Corpus, KeepsEverySettingButTheHistories) {
  const std::string original = ReadBytes(ToWindowsPath(HISTORYSCRUB_SOURCE "/tests/e2e/corpus/") + Widen(GetParam()));
  ASSERT_FALSE(original.empty());
  const std::wstring path = Place(L"wincmd.ini", original);
  registry.SetString(L"IniFileName", path);
  const IniView before = ReadIni(path);

  ExpectCleared(RunScrub());
  const IniView after = ReadIni(path);
  EXPECT_TRUE(after == WithoutHistories(before)) << Difference(after, WithoutHistories(before));

  const std::vector<std::string> expected = KeptLines(Lines(original));
  const std::vector<std::string> actual = Lines(Read(L"wincmd.ini"));
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    EXPECT_EQ(actual[i], AsThePlatformWritesIt(expected[i])) << "line " << i + 1;
    std::cout << "  rewritten by the platform: \"" << expected[i] << "\" -> \"" << actual[i] << "\"\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, testing::Values("typical.ini", "shared.ini", "minimal.ini"),
                         [](const auto& info) {
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace e2e
