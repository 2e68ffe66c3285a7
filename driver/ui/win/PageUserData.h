#pragma once
// A page's user data as compstui keeps it (GetCPSUIUserData and
// SetCPSUIUserData), found in the compstui that hosts the page.
#include <windows.h>

namespace klv {

ULONG_PTR GetPageUserData(HWND page);
void SetPageUserData(HWND page, ULONG_PTR data);

}  // namespace klv
