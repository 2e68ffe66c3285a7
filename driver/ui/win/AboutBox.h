#pragma once
// The driver's About box (template 1154): the user interface's version stamp.
#include <windows.h>

namespace klv {

// Modal over `owner`; OK or Cancel closes it.
void ShowAboutBox(HWND owner);

}  // namespace klv
