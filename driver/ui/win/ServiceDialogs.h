#pragma once
// The hidden service dialogs of the driver's pages: "KLV Params" (raster,
// debugging and tuning values) and "Driver Z-axis Control". Both are modal
// over the page and change the sheet's working record at once; the sheet
// saves or discards it as a whole.
#include <windows.h>

namespace klv {

struct PrinterInfo;

INT_PTR CALLBACK ParamsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ZAxisControlDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Run the dialogs over a page. -1 when the dialog could not be made.
INT_PTR ShowParamsDialog(HWND page, PrinterInfo& info);
INT_PTR ShowZAxisDialog(HWND page, PrinterInfo& info);

// Shows a laser settings page's Z controls while the driver may send Z
// positions, hides them otherwise.
void ShowZControls(HWND page, const PrinterInfo& info);

}  // namespace klv
