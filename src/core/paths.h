#pragma once

#include <string>
#include <string_view>

// Plain text rules for the paths the run composes; the file system is asked nothing here.
namespace historyscrub {

// Case-insensitive for ASCII letters, as Windows treats variable names.
bool ContainsNoCase(std::wstring_view text, std::wstring_view what);
std::wstring ReplaceAllNoCase(std::wstring_view text, std::wstring_view what, std::wstring_view with);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// Names a drive, a share or the root of the current drive: such a path is not taken relative to a folder.
bool IsRootedPath(std::wstring_view path);

// The folder part of a file's path, with its trailing separator ("" when there is none).
std::wstring FolderOf(std::wstring_view path);

}  // namespace historyscrub
