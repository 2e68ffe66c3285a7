#pragma once
// The "Engraving Field" page (template 1144) of classes 3 to 5, 7, 9 and 10.
#include <windows.h>

namespace klv {

INT_PTR CALLBACK EngravingFieldPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace klv
