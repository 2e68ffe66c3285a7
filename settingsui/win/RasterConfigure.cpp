#include "settingsui/win/RasterConfigure.h"

namespace klv::zrvgui {

ConfigureResult OpenRasterConfigure(HWND, PrinterSettings&, int) { return ConfigureResult::Failed; }

}  // namespace klv::zrvgui
