#pragma once
// One raster line of a page reduced to one row of screen pixels: the part of
// the line inside the shown rectangle is copied into the line buffer, then
// each screen pixel averages the inks of the raster pixels it covers.
#include <cstddef>
#include <cstdint>

#include "Control/jobs/pages/JobPage.h"
#include "Control/panel/preview/InkPalette.h"
#include "Control/panel/preview/PreviewCanvas.h"

namespace klv {

// Job stream coordinates are in 1/16 step: a step is the coordinate shifted
// right by this, after adding half a step to round to the nearest.
constexpr int kStreamSixteenthShift = 4;
constexpr int64_t kStreamHalfSixteenth = 8;

// One raster line of the widest field at one step per pixel, and one more.
constexpr size_t kLineBufferBytes = 128001;

// Where the shown part of a page lies on the canvas.
struct RasterPlacement {
    JobRect shown = {};          // page steps
    JobRect plot = {};           // canvas pixels
    int32_t stepsPerPixel = 1;   // raster pixel width in steps (at least 1)
    double rasterPerScreen = 1;  // raster pixels per screen pixel
    int32_t relocationX = 0;     // steps
};

// A line: its first pixel's page X in 1/16 step (before the relocation), its
// level bytes.
struct RasterLineView {
    int32_t x16 = 0;
    const uint8_t* levels = nullptr;
    uint32_t count = 0;
};

// Draws the line on canvas row `row`. `lineBuffer` holds kLineBufferBytes;
// nothing is written past its end whatever the line or the placement say.
// Pixels whose raster pixels are all of level 0 stay as they are. False when
// nothing of the line lies in the plot.
bool DrawRasterRow(const PreviewCanvas& canvas, int32_t row, const RasterLineView& line,
                   const RasterPlacement& place, const InkPalette& palette, uint8_t* lineBuffer);

}  // namespace klv
