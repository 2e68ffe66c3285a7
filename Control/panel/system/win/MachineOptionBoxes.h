#pragma once
// The machine option boxes of the ZRV and GXA system pages: "Traveling
// Exhaust" (ZRV), "Pause on Low Airflow" (shown for an engraver with an
// exhaust sensor) and "Reduced Performance". A click stores the setting and
// tells the control panel, which hands it to the machine session.
#include <windows.h>

#include <cstdint>

#include "Control/panel/settings/NamedSetting.h"
#include "Control/panel/sheet/win/SheetContext.h"

namespace klv {

class MachineOptionBoxes {
public:
    MachineOptionBoxes();
    void Init(HWND page, const SheetContext& context);
    // A click of one of the boxes; true when it was one.
    bool OnClicked(int id);
    // The exhaust airflow group follows the engraver's sensors.
    void Update(int32_t family, uint16_t presence) const;

private:
    HWND Item(int id) const { return ::GetDlgItem(page_, id); }

    HWND page_ = nullptr;
    HWND panel_ = nullptr;
    NamedSetting travelExhaust_;
    NamedSetting exhaustAirflow_;
    NamedSetting reducedPerformance_;
};

}  // namespace klv
