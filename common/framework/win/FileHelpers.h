#pragma once
// Existence tests, numbered paths and file titles.
#include <cstdint>
#include <string>

namespace klv {

// True when the path (which may hold wildcards) finds at least one entry.
bool FileExists(const wchar_t* path);

// folder + "\" + the pattern formatted with the number, the formatted name
// limited to 260 characters. The pattern is one of our own constants with a
// single unsigned placeholder, e.g. L"~KLV%03u.DAT".
std::wstring FormatNumberedPath(const std::wstring& folder, const wchar_t* pattern, uint32_t number);

// The file's title as the shell shows it; the destination is unchanged on
// failure.
bool FileTitleOf(const wchar_t* path, std::wstring& title);

}  // namespace klv
