// Removing the histories from real files through the platform's profile API.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "harness/ini_view.h"
#include "harness/relay_trace.h"
#include "harness/scenario.h"

namespace e2e {
namespace {

// One entry of each kind the run clears: six history sections and the two panels' userspec lines,
// eight in all. Alongside them are near misses that must stay: a comment, SearchTextOld, and a
// section name with a doubled space, both holding "kept".
const char kFullFile[] =
    "; kept comment\r\n"
    "[Configuration]\r\n"
    "InstallDir=C:\\TC\r\n"
    "[left]\r\n"
    "path=C:\\\r\n"
    "userspec=*.txt\r\n"
    "ShowAllDetails=1\r\n"
    "[right]\r\n"
    "userspec=*.doc\r\n"
    "path=D:\\\r\n"
    "[SearchText]\r\n"
    "0=password\r\n"
    "1=secret\r\n"
    "[SearchTextOld]\r\n"
    "0=kept\r\n"
    "[SearchName]\r\n"
    "0=*.key\r\n"
    "[SearchIn]\r\n"
    "0=C:\\Private\r\n"
    "[Selection]\r\n"
    "0=*.jpg\r\n"
    "[RenameTemplates]\r\n"
    "0=[N]_[C]\r\n"
    "[Command line history]\r\n"
    "0=del secret.txt\r\n"
    "[Command  line history]\r\n"
    "0=kept\r\n";

class Erase : public Scenario {
 protected:
  // The program finds the file through the registry's IniFileName, so placing the bytes alone is
  // not enough; the full path is returned for reading back.
  std::wstring UseFile(const std::string& bytes) {
    const std::wstring path = Place(L"wincmd.ini", bytes);
    registry.SetString(L"IniFileName", path);
    return path;
  }
};

// After the run the file reads as before less exactly the eight entries.
void ExpectOnlyHistoriesGone(const IniView& before, const std::wstring& path) {
  const IniView after = ReadIni(path);
  EXPECT_EQ(after, WithoutHistories(before)) << "before:\n" << Describe(before) << "after:\n" << Describe(after);
}

TEST_F(Erase, RemovesTheEightEntriesAndNothingElse) {
  const std::wstring path = UseFile(kFullFile);
  const IniView before = ReadIni(path);
  ExpectCleared(RunScrub());
  ExpectOnlyHistoriesGone(before, path);
  const std::string after = Read(L"wincmd.ini");
  // Each string occurs only in a removed value; *.txt and *.doc are the two userspec values.
  for (const char* gone : {"password", "secret", "*.key", "Private", "*.jpg", "[N]", "*.txt", "*.doc"}) {
    EXPECT_EQ(after.find(gone), std::string::npos) << gone;
  }
  EXPECT_NE(after.find("; kept comment"), std::string::npos);
  // A doubled space inside a name makes it a different name, so this section and its entry stay.
  EXPECT_NE(after.find("[Command  line history]\r\n0=kept"), std::string::npos);
}

TEST_F(Erase, FileWithoutHistoriesIsLeftByteForByte) {
  // The padded "Lang = RUS " line would come back trimmed if the file were written back, so equal
  // bytes show it was not rewritten.
  const std::string file = "[Configuration]\r\nLang = RUS \r\n[left]\r\npath=C:\\\r\n[SearchTextOld]\r\n0=x\r\n";
  UseFile(file);
  ExpectCleared(RunScrub());
  EXPECT_EQ(Read(L"wincmd.ini"), file);
}

// Clearing is idempotent: a run over an already cleared file leaves the same bytes.
TEST_F(Erase, SecondRunChangesNothing) {
  UseFile(kFullFile);
  ExpectCleared(RunScrub());
  const std::string afterFirst = Read(L"wincmd.ini");
  ExpectCleared(RunScrub());
  EXPECT_EQ(Read(L"wincmd.ini"), afterFirst);
}

// The profile API removes the first copy only; a copy left behind would be the history the file manager shows.
TEST_F(Erase, EveryCopyIsRemoved) {
  // Three SearchText sections, one differing only in case, and two userspec lines in one [left];
  // only the non-history keys may remain.
  const std::wstring path = UseFile(
      "[SearchText]\r\n0=one\r\n[left]\r\nuserspec=a\r\nuserspec=b\r\npath=C:\\\r\n"
      "[Configuration]\r\nx=1\r\n[SearchText]\r\n0=two\r\n[searchtext]\r\n0=three\r\n");
  ExpectCleared(RunScrub());
  const std::string after = Read(L"wincmd.ini");
  for (const char* gone : {"one", "two", "three", "userspec"}) EXPECT_EQ(after.find(gone), std::string::npos) << gone;
  EXPECT_EQ(ReadIni(path), (IniView{{L"left", {L"path=C:\\"}}, {L"Configuration", {L"x=1"}}}));
}

// Copies listed after more section names than the first read of the list takes.
TEST_F(Erase, CopiesAfterAThousandSectionsAreRemoved) {
  // Section0 to Section999, one key each, stand between the first SearchText and its later copy;
  // the lower-case selection copy must go too.
  std::string file = "[SearchText]\r\n0=one\r\n";
  for (int section = 0; section < 1000; ++section) file += "[Section" + std::to_string(section) + "]\r\nk=v\r\n";
  file += "[SearchText]\r\n0=two\r\n[Selection]\r\n0=*.jpg\r\n[selection]\r\n0=*.png\r\n";
  const std::wstring path = UseFile(file);
  const IniView before = ReadIni(path);
  ExpectCleared(RunScrub());
  ExpectOnlyHistoriesGone(before, path);
  const std::string after = Read(L"wincmd.ini");
  for (const char* gone : {"one", "two", "jpg", "png"}) EXPECT_EQ(after.find(gone), std::string::npos) << gone;
}

// Blanks around a section name or key and differences of case still match; [RIGHT] stays as an
// empty section once its only key is gone.
TEST_F(Erase, NamesMatchAsTheProfileApiMatchesThem) {
  const std::wstring path =
      UseFile("[ SEARCHTEXT ]\r\n0=a\r\n[Left]\r\n UserSpec = b\r\nkeep=1\r\n[RIGHT]\r\nuserspec=c\r\n");
  const IniView before = ReadIni(path);
  ExpectCleared(RunScrub());
  ExpectOnlyHistoriesGone(before, path);
  EXPECT_EQ(ReadIni(path), (IniView{{L"Left", {L"keep=1"}}, {L"RIGHT", {}}}));
}

// One way to store kFullFile: the byte-order mark, whether each byte is widened to two, the line
// ending, and whether the last line ends with it.
struct Encoding {
  const char* name;
  std::string bom;
  bool wide;
  const char* newline;
  bool finalNewline;
};

void PrintTo(const Encoding& encoding, std::ostream* out) { *out << encoding.name; }

const Encoding kEncodings[] = {
    {"AnsiCrLf", "", false, "\r\n", true},
    {"AnsiLf", "", false, "\n", true},
    {"AnsiNoFinalNewline", "", false, "\r\n", false},
    {"Utf8BomCrLf", "\xEF\xBB\xBF", false, "\r\n", true},
    {"Utf8BomLf", "\xEF\xBB\xBF", false, "\n", false},
    {"Utf16LeBomCrLf", "\xFF\xFE", true, "\r\n", true},
    {"Utf16LeBomLf", "\xFF\xFE", true, "\n", false},
};

// Each CRLF-terminated line is copied and followed by the chosen newline, except the last when
// finalNewline is false; for example "a\r\nb\r\n" as AnsiLf becomes "a\nb\n", and with
// finalNewline false "a\nb".
std::string Encode(const Encoding& encoding, const std::string& crlfText) {
  std::string text;
  for (size_t at = 0; at < crlfText.size();) {
    const size_t end = crlfText.find("\r\n", at);
    text += crlfText.substr(at, end - at);
    at = end + 2;
    if (at < crlfText.size() || encoding.finalNewline) text += encoding.newline;
  }
  if (!encoding.wide) return encoding.bom + text;
  std::string wide = encoding.bom;
  // Appending a zero after each byte gives UTF-16LE only because the text is all ASCII.
  for (char c : text) wide += std::string{c, '\0'};
  return wide;
}

class Encodings : public Erase, public testing::WithParamInterface<Encoding> {};

TEST_P(Encodings, FileIsClearedAndKeepsItsEncoding) {
  const std::wstring path = UseFile(Encode(GetParam(), kFullFile));
  const IniView before = ReadIni(path);
  // Fewer than six sections means the profile API could not read this encoding, and the comparison
  // below would prove nothing.
  ASSERT_GT(before.size(), 5u) << "the profile API does not read this encoding";
  ExpectCleared(RunScrub());
  ExpectOnlyHistoriesGone(before, path);
  // The byte-order mark must survive the rewrite.
  EXPECT_EQ(Read(L"wincmd.ini").substr(0, GetParam().bom.size()), GetParam().bom);
}

INSTANTIATE_TEST_SUITE_P(Erase, Encodings, testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Erase, ChangesAreOnDiskBeforeTheUserIsTold) {
  const std::wstring path = UseFile(kFullFile);
  std::string atFirstDialog;
  RunOptions options;
  // The callback runs when the first box appears, so the bytes captured are what is on disk when
  // the user is told.
  options.onFirstDialog = [&] { atFirstDialog = ReadBytes(path); };
  ExpectCleared(RunScrub(options));
  EXPECT_EQ(atFirstDialog.find("secret"), std::string::npos);
  // Matching the final file shows nothing more was written after the box.
  EXPECT_EQ(atFirstDialog, Read(L"wincmd.ini"));
}

TEST_F(Erase, FileHeldOpenByAnotherProgramIsAnErrorAndStaysAsItWas) {
  const std::wstring path = UseFile(kFullFile);
  RunResult result;
  {
    // The lock is held only for the run; the inner block releases it before the file is read back.
    ExclusiveLock lock(path);
    result = RunScrub();
  }
  // The error names the exception class and the full path, and the file must stay exactly as
  // placed.
  ExpectApplicationError(result, L"EIniFileException", L"Unable to write to " + path);
  EXPECT_EQ(Read(L"wincmd.ini"), kFullFile);
}

TEST_F(Erase, LargeFileWithHistoryAtTheEnd) {
  std::string file;
  // Builds roughly 6 MB of twenty-key sections, so the histories sit at the end of a large file
  // whose leading bytes must come back unchanged.
  for (int i = 0; file.size() < 6'000'000; ++i) {
    file += "[Section" + std::to_string(i) + "]\r\n";
    for (int k = 0; k < 20; ++k) file += "key" + std::to_string(k) + "=some value of a setting\r\n";
  }
  const std::wstring path = UseFile(file + kFullFile);
  ExpectCleared(RunScrub());
  const std::string after = Read(L"wincmd.ini");
  EXPECT_EQ(after.find("secret"), std::string::npos);
  EXPECT_EQ(after.substr(0, file.size()), file);
}

// The first of the lines that comes after `line`, or none.
std::optional<size_t> FirstAfter(const std::vector<size_t>& lines, size_t line) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), line);
  return after == lines.end() ? std::nullopt : std::optional<size_t>(*after);
}

// What the user is told is on the disk: each file the run changed is flushed after its last write and
// before the box, in Wine's relay trace of the calls the program makes; a file left as it was is not.
TEST_F(RelayTrace, EachChangedFileReachesTheDiskBeforeTheBox) {
  // SearchText redirects to held.ini and SearchName to kept.ini; wincmd.ini's own userspec line
  // means it changes as well, so two files change while kept.ini does not.
  registry.SetString(L"IniFileName", Place(L"wincmd.ini",
                                           "[left]\r\nuserspec=*.txt\r\n"
                                           "[SearchText]\r\nRedirectSection=held.ini\r\n"
                                           "[SearchName]\r\nRedirectSection=kept.ini\r\n"));
  Place(L"held.ini", kHistory);
  Place(L"kept.ini", kKept);
  ExpectCleared(RunTraced());

  const std::vector<size_t> boxes = Lines({"Call user32.MessageBoxW("});
  ASSERT_EQ(boxes.size(), 1u) << "no box in the trace";
  for (const wchar_t* name : {L"wincmd.ini", L"held.ini"}) {
    SCOPED_TRACE(Narrow(name));
    const std::string file = TracedString(dir / name);
    // Ending the match with ")" ties it to the last argument, the file name, so only writes to
    // this file are counted.
    const std::vector<size_t> writes = Lines({"Call KERNEL32.WritePrivateProfileStringW(", file + ")"});
    const std::vector<size_t> opens = Lines({"Call KERNEL32.CreateFileW(", file + ","});
    ASSERT_FALSE(writes.empty());
    // One open per changed file, whose handle the flush must use.
    ASSERT_EQ(opens.size(), 1u);
    // The handle it answered is the next line: "Ret  KERNEL32.CreateFileW() retval=<handle> ret=...".
    const std::string& returned = Trace().at(opens[0] + 1);
    const std::string_view label = "CreateFileW() retval=";
    const size_t value = returned.find(label);
    ASSERT_NE(value, std::string::npos) << returned;
    const size_t start = value + label.size();
    const std::string handle = returned.substr(start, returned.find(' ', start) - start);
    // Searching only after the open keeps a later reuse of the same handle value from matching an
    // earlier flush.
    const auto flush = FirstAfter(Lines({"Call KERNEL32.FlushFileBuffers(" + handle + ")"}), opens[0]);
    ASSERT_TRUE(flush) << "opened, never flushed";
    EXPECT_LT(writes.back(), *flush);
    EXPECT_LT(*flush, boxes[0]);
  }
  EXPECT_TRUE(Lines({"CreateFileW(", TracedString(dir / L"kept.ini")}).empty()) << "left as it was";
  // Two flushes, one for each changed file and none for kept.ini.
  EXPECT_EQ(Lines({"Call KERNEL32.FlushFileBuffers("}).size(), 2u);
}

TEST_F(RelayTrace, NothingChangedNothingFlushed) {
  registry.SetString(L"IniFileName", Place(L"wincmd.ini", kKept));
  ExpectCleared(RunTraced());
  ASSERT_EQ(Lines({"Call user32.MessageBoxW("}).size(), 1u) << "no box in the trace";
  // The run still calls WritePrivateProfileStringW, yet the file is neither opened nor flushed and
  // its bytes stay as they were.
  EXPECT_FALSE(Lines({"WritePrivateProfileStringW("}).empty()) << "the run writes even so";
  EXPECT_TRUE(Lines({"FlushFileBuffers("}).empty());
  EXPECT_TRUE(Lines({"CreateFileW("}).empty());
  EXPECT_EQ(Read(L"wincmd.ini"), kKept);
}

}  // namespace
}  // namespace e2e
