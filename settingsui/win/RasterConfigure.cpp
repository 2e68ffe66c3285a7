/*
 * Chooses the dialog for a print mode, runs it on the given settings and translates its end code
 * for the caller.
 */
#include "settingsui/win/RasterConfigure.h"

#include "settingsui/core/RasterPageRules.h"
#include "settingsui/win/ReductionDialog.h"
#include "settingsui/win/RubberStampDialog.h"
#include "settingsui/win/ThreeDDialog.h"

namespace klv::zrvgui {

namespace {

constexpr INT_PTR kDialogApplied = 1;  // the dialogs end with 1 after an Apply, else 2

// Any negative end code counts as a failure; 0 and 2 both come out as Unchanged.
ConfigureResult ResultOf(INT_PTR ended) {
    if (ended == kDialogApplied) return ConfigureResult::Changed;
    return ended < 0 ? ConfigureResult::Failed : ConfigureResult::Unchanged;
}

}  // namespace

ConfigureResult OpenRasterConfigure(HWND owner, PrinterSettings& block, int printMode) {
    if (!PrintModeHasDialog(printMode)) return ConfigureResult::Unchanged;
    if (printMode == kPrintMode3D) return ResultOf(RunThreeDDialog(owner, block));
    // This dialog gets the one field it edits, not the whole block.
    if (printMode == kPrintModeReduction) return ResultOf(RunReductionDialog(owner, block.ReductionWidth));
    RubberStampDialog profiles(&block);
    return ResultOf(profiles.Show(owner));
}

}  // namespace klv::zrvgui
