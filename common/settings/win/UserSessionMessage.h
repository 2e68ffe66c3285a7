#pragma once
// Messages for the desktop user from code that may run in the spooler's
// service context, where a message box of its own would not be seen.
#include <windows.h>

namespace klv {

// Starts the message program as the user of the active console session's
// shell and waits until the user has closed the box. Returns at once when
// there is no such shell or the program cannot be started.
void ShowMessageInUserSession(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

// An open handle of the first process whose main module's base name begins
// with `prefix` (letter case ignored), or null.
HANDLE FindProcessByName(const wchar_t* prefix);

// The desktop shell ("explorer.exe") of the active console session, or null.
HANDLE FindConsoleShell();

}  // namespace klv
