#pragma once
// The Manual Control page's pen table: which pen a row shows, which pen modes
// a row offers in each print mode, how Set stores a chosen mode, and the
// texts of the table's columns.
#include <cstdint>
#include <string>

#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

// A pen's Mode, Mode2 and Mode3.
constexpr uint32_t kPenRasterVector = 0;
constexpr uint32_t kPenRaster = 1;
constexpr uint32_t kPenVector = 2;
constexpr uint32_t kPenSkip = 3;
constexpr uint32_t kPenModes = 4;
constexpr int kNoPenMode = -1;  // nothing chosen in the mode list

// The block's PrintMode as the Raster page chooses it.
constexpr uint32_t kPrintNormal = 0;
constexpr uint32_t kPrintClipArt = 1;
constexpr uint32_t kPrint3D = 2;
constexpr uint32_t kPrintRubberStamp = 3;

constexpr int kPenRows = 8;          // one row per pen
constexpr int kMaterialPenRows = 3;  // a job set up from a material: raster, marking, cutting

// 3 rows when the block comes from a material, else 8.
int PenRowCount(uint32_t fromMaterial);
// The pen a row shows: rows 0, 1, 2 show pens 0, 4, 1 for a material's job.
int RowToPen(int row, uint32_t fromMaterial);

struct PenModeList {
    int count = 0;
    uint32_t modes[kPenModes] = {};
    bool Contains(uint32_t mode) const;
};

// What the mode list of a row offers. `severalFromFirstRow`: more than one
// row is selected and row 0 is the first of them.
struct ModeListQuery {
    uint32_t printMode;
    bool driver;  // DriverMode not 0
    int row;
    bool severalFromFirstRow;
};
PenModeList OfferedPenModes(const ModeListQuery& query, const PrinterSettingsPen& pen);

// Set's rule for a chosen mode (kNoPenMode for none) on pen `penIndex`. In
// the control panel only the pen's own Mode2 or Skip is taken; anything else
// leaves the pen as it was.
void StoreChosenPenMode(PrinterSettingsPen& pen, int penIndex, int chosen, uint32_t printMode, bool driver);

// The pens' modes brought in line with a print mode: Clip Art rasters pen 0
// and skips the rest; 3D and Rubber Stamp cannot vector, so Vect becomes
// Rast/Vect.
void ApplyPrintModeToPens(PrinterSettings& block, uint32_t printMode);

// "100%", "55%", " 5.5%" (speed in per mille).
std::u16string SpeedText(uint32_t speed);
// "50.0%" (power in tenths of a percent).
std::u16string PowerText(uint32_t power);
// "25.4mm" or "1.000\"" (mils).
std::u16string ZText(uint32_t mils, bool metric);
// "50%": the flow of a pen's AirAssist (only meaningful when its kind is not off).
std::u16string FlowText(int32_t airAssist);
int32_t AirKind(int32_t airAssist);
// The flow list's entry (" 25%" .. "100%") of a pen's AirAssist; -1 for none.
int FlowListIndex(int32_t airAssist);

}  // namespace klv::zrvgui
