/*
 * Holds the arithmetic behind placing a job: conversion between page units and window pixels, the
 * focus target, and the box with its nine handles. PlotView scales between the shown page area and
 * the plot rectangle, and the focus functions build on it. HandlesAround lays out the points that
 * HitHandle and ZoneAt test, and the handle index found also selects the point in ReferencePoint.
 * RelocationFor turns a wanted position into a shift that LimitRelocation keeps within the field.
 */
#include "Control/panel/view/ModeGeometry.h"

#include <cstdio>
#include <cstdlib>

#include "common/framework/Numeric.h"

namespace klv {
namespace {

// The factor from mils to millimetres: 1000 mils x 0.0254 = 25.4 mm.
constexpr double kFocusInchesPerMm = 0.0254;
constexpr int32_t kFocusMilsPerInch = 1000;
constexpr int32_t kHandleOutside = 5;  // pixels between the box and its edge handles
// Measured from the handle's point, which lies 5 pixels outside the box, so an edge handle is
// still hit up to 10 pixels inside it.
constexpr int32_t kHandleReach = 15;   // pixels either way that still hit a handle
constexpr int kBandShare = 4;          // the border bands are a quarter of the box
constexpr size_t kFocusTextChars = 64;
// On a small box the reach of several handles overlaps and the first match wins: the top row, the
// bottom row from the left, the two sides, and the centre last.
constexpr int kHitOrder[kHandles] = {0, 1, 2, 6, 5, 4, 7, 3, 8};

// These values index Handles::at and appear as numbers in kHitOrder, so a change of order must be
// made there too.
enum HandleIndex : int {
    kTopLeft = 0,
    kTopMiddle,
    kTopRight,
    kRightMiddle,
    kBottomRight,
    kBottomMiddle,
    kBottomLeft,
    kLeftMiddle,
    kCentre
};

// An empty page range gives a ratio of 0 instead of a division by zero; UnitsOfPixels in turn
// answers 0 for that ratio.
double PixelRatio(int32_t pixels, int32_t units) {
    return units != 0 ? static_cast<double>(pixels) / units : 0.0;
}

int32_t UnitsOfPixels(int32_t pixels, double perUnit) {
    return perUnit > 0 ? RoundToInt(pixels / perUnit) : 0;
}

// The middle as the box's reference handles take it: left + (width + 1) / 2.
int32_t BoxMiddle(int32_t low, int32_t high) { return low + (high - low + 1) / 2; }

}  // namespace

double PlotView::PixelsPerUnitX() const { return PixelRatio(plot.Width(), shown.Width()); }
double PlotView::PixelsPerUnitY() const { return PixelRatio(plot.Height(), shown.Height()); }

// The right and bottom edges are outside, so a plot from 10 to 110 holds 100 pixel columns.
bool PlotView::Contains(ViewPoint w) const {
    return w.x >= plot.left && w.x < plot.right && w.y >= plot.top && w.y < plot.bottom;
}

// With the plot at 10, the page shown from 1000 and half a pixel per unit, page x 1200 lands at 10
// + 200 x 0.5 = 110.
ViewPoint PlotView::ToWindow(ViewPoint page) const {
    return {plot.left + RoundToInt((static_cast<double>(page.x) - shown.left) * PixelsPerUnitX()),
            plot.top + RoundToInt((static_cast<double>(page.y) - shown.top) * PixelsPerUnitY())};
}

ViewPoint PlotView::ToPage(ViewPoint w) const {
    const double px = PixelsPerUnitX(), py = PixelsPerUnitY();
    // The shown edge in whole pixels first, as the target under the cursor
    // has always been measured.
    const int32_t x = w.x - plot.left + RoundToInt(shown.left * px);
    // The inverse of ToWindow up to rounding: window x 110 in that example gives 110 - 10 + 500 =
    // 600 pixels, and 600 / 0.5 = 1200.
    const int32_t y = w.y - plot.top + RoundToInt(shown.top * py);
    return {UnitsOfPixels(x, px), UnitsOfPixels(y, py)};
}

// Converts a distance, so neither the plot's origin nor the shown edge enters.
ViewPoint PlotView::PixelsToUnits(ViewPoint pixels) const {
    return {UnitsOfPixels(pixels.x, PixelsPerUnitX()), UnitsOfPixels(pixels.y, PixelsPerUnitY())};
}

// target is left untouched on false. For a rotary job the cursor chooses x alone, and y is the
// given axis.
bool FocusTargetAt(const PlotView& view, ViewPoint cursor, bool rotary, int32_t rotaryAxisY,
                   ViewPoint& target) {
    if (!view.Contains(cursor) || view.shown.Width() <= 0 || view.shown.Height() <= 0) return false;
    target = view.ToPage(cursor);
    if (rotary) target.y = rotaryAxisY;
    return true;
}

// The rotary mark sits at half the plot's height, whatever the target's y.
ViewPoint FocusMarkAt(const PlotView& view, ViewPoint target, bool rotary) {
    ViewPoint mark = view.ToWindow(target);
    if (rotary) mark.y = view.plot.top + view.plot.Height() / 2;
    return mark;
}

std::u16string FocusTargetText(ViewPoint target, bool metric) {
    char text[kFocusTextChars];
    if (metric) {
        std::snprintf(text, sizeof text, "%0.1fmm, %0.1fmm", target.x * kFocusInchesPerMm,
                      target.y * kFocusInchesPerMm);
    } else {
        const auto part = [](int32_t v) { return static_cast<unsigned>(std::abs(v % kFocusMilsPerInch)); };
        std::snprintf(text, sizeof text, "%0d.%03u\", %0d.%03u\"", target.x / kFocusMilsPerInch,
                      part(target.x), target.y / kFocusMilsPerInch, part(target.y));
    }
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Takes the engraver's field first, then the job's, then the default; a pair with a zero in it is
// skipped as a whole, so width and height come from the same source before the rotary rule.
ViewPoint RelocationMaximum(const FieldFacts& f) {
    ViewPoint maximum{kDefaultFieldWidth, kDefaultFieldHeight};
    if (f.engravingWidth != 0 && f.engravingHeight != 0) {
        maximum = {f.engravingWidth, f.engravingHeight};
    } else if (f.hasJob && f.jobFieldWidth != 0 && f.jobFieldHeight != 0) {
        maximum = {f.jobFieldWidth, f.jobFieldHeight};
    }
    // A rotary job's height is its own circumference, whatever the engraver.
    if (f.hasJob && f.rotary && f.jobFieldHeight != 0) maximum.y = f.jobFieldHeight;
    return maximum;
}

Handles HandlesAround(const ViewRect& b) {
    const int32_t left = b.left - kHandleOutside, right = b.right + kHandleOutside;
    const int32_t top = b.top - kHandleOutside, bottom = b.bottom + kHandleOutside;
    const int32_t midX = BoxMiddle(b.left, b.right), midY = BoxMiddle(b.top, b.bottom);
    Handles h;
    h.at[kTopLeft] = {left, top};
    h.at[kTopMiddle] = {midX, top};
    h.at[kTopRight] = {right, top};
    h.at[kRightMiddle] = {right, midY};
    h.at[kBottomRight] = {right, bottom};
    h.at[kBottomMiddle] = {midX, bottom};
    h.at[kBottomLeft] = {left, bottom};
    h.at[kLeftMiddle] = {left, midY};
    h.at[kCentre] = {midX, midY};
    return h;
}

// The reach is a square and includes its border: 15 pixels away on both axes still hits.
int HitHandle(const Handles& handles, ViewPoint p) {
    for (int handle : kHitOrder) {
        const ViewPoint at = handles.at[handle];
        if (std::abs(p.x - at.x) <= kHandleReach && std::abs(p.y - at.y) <= kHandleReach) return handle;
    }
    return kNoHandle;
}

// Handles are tested first because they reach both outside the box and over its bands.
BoxZone ZoneAt(const ViewRect& b, const Handles& handles, ViewPoint p) {
    if (HitHandle(handles, p) != kNoHandle) return BoxZone::kHandle;
    if (p.x < b.left || p.x >= b.right || p.y < b.top || p.y >= b.bottom) return BoxZone::kOther;
    const int32_t bandX = b.Width() / kBandShare, bandY = b.Height() / kBandShare;
    // In a box 100 pixels wide the side bands cover the first and last 25, leaving the middle 50
    // as kOther unless the top or bottom band covers it.
    const bool band =
        p.x < b.left + bandX || p.x >= b.right - bandX || p.y < b.top + bandY || p.y >= b.bottom - bandY;
    return band ? BoxZone::kBand : BoxZone::kOther;
}

// Starts from the middle and moves just the axes the handle lies on: a corner sets both, an edge
// handle one, and the centre or another index none.
ViewPoint ReferencePoint(const ViewRect& b, int handle, ViewPoint relocation) {
    ViewPoint p{BoxMiddle(b.left, b.right), BoxMiddle(b.top, b.bottom)};
    if (handle == kTopLeft || handle == kBottomLeft || handle == kLeftMiddle) p.x = b.left;
    if (handle == kTopRight || handle == kRightMiddle || handle == kBottomRight) p.x = b.right;
    if (handle == kTopLeft || handle == kTopMiddle || handle == kTopRight) p.y = b.top;
    if (handle == kBottomRight || handle == kBottomMiddle || handle == kBottomLeft) p.y = b.bottom;
    return {p.x + relocation.x, p.y + relocation.y};
}

int32_t LimitRelocation(int32_t relocation, int32_t low, int32_t high, int32_t maximum) {
    // The box's far edge first, its near edge last: a box wider than the
    // field keeps its near edge at 0.
    const int64_t farLimit = static_cast<int64_t>(maximum) - high;
    const int64_t nearLimit = -static_cast<int64_t>(low);
    int64_t limited = relocation;
    if (limited > farLimit) limited = farLimit;
    // For a box from 0 to 30000 in that field the far limit is -6000, and this second test brings
    // the shift back to 0.
    if (limited < nearLimit) limited = nearLimit;
    return static_cast<int32_t>(limited);
}

// Finds the shift that puts the reference at value: 3000 for a reference at 1000 asks for 2000,
// which the limits may then reduce.
int32_t RelocationFor(int32_t value, int32_t reference, int32_t low, int32_t high, int32_t maximum) {
    const int64_t wanted = static_cast<int64_t>(value) - reference;
    // Clamped before narrowing, so an extreme entry keeps its direction instead of wrapping to the
    // other sign.
    const int32_t bounded = wanted > INT32_MAX   ? INT32_MAX
                            : wanted < INT32_MIN ? INT32_MIN
                                                 : static_cast<int32_t>(wanted);
    return LimitRelocation(bounded, low, high, maximum);
}

}  // namespace klv
