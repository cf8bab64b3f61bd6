// Removing the histories from real files through the platform's profile API.
#include <gtest/gtest.h>

#include "harness/ini_view.h"
#include "harness/scenario.h"

namespace e2e {
namespace {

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
  for (const char* gone : {"password", "secret", "*.key", "Private", "*.jpg", "[N]", "*.txt", "*.doc"}) {
    EXPECT_EQ(after.find(gone), std::string::npos) << gone;
  }
  EXPECT_NE(after.find("; kept comment"), std::string::npos);
  EXPECT_NE(after.find("[Command  line history]\r\n0=kept"), std::string::npos);
}

TEST_F(Erase, FileWithoutHistoriesIsLeftByteForByte) {
  const std::string file = "[Configuration]\r\nLang = RUS \r\n[left]\r\npath=C:\\\r\n[SearchTextOld]\r\n0=x\r\n";
  UseFile(file);
  ExpectCleared(RunScrub());
  EXPECT_EQ(Read(L"wincmd.ini"), file);
}

TEST_F(Erase, SecondRunChangesNothing) {
  UseFile(kFullFile);
  ExpectCleared(RunScrub());
  const std::string afterFirst = Read(L"wincmd.ini");
  ExpectCleared(RunScrub());
  EXPECT_EQ(Read(L"wincmd.ini"), afterFirst);
}

// The profile API removes the first copy only; a copy left behind would be the history the file manager shows.
TEST_F(Erase, EveryCopyIsRemoved) {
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

TEST_F(Erase, NamesMatchAsTheProfileApiMatchesThem) {
  const std::wstring path =
      UseFile("[ SEARCHTEXT ]\r\n0=a\r\n[Left]\r\n UserSpec = b\r\nkeep=1\r\n[RIGHT]\r\nuserspec=c\r\n");
  const IniView before = ReadIni(path);
  ExpectCleared(RunScrub());
  ExpectOnlyHistoriesGone(before, path);
  EXPECT_EQ(ReadIni(path), (IniView{{L"Left", {L"keep=1"}}, {L"RIGHT", {}}}));
}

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
  for (char c : text) wide += std::string{c, '\0'};
  return wide;
}

class Encodings : public Erase, public testing::WithParamInterface<Encoding> {};

TEST_P(Encodings, FileIsClearedAndKeepsItsEncoding) {
  const std::wstring path = UseFile(Encode(GetParam(), kFullFile));
  const IniView before = ReadIni(path);
  ASSERT_GT(before.size(), 5u) << "the profile API does not read this encoding";
  ExpectCleared(RunScrub());
  ExpectOnlyHistoriesGone(before, path);
  EXPECT_EQ(Read(L"wincmd.ini").substr(0, GetParam().bom.size()), GetParam().bom);
}

INSTANTIATE_TEST_SUITE_P(Erase, Encodings, testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Erase, ChangesAreOnDiskBeforeTheUserIsTold) {
  const std::wstring path = UseFile(kFullFile);
  std::string atFirstDialog;
  RunOptions options;
  options.onFirstDialog = [&] { atFirstDialog = ReadBytes(path); };
  ExpectCleared(RunScrub(options));
  EXPECT_EQ(atFirstDialog.find("secret"), std::string::npos);
  EXPECT_EQ(atFirstDialog, Read(L"wincmd.ini"));
}

TEST_F(Erase, FileHeldOpenByAnotherProgramIsAnErrorAndStaysAsItWas) {
  const std::wstring path = UseFile(kFullFile);
  RunResult result;
  {
    ExclusiveLock lock(path);
    result = RunScrub();
  }
  ExpectApplicationError(result, L"EIniFileException", L"Unable to write to " + path);
  EXPECT_EQ(Read(L"wincmd.ini"), kFullFile);
}

TEST_F(Erase, LargeFileWithHistoryAtTheEnd) {
  std::string file;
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

}  // namespace
}  // namespace e2e
