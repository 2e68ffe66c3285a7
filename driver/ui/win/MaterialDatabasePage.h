#pragma once
// The material database page (template 4088) of class 11: the machine, its
// field size (not editable: the materials database sets the job at print
// time) and the hidden buttons of the materials program and the service
// dialog.
#include <windows.h>

namespace klv {

INT_PTR CALLBACK MaterialSelectionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace klv
