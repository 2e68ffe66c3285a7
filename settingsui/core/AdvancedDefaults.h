#pragma once
// What the Manual Control page's Defaults button puts into the settings
// block. The control panel's caller keeps its job's page, print mode,
// optimisers and fixture; only the driver's caller gets those reset too.
#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

constexpr uint32_t kDefaultPenPower = 500;  // tenths of a percent
constexpr uint32_t kDefaultPenSpeed = 1000;
constexpr uint32_t kDefaultPenRate = 500;  // pulses per inch
constexpr uint32_t kDefaultPenZ = 4000;    // mils

void ApplyAdvancedDefaults(PrinterSettings& block);

}  // namespace klv::zrvgui
