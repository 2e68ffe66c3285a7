#pragma once
// Where the library's sheet opens: centred for the control panel on a wide
// desktop, filling the work area on a 768-pixel-high one, else where the
// system put it.
#include <cstdint>

namespace klv::zrvgui {

struct ScreenBox {
    int32_t left, top, width, height;
};

enum class SheetPlacement { Keep, Centre, FillWorkArea };

// The placement and, unless Keep, the box the sheet takes.
SheetPlacement PlaceSheet(const ScreenBox& desktop, const ScreenBox& workArea, bool controlPanel,
                          ScreenBox& sheet);

}  // namespace klv::zrvgui
