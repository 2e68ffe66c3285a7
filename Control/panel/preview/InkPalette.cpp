/*
 * Turns a pen's colour and power table into the ink each raster level puts on the preview, and
 * picks the table that shading uses. ChoosePreviewPowerTable tries its sources in a fixed order,
 * fills the caller's array and reports which one served. BuildInkPalette then scales the pen's
 * complement colour by that array. Neither function keeps state, but the choice may make the page
 * reader build its power levels.
 */
#include "Control/panel/preview/InkPalette.h"

#include <algorithm>
#include <cstring>

#include "Control/jobs/processor/PJP.h"

namespace klv {

namespace {

constexpr uint32_t kStampPerLevel = 4;  // per mille per level of a rubber stamp
constexpr int32_t kPrintModeStamp = 3;

// Level 0 is not counted: a table with power only there still sends the choice on to the next
// source.
bool GivesPower(const uint32_t* table) {
    return std::any_of(table + 1, table + kRasterLevels, [](uint32_t v) { return v != 0; });
}

}  // namespace

bool BuildInkPalette(const uint32_t (&table)[kRasterLevels], uint32_t penColor, uint32_t penPower,
                     InkPalette& palette) {
    // This limit also keeps the products below within eight bits: 255 * 1000 / 1000 is at most
    // 255.
    if (std::any_of(table, table + kRasterLevels, [](uint32_t v) { return v > kFullPowerPerMille; }))
        return false;
    if (std::all_of(table, table + kRasterLevels, [](uint32_t v) { return v == 0; })) return false;
    if (penPower == 0) {
        palette = InkPalette{};
        return true;
    }
    // Ink is the complement of the colour: pure red (0x0000FF) gives 0, 255, 255, and a level of
    // 500 per mille then takes 127 from green and blue.
    const uint32_t red = kInkComponentMax - (penColor & 0xFF);
    const uint32_t green = kInkComponentMax - ((penColor >> 8) & 0xFF);
    const uint32_t blue = kInkComponentMax - ((penColor >> 16) & 0xFF);
    for (int i = 0; i < kRasterLevels; ++i) {
        const uint32_t v = table[i];
        palette.levels[i] = {static_cast<uint8_t>(red * v / kFullPowerPerMille),
                             static_cast<uint8_t>(green * v / kFullPowerPerMille),
                             static_cast<uint8_t>(blue * v / kFullPowerPerMille)};
    }
    return true;
}

PowerTableSource ChoosePreviewPowerTable(PJP& page, int32_t printMode, const uint32_t* runningTable,
                                         uint32_t (&table)[kRasterLevels]) {
    if (printMode == kPrintModeStamp) {
        for (int i = 0; i < kRasterLevels; ++i) table[i] = std::min(i * kStampPerLevel, kFullPowerPerMille);
        return PowerTableSource::StampRamp;
    }
    // A running job's table that gives no level power (a processor whose
    // levels were never built) would leave the drawing white: the page's own
    // choice stands in for it.
    if (runningTable != nullptr && GivesPower(runningTable)) {
        // The parameter is a reference to an array, so sizeof covers all 256 entries; runningTable
        // must point to as many.
        std::memcpy(table, runningTable, sizeof table);
        return PowerTableSource::RunningJob;
    }
    if (GivesPower(page.PowerTable())) {
        std::memcpy(table, page.PowerTable(), sizeof table);
        return PowerTableSource::PagePowerTable;
    }
    // The page's table is read again after this call, so its own record has to be tried first.
    page.BuildPowerLevels();
    if (GivesPower(page.PowerTable())) {
        std::memcpy(table, page.PowerTable(), sizeof table);
        return PowerTableSource::ProcessorDefaults;
    }
    for (int i = 0; i < kRasterLevels; ++i)
        table[i] = static_cast<uint32_t>(i) * kFullPowerPerMille / (kRasterLevels - 1);
    return PowerTableSource::LevelRamp;
}

}  // namespace klv
