#pragma once
// The records the program keeps of the materials databases' rows.
#include <cstdint>
#include <deque>
#include <string>

#include "common/materials/PowerClasses.h"

namespace klv {

// One PWR_SETTINGS row. Powers and speeds are hundredths of a percent (10000
// = 100 %), the three enhanced values tenths; the database stores them as
// FLOAT percent (and plain tenths' tenths for the enhanced values).
struct PowerSettingsRecord {
    int32_t RasterTweak;            // as stored, -30..30
    int32_t RasterPower;            // hundredths of a percent
    int32_t RasterSpeed;            // hundredths of a percent of the model's maximum speed
    int32_t VectorMarkPower;        // hundredths
    int32_t VectorMarkSpeed;        // hundredths
    int32_t VectorShallowCutPower;  // hundredths
    int32_t VectorDeepCutPower;     // hundredths
    int32_t VectorShallowCutSpeed;  // hundredths
    int32_t VectorDeepCutSpeed;     // hundredths
    int32_t EnhancedDefinition;     // tenths
    int32_t EnhancedContrast;       // tenths
    int32_t EnhancedDensity;        // tenths
    int32_t MaxCutDepth;            // micrometres, as stored
    // 1 when the values came from a row (or are fresh defaults), 0 when a
    // read found no row and filled in the defaults.
    int32_t stored;
};

// A power settings row as the editors keep it, one per power set.
struct PowerSetEntry {
    PowerSettingsRecord settings;
    uint8_t newRow;   // 1: the row still has to be inserted; 0: it exists
    uint8_t changed;  // 1: the row has to be written
};

inline constexpr int32_t kCalibrationSlots = 27;
// Slots 0..15 are stored (PWR_3D_CAL Val0..Val15); the rest live only in memory.
inline constexpr int32_t kStoredCalibrationSlots = 16;

// A material with everything the editors and the settings library use.
struct MaterialRecord {
    int32_t code;
    std::u16string name;  // in the current language
    int32_t VectorMarkPPI;
    int32_t VectorShallowCutDepth;  // micrometres
    int32_t VectorDeepCutDepth;     // micrometres
    int32_t VectorCutPPI;
    int32_t PrintMode;  // the material's print mode (MaterialPrintMode)
    int32_t TaperIndex;
    int32_t DitherType;         // 0 error diffusion, 1 halftone, 2 black and white
    int32_t PrintDirec;         // non-zero: upwards
    int32_t MaterialThickness;  // micrometres, from USER_SETTINGS
    int32_t ReductionWidth;
    int32_t RasterIntensity;      // percent, from USER_SETTINGS
    int32_t VectorMarkIntensity;  // percent, from USER_SETTINGS
    int32_t VectorCutIntensity;   // percent, from USER_SETTINGS
    int32_t EnhancedMode;         // 1 when 'T'
    int32_t FilterUtil;
    int32_t WarningFlags;  // bits 0..7 select the warning texts 8..15
    uint8_t Have3DEntry;   // 1 when the material has a PWR_3D_CAL row
    PowerSettingsRecord power;
    int32_t calibration[kCalibrationSlots];
    std::u16string Notes;
    uint8_t noExport;     // 1 when DoExport is 'F' (the material's cut flag)
    uint8_t namesStored;  // 1 when a MAT_NAMES row of the material exists
    int32_t ImageDensity;
};

void initPowerSettings(PowerSettingsRecord& record);
void initMaterial(MaterialRecord& record);

// A material code or category id with a UTF-8 name.
struct NameEntry {
    int32_t id;
    std::string name;
};
using NameList = std::deque<NameEntry>;

// Inserts before the first entry whose name sorts after the new one (byte
// order, a shorter name before a longer one that starts with it); entries
// with an equal name stay before the new one.
void insertSorted(NameList& list, NameEntry entry);

}  // namespace klv
