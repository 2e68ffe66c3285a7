// Configure on the laser settings pages: the dialog of the record's print mode.
#include "driver/ui/win/PrintModeDialogs.h"
#include "driver/ui/win/RubberStampDialog.h"

namespace klv {

INT_PTR ShowPrintModeDialog(HWND parent, PrinterInfo* info) {
    if (info == nullptr) return 0;
    switch (info->record.PrintMode) {
    case PrintMode3D: return Show3DDialog(parent, info);
    case PrintModeReduction: return ShowRasterReductionDialog(parent, info);
    case PrintModeRubberStamp: return ShowRubberStampDialog(parent, info);
    default: return 0;
    }
}

}  // namespace klv
