#pragma once
// Writing a material's laser recipe into the settings block: the raster pen
// (0), the vector marking pen (4) and the vector cutting pen (1), their Z
// offset, the image options, print mode, rubber-stamp shoulder and 3D curve;
// then the operator's intensity adjustments on top.
#include <cstdint>

#include "common/materials/MaterialRecords.h"
#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

constexpr int kRasterPen = 0;
constexpr int kVectorCutPen = 1;
constexpr int kVectorMarkPen = 4;

// Where the shoulder of a material's taper index comes from: the built-in
// profiles, or the library's taper profile file for the custom ones.
class TaperProfiles {
public:
    // true with the profile copied into `target`; false leaves it as it was.
    virtual bool LoadTaperProfile(int32_t index, ShoulderSettings& target) const = 0;

protected:
    ~TaperProfiles() = default;
};

// The built-in profiles only (indexes 0..4, the library's name ids).
class BuiltInTaperProfiles final : public TaperProfiles {
public:
    bool LoadTaperProfile(int32_t index, ShoulderSettings& target) const override;
};

// The block's print mode for a material's print mode (0 Normal .. 4
// Reduction); 4 marks normal printing chosen through a material.
uint32_t BlockPrintMode(int32_t materialPrintMode);

void ApplyMaterialToSettings(const MaterialRecord& material, PrinterSettings& block,
                             const TaperProfiles& tapers);

// Scales a pen by an intensity adjustment (tenths of a percent): more than
// full power becomes slower motion. Power and speed are per mille.
void ApplyIntensityToPen(int32_t adjustment, uint32_t& power, uint32_t& speed);

// The three adjustments on pens 0, 4 and 1; nothing without a material.
void ApplyIntensityAdjustments(PrinterSettings& block);

}  // namespace klv::zrvgui
