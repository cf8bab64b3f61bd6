/*
 * Unit checks for the path helpers: replacing text regardless of case, telling rooted paths from
 * relative ones, and taking a path's folder with its trailing separator kept.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

namespace historyscrub {
namespace {

TEST(Paths, ReplacesEveryReferenceWhateverItsCase) {
  EXPECT_EQ(ReplaceAllNoCase(L"%a%\\x\\%A%", L"%A%", L"D:"), L"D:\\x\\D:");
  // A prefix without the closing percent sign is not a match, so the text comes back unchanged.
  EXPECT_EQ(ReplaceAllNoCase(L"%AB", L"%A%", L"D:"), L"%AB");
  EXPECT_EQ(ReplaceAllNoCase(L"%A%", L"%A%", L"%A%"), L"%A%");  // no endless replacing of the replacement
}

TEST(Paths, RootedPathsAreNotJoinedToAFolder) {
  // A leading backslash and the drive-relative form without a separator also count as rooted.
  for (const wchar_t* rooted : {L"C:\\x.ini", L"c:/x.ini", L"\\\\server\\share\\x.ini", L"\\x.ini", L"C:x.ini"}) {
    EXPECT_TRUE(IsRootedPath(rooted)) << rooted;
  }
  for (const wchar_t* relative : {L"x.ini", L".\\x.ini", L"..\\x.ini", L"sub\\x.ini", L""}) {
    EXPECT_FALSE(IsRootedPath(relative)) << relative;
  }
}

TEST(Paths, FolderKeepsItsSeparator) {
  EXPECT_EQ(FolderOf(L"C:\\Cfg\\wincmd.ini"), L"C:\\Cfg\\");
  EXPECT_EQ(FolderOf(L"C:/Cfg/wincmd.ini"), L"C:/Cfg/");
  // A bare file name has no folder, so the result is empty.
  EXPECT_EQ(FolderOf(L"wincmd.ini"), L"");
}

}  // namespace
}  // namespace historyscrub
