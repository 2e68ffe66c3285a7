/*
 * Picks the settings file's product line, works out the selected heads' laser watts and recognises
 * the caller's control panel process.
 */
#include "settingsui/core/LibrarySettings.h"

#include <string>

#include "common/base/Utf16.h"

namespace klv::zrvgui {

std::u16string_view LibrarySettingsProductLine(int32_t) { return u"ZRV"; }

uint32_t LaserWatts(int32_t selection, int32_t powerTop, int32_t powerBottom) {
    // A negative setting counts as 0; cast directly it would become a huge wattage.
    const auto watts = [](int32_t power) { return power > 0 ? static_cast<uint32_t>(power) : 0u; };
    switch (selection) {
    case kLasersBoth: return watts(powerTop) + watts(powerBottom);
    case kLaserTop: return watts(powerTop);
    case kLaserBottom: return watts(powerBottom);
    default: return 0;
    }
}

// The fallback covers both a selection without power and an unknown selection: powers 30 and 0
// give 30 for both heads, but 25 for the bottom head alone.
uint32_t LaserWattsOr25(int32_t selection, int32_t powerTop, int32_t powerBottom) {
    const uint32_t watts = LaserWatts(selection, powerTop, powerBottom);
    return watts != 0 ? watts : kFallbackLaserWatts;
}

bool IsCallersControlPanel(std::u16string_view moduleName, uint32_t processSession, uint32_t callerSession) {
    const std::u16string_view prefix = kControlPanelModulePrefix;
    if (processSession != callerSession || moduleName.size() < prefix.size()) return false;
    return EqualsNoCase(moduleName.substr(0, prefix.size()), prefix);
}

}  // namespace klv::zrvgui
