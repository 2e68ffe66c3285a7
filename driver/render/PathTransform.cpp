/*
 * Turns device points into engraver coordinates in two stages. The setup works out the page's
 * size, the machine's field and the smaller of the two as limits; the transform then clamps,
 * converts, mirrors, orients and scales each point with those values. The order of the steps
 * matters, because mirroring and flipping subtract from limits that the point must already be
 * within.
 */
#include "driver/render/PathTransform.h"

#include <algorithm>
#include <cmath>

#include "driver/render/Pdev.h"

namespace klv {
namespace {

constexpr int32_t kFirstUpwardGeneration = 7;
constexpr int32_t kUnitScale = 10000;  // VectorXScale of 1.0
constexpr double kScaleUnit = 0.0001;
constexpr double kPerThousand = 0.001;  // step divisor x resolution is per 1000 mils

// Halves go up for values that are not negative: 2.5 becomes 3.
int32_t Round(double v) { return static_cast<int32_t>(std::trunc(v + 0.5)); }

// A scale of zero or less leaves the value alone, as 10000 does; 12500 turns 800 into 1000. The
// product is taken in 64 bits so that it cannot overflow.
int32_t Scaled(int32_t value, int32_t scale) {
    if (scale == kUnitScale || scale <= 0) return value;
    return Round(static_cast<double>(int64_t{scale} * value) * kScaleUnit);
}

}  // namespace

PathTransform SetupPathTransform(const PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    PathTransform t{};
    t.pageX16 = PageWidthPixels(dm) * kSixteenths;
    t.pageY16 = PageHeightLines(dm) * kSixteenths;
    t.pixelPitch = dm.PixelPitch;
    t.linePitch = dm.LinePitch;
    t.portrait = dm.dm.dmOrientation == kPortrait;
    t.mirror = dm.Mirror != 0;
    t.upwardY = dm.Model.Generation < kFirstUpwardGeneration;
    t.rotary = dm.Rotary != 0;
    t.scaleX = dm.VectorXScale;
    t.scaleY = dm.VectorYScale;
    const int32_t pageX = Round(t.pageX16 * dm.PixelPitch);
    const int32_t pageY = Round(t.pageY16 * dm.LinePitch);
    if (!t.portrait) {
        t.fieldX = dm.Model.FieldWidthMils * kSixteenths;
        // On the rotary axis the page's own length stands in for the field's height, so the field
        // does not cut it short.
        t.fieldY = t.rotary ? pageY : dm.Model.FieldHeightMils * kSixteenths;
        t.stepFactor = static_cast<double>(int64_t{dm.LpiStepDivisor} * dm.dm.dmYResolution) * kPerThousand;
    } else {
        // A portrait page lies turned on the field, so the field's width bounds the page's height
        // and the other way round.
        t.fieldY = dm.Model.FieldWidthMils * kSixteenths;
        t.fieldX = t.rotary ? pageX : dm.Model.FieldHeightMils * kSixteenths;
        t.stepFactor = static_cast<double>(int64_t{dm.DpiStepDivisor} * dm.dm.dmPrintQuality) * kPerThousand;
    }
    t.limitX = std::min(pageX, t.fieldX);
    t.limitY = std::min(pageY, t.fieldY);
    return t;
}

PathPoint TransformPathPoint(const PathTransform& t, int32_t px, int32_t py) {
    // Pixel n lies at (n + 1) pitches, as the raster lines place it.
    const auto a =
        static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(int64_t{px} + kSixteenths, 0), t.pageX16));
    const auto b =
        static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(int64_t{py} + kSixteenths, 0), t.pageY16));
    int32_t e = std::max(Round(t.pixelPitch * a), 0);
    int32_t f = std::max(Round(t.linePitch * b), 0);
    e = std::min(e, t.limitX);
    f = std::min(f, t.limitY);
    // Mirrors within the usable extent, not the full page, so the result stays between 0 and
    // limitX.
    if (t.mirror) e = t.limitX - e;
    PathPoint out{};
    if (!t.portrait) {
        out.x = e;
        out.y = t.upwardY ? t.fieldY - f : f;
    } else {
        out.x = t.fieldY - f;
        out.y = t.upwardY ? t.fieldX - e : e;
    }
    // Comes after the flip, which works in 1/16 mil, and before the vector scale, which then
    // applies to motor steps.
    if (t.rotary) out.y = Round(out.y * t.stepFactor);
    out.x = Scaled(out.x, t.scaleX);
    out.y = Scaled(out.y, t.scaleY);
    return out;
}

}  // namespace klv
