#include "settingsui/win/RasterConfigure.h"

#include "settingsui/core/RasterPageRules.h"

namespace klv::zrvgui {

// The 3D, rubber-stamp and reduction dialogs are not part of this library
// yet: Configure says so instead of doing nothing.
ConfigureResult OpenRasterConfigure(HWND owner, PrinterSettings&, int printMode) {
    if (!PrintModeHasDialog(printMode)) return ConfigureResult::Unchanged;
    ::MessageBoxW(owner, L"This print mode's settings cannot be opened here yet.", L"Setup",
                  MB_OK | MB_ICONINFORMATION);
    return ConfigureResult::Failed;
}

}  // namespace klv::zrvgui
