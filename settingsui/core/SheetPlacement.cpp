#include "settingsui/core/SheetPlacement.h"

namespace klv::zrvgui {
namespace {

constexpr int32_t kWideDesktop = 1024;        // pixels; wider desktops centre the control panel's sheet
constexpr int32_t kSmallDesktopHeight = 768;  // pixels; the sheet then fills the work area

}  // namespace

SheetPlacement PlaceSheet(const ScreenBox& desktop, const ScreenBox& workArea, bool controlPanel,
                          ScreenBox& sheet) {
    if (desktop.width > kWideDesktop && controlPanel) {
        sheet.left = desktop.left + (desktop.width - sheet.width) / 2;
        sheet.top = desktop.top + (desktop.height - sheet.height) / 2;
        return SheetPlacement::Centre;
    }
    if (desktop.height == kSmallDesktopHeight) {
        sheet = {0, 0, workArea.width, workArea.height};
        return SheetPlacement::FillWorkArea;
    }
    return SheetPlacement::Keep;
}

}  // namespace klv::zrvgui
