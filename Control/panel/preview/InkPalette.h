#pragma once
// The ink each raster level of a pen puts on the preview, and the power table
// the preview shades raster levels with.
#include <cstdint>

namespace klv {

// The largest value of one 8-bit colour component.
constexpr uint32_t kInkComponentMax = 255;

class PJP;

constexpr int kRasterLevels = 256;
constexpr uint32_t kFullPowerPerMille = 1000;

// Ink amounts of one level: how much the level takes away from white, per
// colour component 0..255.
struct Ink {
    uint8_t red = 0, green = 0, blue = 0;
};

struct InkPalette {
    Ink levels[kRasterLevels] = {};
};

// Builds the palette of a pen from a per-mille power table and the pen's
// display colour (COLORREF, 0x00BBGGRR) and power (tenths of a percent).
// A table with a value above 1000, or all zero, leaves the palette as it
// is (false); a pen of power 0 draws nothing (every entry 0).
bool BuildInkPalette(const uint32_t (&table)[kRasterLevels], uint32_t penColor, uint32_t penPower,
                     InkPalette& palette);

// What the preview shades a page's raster levels with.
enum class PowerTableSource {
    StampRamp,          // rubber stamp: level x 4, at most 1000
    RunningJob,         // the display processor's table while the job runs
    PagePowerTable,     // the page's own POWERTABLE record
    ProcessorDefaults,  // the processor's power levels of the current pen
    LevelRamp,          // none of those gave a level any power: level x 1000 / 255
};

// The table of a page read by `page` (its header parsed): the stamp ramp for
// print mode 3, else the running job's table when it gives a level power, else the
// page's own POWERTABLE record when it gave a level power, else the
// processor's defaults (BuildPowerLevels) when they do, else a ramp by level,
// so that a raster page with nothing running is never previewed white.
PowerTableSource ChoosePreviewPowerTable(PJP& page, int32_t printMode, const uint32_t* runningTable,
                                         uint32_t (&table)[kRasterLevels]);

}  // namespace klv
