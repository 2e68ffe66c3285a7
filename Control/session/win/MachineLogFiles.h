#pragma once
// Where and how the machine logs are written: both in the shared data folder
// ("...\KLVZRV"), by their wide paths, so that a data folder outside the
// system code page works too.
#include <windows.h>

#include <string>
#include <string_view>

namespace klv {

// The shared data folder + "\" + name; false when the folder is unknown.
bool MachineLogPath(std::u16string_view name, std::wstring& path);

// "InitialInfo.Log" in the shared data folder, or in the current folder
// when that folder is unknown.
std::wstring InitialInfoLogPath();

// The local time as the logs write it; empty when it has no text.
std::string LocalLogTimeText();

// Appends the text, creating the file when it is missing; false (and
// nothing written) when it cannot be opened.
bool AppendToLog(const std::wstring& path, const std::string& text);

// One more occurrence of an error in "Error.Log": its section (named by the
// error's text) keeps the times of the last five, oldest first. Nothing is
// written when the data folder is unknown or the local time has no text.
void writeErrorLog(std::u16string_view errorText);
void WriteErrorLogAt(const std::wstring& path, std::u16string_view errorText, const std::string& timeText);

}  // namespace klv
