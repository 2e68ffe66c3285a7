#pragma once
// Wine's desktop with a task bar and its notification area, where a tray
// program such as the control panel shows itself: the desktop a Wine
// program runs on is chosen when it starts, so a program that wants its
// children there starts itself again inside it; they share it from then on.
#include <windows.h>

#include <string>

namespace klv::test {

// Starts this program again with `arguments` inside the task bar desktop
// (`size` e.g. L"640x480"), with this program's standard handles, and waits
// at most `limitMs`; its exit code, or 0xDEAD when it did not start or end.
DWORD RunInsideTaskBarDesktop(const std::wstring& arguments, const wchar_t* size, DWORD limitMs);

// The whole desktop as it is on the screen, saved as a PNG file.
bool SaveDesktopPicture(const std::wstring& path);

}  // namespace klv::test
