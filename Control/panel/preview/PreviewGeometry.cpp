/*
 * Computes the preview's rectangles, from the field and its place in the control to the page area
 * each zoom step shows. The functions work on plain values and keep no state; only ContentExtents
 * gathers points between calls. Sums and products run in 64 bits and are narrowed by Clamp64 on
 * return. The functions that grow a rectangle or zoom out end in KeepInside, which shifts a range
 * back into the field before it shortens it.
 */
#include "Control/panel/preview/PreviewGeometry.h"

#include <algorithm>
#include <cstdio>

#include "Control/queue/PrintJob.h"

namespace klv {

namespace {

// Saturates instead of wrapping, so an extreme rectangle stays at the int32 limits and does not
// change sign.
int32_t Clamp64(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Moves [low, high) inside [0, limit) keeping its length where it fits.
void KeepInside(int64_t& low, int64_t& high, int64_t limit) {
    // A range at least as long as the limit cannot be shifted inside, so it becomes the whole of
    // 0..limit.
    if (high - low >= limit) {
        low = 0;
        high = limit;
        return;
    }
    // With low -20 and high 80, high becomes 100 before low is set to 0, so the length stays 100.
    // The order matters, as high is corrected by the old low.
    if (low < 0) {
        high -= low;
        low = 0;
    }
    if (high > limit) {
        low -= high - limit;
        high = limit;
    }
}

// Zoom steps of a click, as fractions.
constexpr int64_t kZoomInNumerator = 3, kZoomInDenominator = 4;
// The inverse of the zoom-in step, so zooming in and out at one point returns to the same size
// apart from rounding.
constexpr int64_t kZoomOutNumerator = 4, kZoomOutDenominator = 3;
constexpr int32_t kPerMilleToPercent = 10;
// Below 10 % the zoom text shows a tenth.
constexpr int32_t kTenthsBelowPerMille = 100;

}  // namespace

JobPoint PreviewFieldSize(bool machineRunning, const JobPoint& engravingField, const PrintJob* job) {
    JobPoint field = kDefaultPreviewField;
    // Both sides must be non-zero; a half-reported engraving field falls through to the job's or
    // the default.
    if (machineRunning && engravingField.x != 0 && engravingField.y != 0)
        field = engravingField;
    else if (job != nullptr)
        field = {job->GetMachineFieldWidth(), job->GetMachineFieldHeight()};
    if (job != nullptr && job->GetFixture() == kFixtureRotary) field.y = job->GetMachineFieldHeight();
    return field;
}

// Compares the proportions by cross-multiplying, which needs no fractions. A control of 1230 x 530
// leaves 1200 x 500 beside the rulers; for a field of 24000 x 12000 the height decides, the width
// becomes 1000 and the plot runs from 130 to 1130.
JobRect PreviewPlotRect(int32_t controlWidth, int32_t controlHeight, const JobPoint& field) {
    const int64_t w = static_cast<int64_t>(controlWidth) - kRulerBand;
    const int64_t h = static_cast<int64_t>(controlHeight) - kRulerBand;
    if (w <= 0 || h <= 0 || field.x <= 0 || field.y <= 0) return {};
    if (w * field.y > h * field.x) {
        // Relatively wider than the field: the height fills the control.
        const int64_t width = h * field.x / field.y;
        // Adding the band before halving centres the plot in the space right of the ruler, not in
        // the whole control.
        const int64_t left = (controlWidth - width + kRulerBand) / 2;
        return {Clamp64(left), kRulerBand, Clamp64(left + width), Clamp64(kRulerBand + h)};
    }
    const int64_t height = w * field.y / field.x;
    const int64_t top = (controlHeight - height + kRulerBand) / 2;
    return {kRulerBand, Clamp64(top), Clamp64(kRulerBand + w), Clamp64(top + height)};
}

bool SameRect(const JobRect& a, const JobRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void ContentExtents::Add(int32_t x, int32_t y) {
    // The first point replaces the initial zero rectangle; merging with it would pull the extents
    // to the origin.
    if (empty_) {
        rect_ = {x, y, x, y};
        empty_ = false;
        return;
    }
    rect_.left = std::min(rect_.left, x);
    rect_.top = std::min(rect_.top, y);
    rect_.right = std::max(rect_.right, x);
    rect_.bottom = std::max(rect_.bottom, y);
}

JobRect ContentExtents::OptimalZoom(int32_t stepsPerInchX, int32_t stepsPerInchY,
                                    const JobPoint& field) const {
    if (empty_ || field.x <= 0 || field.y <= 0) return WholeField(field);
    // Extents of 100..300 with at least 1000 steps become -300..700 around the centre 200, and
    // KeepInside then moves them to 0..1000. A range that is already long enough is only kept
    // inside.
    const auto widen = [](int64_t& low, int64_t& high, int64_t least, int64_t limit) {
        if (high - low < least) {
            const int64_t centre = (low + high) / 2;
            low = centre - least / 2;
            high = low + least;
        }
        KeepInside(low, high, limit);
    };
    int64_t left = rect_.left, right = rect_.right, top = rect_.top, bottom = rect_.bottom;
    widen(left, right, std::max(stepsPerInchX, 1), field.x);
    widen(top, bottom, std::max(stepsPerInchY, 1), field.y);
    return {Clamp64(left), Clamp64(top), Clamp64(right), Clamp64(bottom)};
}

// For a field of 24000 x 12000, a rectangle of 2000 x 500 lacks 500 steps of height and gets 250
// above and 250 below. An odd step goes to the bottom or right. Near the field's edge the result
// is shifted, and a side longer than the field is cut, so the proportions can then differ.
JobRect GrowToFieldProportions(const JobRect& rect, const JobPoint& field) {
    if (field.x <= 0 || field.y <= 0) return rect;
    int64_t left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
    // An empty side counts as one step, so flat content can still be compared and widened.
    const int64_t w = std::max<int64_t>(right - left, 1), h = std::max<int64_t>(bottom - top, 1);
    if (w * field.y > h * field.x) {
        const int64_t missing = w * field.y / field.x - h;
        top -= missing / 2;
        bottom += missing - missing / 2;
    } else {
        const int64_t missing = h * field.x / field.y - w;
        left -= missing / 2;
        right += missing - missing / 2;
    }
    KeepInside(left, right, field.x);
    KeepInside(top, bottom, field.y);
    return {Clamp64(left), Clamp64(top), Clamp64(right), Clamp64(bottom)};
}

JobRect GrowToOneRasterPixel(const JobRect& rect, int32_t plotWidth, int32_t stepsPerPixel,
                             const JobPoint& field) {
    // A plot 1000 pixels wide with 2 steps per raster pixel needs at least 2000 steps, so a
    // rectangle of 1000 x 500 grows to 2000 x 1000.
    const int64_t least = static_cast<int64_t>(std::max(plotWidth, 0)) * std::max(stepsPerPixel, 1);
    const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
    // An empty or reversed width is returned as it came, which also keeps the division by w below
    // from meeting zero.
    if (w >= least || w <= 0) return rect;
    // Height grows in the same proportion, so the picture keeps its shape.
    const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
    const int64_t grownH = h * least / w;
    int64_t left = rect.left - (least - w) / 2, right = left + least;
    int64_t top = rect.top - (grownH - h) / 2, bottom = top + grownH;
    KeepInside(left, right, field.x);
    KeepInside(top, bottom, field.y);
    return {Clamp64(left), Clamp64(top), Clamp64(right), Clamp64(bottom)};
}

// The distance from the point to the left and top edges shrinks by the same 3/4 as the size. With
// 0..1000 shown and the point at 800, the result is 200..950, and the point stays at 80 % of the
// width.
JobRect ZoomInAround(const JobRect& shown, const JobPoint& point) {
    const int64_t w =
        (static_cast<int64_t>(shown.right) - shown.left) * kZoomInNumerator / kZoomInDenominator;
    const int64_t h =
        (static_cast<int64_t>(shown.bottom) - shown.top) * kZoomInNumerator / kZoomInDenominator;
    int64_t left =
        point.x + (static_cast<int64_t>(shown.left) - point.x) * kZoomInNumerator / kZoomInDenominator;
    int64_t top =
        point.y - (static_cast<int64_t>(point.y) - shown.top) * kZoomInNumerator / kZoomInDenominator;
    // Takes effect for a point right of the shown area: at 1200 the range would be 300..1050 and
    // is moved back to 250..1000.
    if (left + w > shown.right) left = shown.right - w;
    if (top + h > shown.bottom) top = shown.bottom - h;
    return {Clamp64(left), Clamp64(top), Clamp64(left + w), Clamp64(top + h)};
}

JobRect ZoomOutAround(const JobRect& shown, const JobPoint& point, const JobPoint& field) {
    const int64_t w =
        (static_cast<int64_t>(shown.right) - shown.left) * kZoomOutNumerator / kZoomOutDenominator;
    const int64_t h =
        (static_cast<int64_t>(shown.bottom) - shown.top) * kZoomOutNumerator / kZoomOutDenominator;
    // One side that is too long is enough to show the whole field, because cutting that side alone
    // would change the proportions.
    if (w > field.x || h > field.y) return WholeField(field);
    // Undoes the zoom-in step: 200..950 around 800 gives 0..1000 again.
    int64_t left =
        point.x - (static_cast<int64_t>(point.x) - shown.left) * kZoomOutNumerator / kZoomOutDenominator;
    int64_t top =
        point.y - (static_cast<int64_t>(point.y) - shown.top) * kZoomOutNumerator / kZoomOutDenominator;
    int64_t right = left + w, bottom = top + h;
    KeepInside(left, right, field.x);
    KeepInside(top, bottom, field.y);
    return {Clamp64(left), Clamp64(top), Clamp64(right), Clamp64(bottom)};
}

std::u16string ZoomText(std::u16string_view label, int32_t zoomPerMille) {
    char number[32];
    // Both forms cut off and do not round: 1509 per mille shows as 150 %.
    if (zoomPerMille < kTenthsBelowPerMille)
        std::snprintf(number, sizeof number, ": %0d.%01d%%   ", zoomPerMille / kPerMilleToPercent,
                      zoomPerMille % kPerMilleToPercent);
    else
        std::snprintf(number, sizeof number, ": %d%%   ", zoomPerMille / kPerMilleToPercent);
    std::u16string text(label);
    // The formatted number is plain ASCII, so widening each char gives the right UTF-16 unit.
    for (const char* c = number; *c != '\0'; ++c) text += static_cast<char16_t>(*c);
    return text;
}

}  // namespace klv
