#pragma once
// What the laser burnt, drawn from the engraver simulator's record of the
// head's path, and held against what the job stream says should be burnt.
#include <cstdint>
#include <vector>

#include "harness/picture/PngWriter.h"
#include "harness/picture/ScanPicture.h"

namespace klv::picture {

// One step the engraver ran with the laser on, as it ran it: where the head
// got to (position counts), how long the laser fired and how long the step
// took. The pulse is the laser's on-time, which the job's power sets: the
// energy the step puts into the material. The step's length only says how
// fast the head went, which marks nothing by itself.
struct BurnStep {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t pulse = 0;  // dwell units the laser fired
    uint32_t dwell = 0;  // dwell units of the step
};

// Burnt pixels of a page, `countsPerPixel` position counts a pixel, with the
// energy each pixel took: the laser's on-time summed over the pixel's steps
// (dwell units; 0 = not burnt). That, not the head's speed, marks the
// material: a fill burnt evenly while the head speeds up and slows down
// comes out even.
struct BurnMap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint64_t> energy;
    uint64_t At(int32_t x, int32_t y) const { return energy[static_cast<size_t>(y) * width + x]; }
};

BurnMap MapBurns(const std::vector<BurnStep>& steps, int32_t countsPerPixel, int32_t width, int32_t height);
// The same drawn one step at a time, as the laser runs, into a map of the
// page's size (all 0 to begin with).
BurnMap EmptyBurnMap(int32_t width, int32_t height);
void AddBurn(BurnMap& map, const BurnStep& step, int32_t countsPerPixel);

// Scorched wood on white: darker where the pixel took more energy, measured
// against the page's fullest burns (a few pixels where a cut crosses a fill
// or the head turns take far more, and are drawn as dark as the fullest).
RgbImage RenderBurns(const BurnMap& burns);

// Which pixels the job says are burnt: every raster pen's levels above 0
// (pens in `skipPens` are never engraved) and every polyline, one pixel wide.
std::vector<uint8_t> ExpectedBurns(const PageLevels& levels, const std::vector<int32_t>& skipPens);

// How the two agree within the mechanics' tolerance: a pixel counts as
// matched when the other picture has one within `slackX` pixels along the
// line (lead-in, tweak) and `slackY` across.
struct BurnAgreement {
    size_t expected = 0;  // pixels the job burns
    size_t burnt = 0;     // pixels the laser burnt
    double covered = 0;   // share of the expected pixels the laser burnt
    double stray = 0;     // share of the burnt pixels the job does not burn
};
BurnAgreement CompareBurns(const std::vector<uint8_t>& expected, const BurnMap& burns, int32_t slackX,
                           int32_t slackY);

}  // namespace klv::picture
