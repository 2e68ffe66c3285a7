#pragma once
// The control panel's main view as an operator reaches it from another
// program: the tray click opens the sheet, the view page's controls are
// found by their ids and worked with the messages the controls themselves
// send.
#include <windows.h>

#include <string>

namespace klv::e2e {

// The main view's controls.
constexpr int kViewModeList = 1333;    // the view-mode list
constexpr int kEstimateStart = 1193;   // Estimate View's Start (Cancel while it runs)
constexpr int kEstimateTime = 1235;    // its time field
constexpr int kPreviewControl = 1011;  // the job preview
constexpr int kSettingsButton = 1188;  // Printer settings
constexpr int kRelocateXField = 1336;  // Relocate View's reference point, x
constexpr int kOpenButton = 1036;      // Open: the stored-jobs dialog
constexpr int kJobList = 1047;         // the queue's jobs, the selected one shown
constexpr int kJobNumberField = 1048;  // "n of m"
constexpr int kStoredJobsList = 1058;  // the stored-jobs dialog's job list
constexpr int kBasicViewItem = 0, kFocusViewItem = 1, kEstimateViewItem = 2, kRelocateViewItem = 3;

// The first child of `top` (at any depth) with the control id, or null.
HWND FindChildWithId(HWND top, int id);
// The main view page among the top-level windows, or null.
HWND FindViewPage();
// Opens the sheet with a click on the panel's tray icon and returns its main
// view page; null with `error` set when none opened within the limit.
HWND OpenMainView(std::string& error);
// The window's text, asked within a time limit.
std::wstring WindowText(HWND window);
// Picks an item of the view-mode list as a pick with the mouse does.
void ChooseViewMode(HWND page, int item);
// A left click at a point of the window's client area, and in its middle.
void Click(HWND window, int x, int y);
void ClickMiddle(HWND window);

}  // namespace klv::e2e
