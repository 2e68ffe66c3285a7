#pragma once
// The state of one open sheet: the printer, the sheet's working copy of the
// settings (the only record its pages edit), the caller's output record and
// the compstui records built for its pages. It is every page's user data.
#include <windows.h>
#include <compstui.h>

#include "common/settings/EngraverDevMode.h"

namespace klv {

constexpr int kOptItemSlots = 20;
constexpr int kDlgPageSlots = 10;
constexpr int kTabNameCapacity = 32;  // characters of a tab name, without the NUL

struct PrinterInfo {
    HANDLE printer;
    HINSTANCE module;
    WORD optItemCount;         // OPTITEMs of the last page built
    EngraverDevMode record;    // the working copy
    DEVMODEW* callerRecord;    // the caller's output record, or null
    int32_t fieldPageRefresh;  // set when a file was loaded or all settings reset
    int32_t advancedPageRefresh;
    int32_t deviceSheet;  // 1 for the printer sheet
    POPTITEM optItems[kOptItemSlots];
    WORD optItemCounts[kOptItemSlots];
    PDLGPAGE dlgPages[kDlgPageSlots];
    COMPROPSHEETUI* sheets;  // one per page
    HFONT pageFont;          // printer sheet only
};

// The module instance kept at process attach.
HINSTANCE DriverUiModule();
void SetDriverUiModule(HINSTANCE module);

// A zero-filled sheet state for the printer with the caller's record when it
// is valid, else the printer's stored settings; the copy starts clean. Null
// when it cannot be allocated.
PrinterInfo* MapPrinter(HANDLE printer, const DEVMODEW* callerRecord);
// Frees the sheet state and everything built for its pages; null does nothing.
void UnMapPrinter(PrinterInfo* info);

}  // namespace klv
