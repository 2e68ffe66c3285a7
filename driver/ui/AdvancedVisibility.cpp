#include "driver/ui/AdvancedVisibility.h"

#include "common/base/Utf16.h"
#include "common/settings/MachineModel.h"

namespace klv {
namespace {

constexpr int kFieldViewModelRow = 65;
constexpr int32_t kVectorOptimizerGeneration = 5;  // engravers from this generation sort vectors

// Image enhancement works on the raster of normal, clip art and materials
// database prints.
bool EnhancesRaster(int32_t printMode) {
    return printMode == PrintModeNormal || printMode == PrintModeClipart ||
           printMode == PrintModeMaterialDatabase;
}

}  // namespace

bool IsFieldViewModel(const MachineModel& model) {
    return FieldView(model.Name) == FieldView(MachineModelTable[kFieldViewModelRow].Name);
}

AdvancedVisibility AdvancedVisibilityFor(const EngraverDevMode& record) {
    const MachineModel& m = record.Model;
    const bool pulsed = m.PulsedLaser != 0;
    const bool allowed = EnhancesRaster(record.PrintMode) && !pulsed;
    AdvancedVisibility v{};
    v.enableCheck = allowed;
    v.enhancementShown = !pulsed;
    v.enhancementEnabled = allowed && record.Enhanced != 0;
    v.oneLaserShown = m.TwoBeam != 0 && record.SuperMode == 0;
    v.ditherShown = !IsFieldViewModel(m);
    v.vectorOptimizerShown = m.Generation >= kVectorOptimizerGeneration;
    return v;
}

}  // namespace klv
