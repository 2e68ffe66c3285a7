#pragma once
// The "Advanced" page (template 1147): dithering, image enhancement, print
// direction, the vector optimiser and scaling, the rotary rotation factor and
// the mechanical tuning; its hidden "&*" button opens "KLV Params".
#include <windows.h>

namespace klv {

INT_PTR CALLBACK AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace klv
