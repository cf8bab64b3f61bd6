// Removing the histories: the fixed order, every copy, refusals, and the report after the flush.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/historyscrub.h"
#include "fake_platform.h"

namespace historyscrub::testing {
namespace {

// Absolute, so the path rules leave it unchanged. It is both the registry's IniFileName value and
// the key of the fake file, so the file-exists check succeeds.
const std::wstring kIni = L"C:\\TC\\wincmd.ini";

using Section = FakeIniFile::Section;

// Holds every history the run removes, among settings that must survive. The panels keep their
// path keys, and right lists userspec before path, so key order cannot decide the result.
FakeIniFile FullHistory() {
  return {{
      {L"Configuration", {{L"Lang", L"RUS"}}},
      {L"left", {{L"path", L"C:\\"}, {L"userspec", L"*.txt"}}},
      {L"right", {{L"userspec", L"*.doc"}, {L"path", L"D:\\"}}},
      {L"SearchText", {{L"0", L"secret"}}},
      {L"SearchName", {{L"0", L"*.key"}}},
      {L"SearchIn", {{L"0", L"C:\\Private"}}},
      {L"Selection", {{L"0", L"*.jpg"}}},
      {L"RenameTemplates", {{L"0", L"[N]"}}},
      {L"Command line history", {{L"0", L"del x"}}},
  }};
}

// The registry key exists and opens by default, so locating succeeds and the run goes on to edit
// this file.
FakePlatform WithFile(FakeIniFile file) {
  FakePlatform platform;
  platform.values[L"IniFileName"] = {kIni};
  platform.files[kIni] = std::move(file);
  return platform;
}

std::vector<std::wstring> Names(const FakeIniFile& file) {
  std::vector<std::wstring> names;
  for (const Section& section : file.sections) names.push_back(section.name);
  return names;
}

TEST(Erase, RemovesTheEightEntriesInOrderFlushesThenReports) {
  FakePlatform platform = WithFile(FullHistory());
  EXPECT_EQ(historyscrub::Run(platform), 0);

  std::vector<std::wstring> changes;
  // Locating ends with the file-exists check, so every call logged after it belongs to the removal
  // and the report.
  const size_t start =
      std::find(platform.log.begin(), platform.log.end(), L"file exists " + kIni) - platform.log.begin();
  changes.assign(platform.log.begin() + static_cast<long>(start) + 1, platform.log.end());
  // The right panel's key goes before the left's, then the six sections in order, then update and
  // flush inside the lock; the report comes only after unlock.
  const std::vector<std::wstring> expected = {
      L"lock",
      L"delete key right/userspec @" + kIni,
      L"delete key left/userspec @" + kIni,
      L"erase SearchText @" + kIni,
      L"erase SearchName @" + kIni,
      L"erase SearchIn @" + kIni,
      L"erase Selection @" + kIni,
      L"erase RenameTemplates @" + kIni,
      L"erase Command line history @" + kIni,
      L"update @" + kIni,
      L"flush to disk @" + kIni,
      L"unlock",
      L"information: Wincmd.ini очищен",
  };
  EXPECT_EQ(changes, expected);

  const FakeIniFile& file = platform.files[kIni];
  // Emptied of userspec, left and right stay as sections; only the six history sections vanish.
  EXPECT_EQ(Names(file), (std::vector<std::wstring>{L"Configuration", L"left", L"right"}));
  EXPECT_EQ(file.sections[1].entries, (std::vector<std::pair<std::wstring, std::wstring>>{{L"path", L"C:\\"}}));
  EXPECT_EQ(file.sections[2].entries, (std::vector<std::pair<std::wstring, std::wstring>>{{L"path", L"D:\\"}}));
}

TEST(Erase, EveryCopyOfAnEntryGoes) {
  // Each fake erase or key deletion removes only the first case-insensitive match. This passes
  // only if the run keeps removing until no copy is left: here three SearchText sections and two
  // userspec keys.
  FakePlatform platform = WithFile({{
      {L"SearchText", {{L"0", L"one"}}},
      {L"Left", {{L"userspec", L"a"}, {L"USERSPEC", L"b"}, {L"path", L"C:\\"}}},
      {L"searchtext", {{L"0", L"two"}}},
      {L"SearchText", {{L"0", L"three"}}},
  }});
  EXPECT_EQ(historyscrub::Run(platform), 0);
  const FakeIniFile& file = platform.files[kIni];
  EXPECT_EQ(Names(file), std::vector<std::wstring>{L"Left"});
  EXPECT_EQ(file.sections[0].entries, (std::vector<std::pair<std::wstring, std::wstring>>{{L"path", L"C:\\"}}));
}

TEST(Erase, ACopyOnlyThePlatformsCaseFoldingJoinsGoesToo) {
  // The fake folds U+0130 to i, so the third section names the same history as Selection and must
  // go with it.
  FakePlatform platform = WithFile({{
      {L"Selection", {{L"0", L"*.jpg"}}},
      {L"left", {{L"path", L"C:\\"}}},
      {L"SELECT\u0130ON", {{L"0", L"*.png"}}},
  }});
  EXPECT_EQ(historyscrub::Run(platform), 0);
  EXPECT_EQ(Names(platform.files[kIni]), std::vector<std::wstring>{L"left"});
}

TEST(Erase, LookAlikesAndOtherSectionsStay) {
  // Names match only whole: a longer name, a doubled space or a longer key is no history. Nothing
  // changes, yet the one report is still shown.
  const FakeIniFile others{{
      {L"SearchTextOld", {{L"0", L"x"}}},
      {L"Command  line history", {{L"0", L"x"}}},
      {L"left", {{L"userspecial", L"x"}}},
  }};
  FakePlatform platform = WithFile(others);
  EXPECT_EQ(historyscrub::Run(platform), 0);
  EXPECT_EQ(Names(platform.files[kIni]), Names(others));
  EXPECT_EQ(platform.files[kIni].sections[2].entries.size(), 1u);
  EXPECT_EQ(platform.messages.size(), 1u);
}

TEST(Erase, ARefusedChangeStopsTheRunUnreported) {
  for (const bool keyPresent : {false, true}) {
    FakeIniFile file = FullHistory();
    // Dropping sections 1 and 2 removes left and right, so no userspec key is left to delete.
    if (!keyPresent) file.sections.erase(file.sections.begin() + 1, file.sections.begin() + 3);
    // The fake's DeleteKey returns false for a refused write before it looks for the key, so both
    // rounds see a refusal.
    file.refuseWrites = true;
    FakePlatform platform = WithFile(file);
    ExpectUnableToWrite(platform, kIni);
    EXPECT_FALSE(platform.files[kIni].updated);
    EXPECT_FALSE(platform.files[kIni].flushedToDisk);
    // A refused deletion of a key still there ends the run at once; otherwise the first erase does.
    const auto erases = std::count_if(platform.log.begin(), platform.log.end(),
                                      [](const std::wstring& call) { return call.starts_with(L"erase "); });
    EXPECT_EQ(erases, keyPresent ? 0 : 1) << keyPresent;
  }
}

// What is on the disk when the user is told: each file the run changed, flushed after its last write.
struct DiskCase {
  const char* name;
  FakeIniFile main;
  // Further files by full path, reached through RedirectSection entries in the main file.
  std::map<std::wstring, FakeIniFile> others = {};
};

void PrintTo(const DiskCase& test, std::ostream* out) { *out << test.name; }

const std::wstring kHeld = L"C:\\TC\\held.ini";
// Holds SearchText, but the main file redirects only SearchName here, so this file must be neither
// changed nor flushed.
const std::wstring kEmpty = L"C:\\TC\\empty.ini";

// The fake's SectionExists reports an entry-less SearchIn as absent; whatever the run does with
// it, a flush must follow exactly when the file changed.
const DiskCase kDiskCases[] = {
    {"AllHistoriesHere", FullHistory()},
    {"NothingToClear", {{{L"Configuration", {{L"Lang", L"RUS"}}}, {L"left", {{L"path", L"C:\\"}}}}}},
    {"OnlyAnEmptyHistorySection", {{{L"Configuration", {}}, {L"SearchIn", {}}}}},
    {"OnlyAPanelFilter", {{{L"right", {{L"userspec", L"*.doc"}}}}}},
    {"SomeRedirectedToAFileWithHistoryOneToAFileWithout",
     {{{L"left", {{L"userspec", L"*.txt"}}},
       {L"SearchText", {{L"RedirectSection", kHeld}}},
       {L"SearchName", {{L"RedirectSection", kEmpty}}}}},
     {{kHeld, {{{L"SearchText", {{L"0", L"secret"}}}}}}, {kEmpty, {{{L"SearchText", {{L"0", L"kept"}}}}}}}},
    {"AllRedirectedTheMainFileStays",
     {{{L"SearchText", {{L"RedirectSection", kHeld}}}, {L"Selection", {{L"RedirectSection", kHeld}}}}},
     {{kHeld, {{{L"Selection", {{L"0", L"*.jpg"}}}}}}}},
};

class Disk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(Disk, EachChangedFileAndNoOtherIsFlushedAfterItsLastWriteBeforeTheReport) {
  FakePlatform platform = WithFile(GetParam().main);
  for (const auto& [path, file] : GetParam().others) platform.files[path] = file;
  EXPECT_EQ(historyscrub::Run(platform), 0);

  // Index of the first matching call, or the log's size when it is absent.
  const auto at = [&](const std::wstring& call) {
    return std::find(platform.log.begin(), platform.log.end(), call) - platform.log.begin();
  };
  const auto report = at(L"information: Wincmd.ini очищен");
  for (const auto& [path, file] : platform.files) {
    // A flush is expected exactly for the files the run changed.
    EXPECT_EQ(file.flushedToDisk, file.changed) << "changed: " << file.changed << " " << ::testing::PrintToString(path);
    if (!file.flushedToDisk) continue;
    const auto flush = at(L"flush to disk @" + path);
    // Every logged edit ends in " @" and the path; searching from the back finds the last one that
    // is not the flush.
    const auto lastWrite = std::find_if(platform.log.rbegin(), platform.log.rend(), [&](const std::wstring& call) {
      return call.ends_with(L" @" + path) && !call.starts_with(L"flush to disk");
    });
    // Turns the reverse iterator into a forward index: a last write at index 5 lies 6 from rend,
    // giving 5.
    EXPECT_LT(std::distance(lastWrite, platform.log.rend()) - 1, flush);
    EXPECT_LT(flush, report);
  }
}

INSTANTIATE_TEST_SUITE_P(Erase, Disk, ::testing::ValuesIn(kDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The writes succeed but the flush raises, so the run must stop with that error and show nothing.
TEST(Erase, AFileThatCannotReachTheDiskStopsTheRunUnreported) {
  FakeIniFile file = FullHistory();
  file.refuseFlushToDisk = true;
  FakePlatform platform = WithFile(file);
  ExpectUnableToWrite(platform, kIni);
}

}  // namespace
}  // namespace historyscrub::testing
