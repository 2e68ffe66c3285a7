#pragma once
// The laser settings pages: the full pen table (templates 1145 and 4041),
// the two-beam page (1146) and the speed-only page (1152).
#include <windows.h>

namespace klv {

INT_PTR CALLBACK LaserSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LaserSettingsClass9PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LaserSettingsClass7PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The driver user interface's version stamp, shown by every page.
extern const wchar_t kDriverUiVersionStamp[];

}  // namespace klv
