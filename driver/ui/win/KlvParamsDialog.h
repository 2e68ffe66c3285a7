#pragma once
// The hidden "KLV Params" service dialog, opened by the pages' "&*" button.
#include <windows.h>

namespace klv {

struct PrinterInfo;

// Runs the dialog over `owner` on the sheet's working record. False when the
// dialog could not be shown (the user has been told).
bool ShowKlvParamsDialog(HWND owner, PrinterInfo& info);

}  // namespace klv
