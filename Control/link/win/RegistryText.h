#pragma once
// Reads one string value below HKLM. Kept to this one small place until the
// shared registry helpers are in.
#include <windows.h>

#include <string>

namespace klv {

// The value's characters up to its terminator, never more than it holds and
// never more than `maxChars`; false when the key or value is missing or not
// a string.
bool ReadMachineString(const wchar_t* keyPath, const wchar_t* valueName, size_t maxChars, std::wstring& out);

}  // namespace klv
