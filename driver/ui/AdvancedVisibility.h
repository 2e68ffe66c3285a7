#pragma once
// Which groups of the Advanced page are shown and enabled for a record: by
// print mode, pulsed laser, two-beam mode, SuperMode and protocol generation.
#include "common/settings/EngraverDevMode.h"

namespace klv {

struct AdvancedVisibility {
    bool enableCheck;       // "Enable": shown and enabled alike
    bool enhancementShown;  // the enhancement controls
    bool enhancementEnabled;
    bool oneLaserShown;  // "Use 1 Laser"
    bool ditherShown;    // the dither group
    bool vectorOptimizerShown;
};

AdvancedVisibility AdvancedVisibilityFor(const EngraverDevMode& record);

// The one model whose page has no dither group: the model of row 65 of the
// model table (the field view model).
bool IsFieldViewModel(const MachineModel& model);

}  // namespace klv
