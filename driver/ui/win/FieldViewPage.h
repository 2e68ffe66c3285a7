#pragma once
// The class-8 sheet's laser settings page (template 1153): page size, units,
// language, the pen grid with its pen-mode pictures, print mode, dither,
// image density and origin; its Focus mode shows the engraving field, and a
// click there prints a tiny "Focus File" job that sends the carriage there.
#include <windows.h>

namespace klv {

INT_PTR CALLBACK LaserSettingsClass8PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace klv
