/*
 * Converts between window pixels and job steps for one preview. Set must come first: it stores
 * both rectangles and derives the scales, which the conversions then only read.
 */
#include "Control/queue/DisplayTransform.h"

#include "common/framework/Numeric.h"

namespace klv {

namespace {

// Below this many pixels per step a scale is taken as unset.
constexpr double kSmallestScale = 0.0000001;
constexpr int64_t kPerMille = 1000;

// Subtracts in 64 bits and limits the result, as two int32 edges can lie further apart than an
// int32 holds: -2147483648 to 1 gives INT32_MAX.
int32_t Span(int32_t low, int32_t high) {
    const int64_t span = static_cast<int64_t>(high) - low;
    if (span > INT32_MAX) return INT32_MAX;
    if (span < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(span);
}

}  // namespace

int32_t DisplayTransform::Set(const JobRect& plot, const JobRect& shown, const JobPoint& field,
                              int32_t stepsPerPixelX) {
    plot_ = plot;
    shown_ = shown;
    plotWidth_ = Span(plot.left, plot.right);
    plotHeight_ = Span(plot.top, plot.bottom);
    shownWidth_ = Span(shown.left, shown.right);
    shownHeight_ = Span(shown.top, shown.bottom);
    // A plot of 400 pixels showing 8000 steps gives 0.05.
    if (shownWidth_ != 0) xScale_ = static_cast<double>(plotWidth_) / shownWidth_;
    if (shownHeight_ != 0) yScale_ = static_cast<double>(plotHeight_) / shownHeight_;
    if (field.x != 0) {
        // kPerMille makes the product 64 bits wide; 8000 steps shown of a 16000 field give 500.
        const int64_t zoom = shownWidth_ * kPerMille / field.x;
        zoomPerMille_ = zoom > INT32_MAX   ? INT32_MAX
                        : zoom < INT32_MIN ? INT32_MIN
                                           : static_cast<int32_t>(zoom);
    }
    rotaryFactor_ = field.y / kRotaryFactorBase;
    const int32_t stepsPerPixel = stepsPerPixelX != 0 ? stepsPerPixelX : 1;
    // 8000 steps on 400 pixels, at 2 steps per raster pixel, give 10.
    if (plotWidth_ != 0) rasterPerScreen_ = static_cast<double>(shownWidth_) / plotWidth_ / stepsPerPixel;
    return stepsPerPixel;
}

JobPoint DisplayTransform::WindowToSteps(int32_t x, int32_t y) const {
    JobPoint result{};
    // At scale 0.05, a point 100 pixels right of the plot's left edge gives 2000 steps.
    if (xScale_ > kSmallestScale) result.x = RoundToInt((static_cast<double>(x) - plot_.left) / xScale_);
    if (yScale_ > kSmallestScale) result.y = RoundToInt((static_cast<double>(y) - plot_.top) / yScale_);
    return result;
}

JobPoint DisplayTransform::StepsToWindow(int32_t dx, int32_t dy, bool rotary) const {
    JobPoint result{RoundToInt(xScale_ * dx), RoundToInt(yScale_ * dy)};
    // Y is rounded before the factor and again after it: 1012 steps at 0.05 become 51, and factor
    // 2 makes 102, where one rounding would give 101.
    if (rotary) result.y = RoundToInt(result.y * rotaryFactor_);
    return result;
}

int32_t DisplayTransform::StepYToWindowY(int32_t y, bool rotary) const {
    if (rotary) {
        // The factor applies before the shown top is taken off: y 2000, factor 2, shown top 1000,
        // scale 0.05 and plot top 10 give row 160.
        const int64_t row =
            static_cast<int64_t>(RoundToInt(RoundToInt(y * rotaryFactor_ - shown_.top) * yScale_)) +
            plot_.top;
        return row > INT32_MAX ? INT32_MAX : row < INT32_MIN ? INT32_MIN : static_cast<int32_t>(row);
    }
    // Both edges count as inside.
    if (y < shown_.top || y > shown_.bottom) return -1;
    const int64_t row =
        static_cast<int64_t>(RoundToInt((static_cast<double>(y) - shown_.top) * yScale_)) + plot_.top;
    return row > INT32_MAX ? INT32_MAX : static_cast<int32_t>(row);
}

}  // namespace klv
