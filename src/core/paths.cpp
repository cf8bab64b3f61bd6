/*
 * Compares and composes path text, folding only the ASCII letters a to z to upper case, and judges
 * a path by its first characters alone. FindNoCase is the one scan under every comparison here.
 */
#include "core/paths.h"

namespace historyscrub {
namespace {

wchar_t FoldAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

size_t FindNoCase(std::wstring_view text, std::wstring_view what, size_t from) {
  for (size_t at = from; at + what.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < what.size() && FoldAscii(text[at + i]) == FoldAscii(what[i])) ++i;
    if (i == what.size()) return at;
  }
  return std::wstring_view::npos;
}

}  // namespace

bool ContainsNoCase(std::wstring_view text, std::wstring_view what) {
  return FindNoCase(text, what, 0) != std::wstring_view::npos;
}

std::wstring ReplaceAllNoCase(std::wstring_view text, std::wstring_view what, std::wstring_view with) {
  std::wstring result;
  size_t from = 0;
  // Scanning resumes after each match, so inserted text is never rescanned: replacing "%X%" in
  // "%x%%X%" with "a" gives "aa".
  for (size_t at; (at = FindNoCase(text, what, from)) != std::wstring_view::npos; from = at + what.size()) {
    result.append(text.substr(from, at - from)).append(with);
  }
  return result.append(text.substr(from));
}

// With equal lengths, a match at position 0 is a match of the whole.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && FindNoCase(a, b, 0) == 0; }

bool IsRootedPath(std::wstring_view path) {
  // A leading slash or backslash, or a colon in second place as in "C:", counts as rooted.
  return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && path[1] == L':');
}

std::wstring FolderOf(std::wstring_view path) {
  const size_t last = path.find_last_of(L"\\/");
  // "a\b.ini" gives "a\"; "b.ini" gives "".
  return std::wstring(last == std::wstring_view::npos ? std::wstring_view() : path.substr(0, last + 1));
}

}  // namespace historyscrub
