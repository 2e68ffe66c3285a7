#pragma once
// The control panel's job preview held against what the laser burnt: the
// burns drawn at the preview's scale onto its plot, the inked pixels of both
// compared (their extents and how far each covers the other), and the pair
// put side by side in one picture.
#include <cstdint>
#include <string>
#include <vector>

#include "harness/pictures/WindowPicture.h"
#include "simulator/program/BurnRecord.h"

namespace klv::e2e {

// A rectangle of pixels, right and bottom outside it.
struct PixelBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// The preview's plot: its white rectangle, found on a picture of the
// control showing the whole field with the job in a corner of it (the
// ruler bands are black, the control around them dark grey). Empty when
// there is none.
PixelBox FindPreviewPlot(const test::WindowPicture& preview);

// The pixels of the plot the preview inks (anything darker than paper).
size_t CountInkedPixels(const test::WindowPicture& preview, const PixelBox& plot);

// The part of the field the plot shows, in steps (mils).
struct ShownField {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct PreviewBurnAgreement {
    PixelBox inked;                // the preview's inked pixels in the plot
    PixelBox burnt;                // the burns drawn at the preview's scale
    size_t inkedPixels = 0;        // pixels the preview inks
    size_t burntPixels = 0;        // preview pixels the laser burnt
    double burntOnInk = 0;         // share of the burnt pixels the preview inks
    double inkBurnt = 0;           // share of the inked pixels the laser burnt
    int32_t ExtentsApart() const;  // the largest distance between the two boxes' edges, pixels
};

// Holds the preview's plot (`plot` in `preview`, showing `shown`) against
// `burns` (position counts); a pixel counts as matched when the other has
// one within a pixel either way (the preview averages raster pixels into
// screen pixels). Writes the pair, the plot left and the burns drawn at its
// scale right, to `pairPng`; false with `error` set when it cannot.
bool ComparePreviewWithBurns(const test::WindowPicture& preview, const PixelBox& plot,
                             const ShownField& shown, const std::vector<sim::Burn>& burns,
                             const std::string& pairPng, PreviewBurnAgreement& out, std::string& error);

}  // namespace klv::e2e
