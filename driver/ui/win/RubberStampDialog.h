#pragma once
// The driver's rubber-stamp dialog: chooses the record's taper profile from
// the built-in ones and the user's own, edits the user's own (kept in the
// driver's taper file in the Windows directory) and the page's mirror and
// invert flags. Apply writes into the record; Close ends the dialog with 2.
#include <windows.h>

#include <string>

#include "common/settings/EngraverDevMode.h"
#include "common/taper/TaperFile.h"

namespace klv {

struct PrinterInfo;

constexpr INT_PTR kRubberStampClosed = 2;

// On the sheet's working record; 0 without a PrinterInfo.
INT_PTR ShowRubberStampDialog(HWND parent, PrinterInfo* info);

// On `record`, with the taper file at `taperPath` (the sheet's is
// DriverTaperFilePath's). The dialog's texts and the file's words come from
// the driver's module (DriverUiModule).
INT_PTR RunRubberStampDialog(HWND parent, EngraverDevMode& record, const std::wstring& taperPath);

// The Windows directory, a backslash and the file name of the string table;
// empty when the directory cannot be read.
std::wstring DriverTaperFilePath();
// The file's words from the string table, in the resource language Windows picks.
TaperFileForm DriverTaperFileWords();

}  // namespace klv
