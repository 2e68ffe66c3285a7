#pragma once
// The dialogs that refine the raster output of the 3D and the reduction print
// modes. Each runs modally on the sheet's working record: its Apply writes
// into the record, Close ends it with 2 (the record then holds what was
// applied, nothing else). Marking the sheet as changed is the caller's part.
#include <windows.h>

#include "driver/ui/win/PrinterInfo.h"

namespace klv {

// The result both dialogs end with.
constexpr INT_PTR kPrintModeDialogClosed = 2;

// The 3D power calibration (print mode 2). A record whose curve does not end
// at full power is shown the default curve, written only on Apply. 0 when
// nothing was shown (no sheet state, or the dialog could not be created).
INT_PTR Show3DDialog(HWND parent, PrinterInfo* info);
// The raster block reduction (print mode 5); 0 as above.
INT_PTR ShowRasterReductionDialog(HWND parent, PrinterInfo* info);

// Configure by the record's print mode: 2 the 3D dialog, 3 the rubber-stamp
// profiles, 5 the reduction dialog. 0 for a mode without a dialog.
INT_PTR ShowPrintModeDialog(HWND parent, PrinterInfo* info);

}  // namespace klv
