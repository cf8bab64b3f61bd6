#pragma once

#include <string>
#include <string_view>

#include "core/platform.h"

// The whole run: locate the file manager's configuration file, erase its histories, report.
namespace historyscrub {

inline constexpr std::wstring_view FileManagerKey = L"\\Software\\Ghisler\\Total Commander";

// Returns the exit code of a completed run. Stops through Platform::Halt on a failure it reports
// itself; errors the platform raises travel to the caller.
int Run(Platform& platform);

// The configuration file's absolute path; halts with a message when there is none.
std::wstring LocateConfigFile(Platform& platform);

// Removes the histories from the file (and from the files its sections are redirected to) and writes
// every file it changed through to the disk.
void EraseHistories(Platform& platform, const std::wstring& IniPath);

}  // namespace historyscrub
