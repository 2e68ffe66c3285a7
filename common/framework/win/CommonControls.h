#pragma once
// The common controls the framework uses, reached so that every program runs
// on Windows XP with or without the version 6 manifest: the window subclass
// calls are found by their ordinals (410 set, 412 remove, 413 default), which
// both the version 5.8 library (ordinals only) and version 6 export, and the
// tooltip class is registered on first use.
#include <windows.h>
#include <commctrl.h>

namespace klv {

// SetWindowSubclass, RemoveWindowSubclass and DefSubclassProc; the first two
// answer FALSE and the last 0 when the library cannot be had.
BOOL InstallWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR referenceData);
BOOL UninstallWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT DefaultSubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers "tooltips_class32" once per process; false when it cannot.
bool EnsureTooltipClass();

}  // namespace klv
