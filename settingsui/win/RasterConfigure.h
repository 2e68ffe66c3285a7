#pragma once
// The Raster page's Configure button: the 3D, rubber-stamp and reduction
// dialogs, shown modally over the page on the sheet's private block.
#include <windows.h>

#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

enum class ConfigureResult {
    Changed,    // the dialog ended with OK: the page enables Apply
    Unchanged,  // cancelled, or a print mode without a dialog
    Failed,     // the dialog could not be shown (the user was told)
};

// printMode: 2 (3D), 3 (rubber stamp) or 5 (reduction); any other mode
// shows nothing and answers Unchanged.
ConfigureResult OpenRasterConfigure(HWND owner, PrinterSettings& block, int printMode);

}  // namespace klv::zrvgui
