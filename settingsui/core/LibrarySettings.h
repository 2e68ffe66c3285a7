#pragma once
// What the settings library takes from the user-level settings file and the
// running control panel: which file it reads, the lasers' watts, and which
// process is the control panel whose user the library writes as.
#include <cstdint>
#include <string_view>

namespace klv::zrvgui {

// The product-line word of the settings file the library reads for a model.
// The running control panel keeps the engraver's facts ("PowerTop",
// "PowerBottom", "DualHead", "AirAssist", "Twinbeam") and the user's
// "Lang" and "Metric" in its own file, whatever the model's product line, so
// the library reads and writes that one file.
std::u16string_view LibrarySettingsProductLine(int32_t modelCode);

// Laser selection: 0 both heads, 1 top, 2 bottom.
constexpr int32_t kLasersBoth = 0;
constexpr int32_t kLaserTop = 1;
constexpr int32_t kLaserBottom = 2;
constexpr uint32_t kFallbackLaserWatts = 25;  // what a model without power settings is taken to have

// The watts of the selected heads from "PowerTop" and "PowerBottom"; 0 for
// any other selection.
uint32_t LaserWatts(int32_t selection, int32_t powerTop, int32_t powerBottom);
uint32_t LaserWattsOr25(int32_t selection, int32_t powerTop, int32_t powerBottom);

// The program name of the control panel, matched from the start of a
// process's module name without letter case.
inline constexpr char16_t kControlPanelModulePrefix[] = u"zrvcontrol";

// Whether a process is the control panel whose user the library writes as:
// its module name begins with the control panel's name and it runs in the
// caller's own session (a panel on another desktop belongs to another user).
bool IsCallersControlPanel(std::u16string_view moduleName, uint32_t processSession, uint32_t callerSession);

}  // namespace klv::zrvgui
