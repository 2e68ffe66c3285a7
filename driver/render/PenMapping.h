#pragma once
// Which of the eight pens a drawing colour belongs to, and what a pass does
// with it: the colour-to-pen mapping, the pass tests of a pen, the colour an
// object is drawn in, and the bookkeeping the drawing calls leave for the
// band work (pens used per band, content extents per band line).
#include <cstdint>

namespace klv {

struct PDEV;

// Colours are 0x00RRGGBB, the drawing surface's order.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr int32_t kNoPen = 0;    // white: nothing to engrave
constexpr int32_t kGreyPen = 1;  // black: engraves grey levels

// Pen n's colour; entry 0 is white (no pen).
extern const uint32_t PenColorTable[9];

int32_t MatchPenColor(uint32_t color);
// The grey of a colour, in all three channels.
uint32_t ColorToGray(uint32_t color);

bool bShouldRaster(const PDEV& pdev, int32_t pen);
bool bShouldVector(const PDEV& pdev, int32_t pen);
// The colour an object of this colour is drawn in during the current pass.
uint32_t AdjustBGRColor(const PDEV& pdev, uint32_t color);

// Preview-pass choices: whether to draw and in which colour. Both mark the
// pens they engrave as used in the current band.
struct PreviewColor {
    bool draw;
    uint32_t color;
};
PreviewColor AdjustBrushColor(PDEV& pdev, uint32_t color);  // filled objects, text, bitmaps
PreviewColor AdjustPenColor(PDEV& pdev, uint32_t color);    // thin strokes

// A stroke is thin (a vector candidate) when thin lines are forced, when it
// has no line attributes, or when they are cosmetic.
bool IsLineThin(const PDEV& pdev, bool hasAttributes, bool geometric);

void RecordPenUsage(PDEV& pdev, int32_t pen);

struct PixelRect {
    int32_t left;
    int32_t top;
    int32_t right;   // exclusive
    int32_t bottom;  // exclusive
};
PixelRect NormalizeRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
PixelRect IntersectRect(const PixelRect& a, const PixelRect& b);
// Widens the content extents of the band lines the rectangle covers, within
// the band's active area.
void RecordDrawExtents(PDEV& pdev, const PixelRect& rect);
// y at x on the line through (x0, y0) and (x1, y1); y0 when the line is vertical.
double InterpolateLine(double x, double x0, double y0, double x1, double y1);

}  // namespace klv
