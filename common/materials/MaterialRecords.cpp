#include "common/materials/MaterialRecords.h"

#include <algorithm>

namespace klv {
namespace {

// Defaults of a fresh material: full raster power and speed, a light mark,
// full cutting power at half speed.
constexpr PowerSettingsRecord kDefaultPowerSettings = {
    0,      // RasterTweak
    10000,  // RasterPower: 100 %
    10000,  // RasterSpeed: 100 %
    1000,   // VectorMarkPower: 10 %
    1000,   // VectorMarkSpeed: 10 %
    10000,  // VectorShallowCutPower: 100 %
    10000,  // VectorDeepCutPower: 100 %
    500,    // VectorShallowCutSpeed: 5 %
    500,    // VectorDeepCutSpeed: 5 %
    0,      // EnhancedDefinition
    0,      // EnhancedContrast
    0,      // EnhancedDensity
    0,      // MaxCutDepth
    1,      // stored: fresh defaults count as stored
};

constexpr int32_t kDefaultPPI = 500;          // pulses per inch for marking and cutting
constexpr int32_t kDefaultImageDensity = 53;  // the settings block's density digit '5'

}  // namespace

void initPowerSettings(PowerSettingsRecord& record) { record = kDefaultPowerSettings; }

void initMaterial(MaterialRecord& record) {
    record.code = 0;
    record.name.clear();
    record.VectorMarkPPI = kDefaultPPI;
    record.VectorShallowCutDepth = 0;
    record.VectorDeepCutDepth = 0;
    record.VectorCutPPI = kDefaultPPI;
    record.PrintMode = 0;
    record.TaperIndex = 0;
    record.DitherType = 0;
    record.PrintDirec = 0;
    record.MaterialThickness = 0;
    record.ReductionWidth = 0;
    record.RasterIntensity = 0;
    record.VectorMarkIntensity = 0;
    record.VectorCutIntensity = 0;
    record.EnhancedMode = 0;
    record.FilterUtil = 0;
    record.WarningFlags = 0;
    record.Have3DEntry = 0;
    initPowerSettings(record.power);
    std::fill(std::begin(record.calibration), std::end(record.calibration), 0);
    record.Notes.clear();
    record.noExport = 0;
    record.namesStored = 0;
    record.ImageDensity = kDefaultImageDensity;
}

void insertSorted(NameList& list, NameEntry entry) {
    // std::string compares bytes as unsigned values, a prefix first.
    const auto after =
        std::upper_bound(list.begin(), list.end(), entry.name,
                         [](const std::string& name, const NameEntry& e) { return name < e.name; });
    list.insert(after, std::move(entry));
}

}  // namespace klv
