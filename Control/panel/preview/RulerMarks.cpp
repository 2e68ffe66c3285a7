/*
 * Works out where a ruler's ticks, numbers and units label go, and draws nothing itself.
 * ComputeRulerUnits turns the shown page size into the unit's length and the whole pixels per
 * unit; MarkRuler takes such figures for one axis, placing the ticks and numbers and choosing the
 * subdivisions. PlaceUnitsLabel needs only the plot's edges. The functions keep no state between
 * calls.
 */
#include "Control/panel/preview/RulerMarks.h"

#include <cmath>

#include "Control/panel/preview/PreviewGeometry.h"
#include "common/framework/Numeric.h"

namespace klv {

namespace {

// Subdivisions appear above these pixels per unit.
constexpr int32_t kHalfTicksAbove = 25;
constexpr int32_t kQuarterTicksAbove = 75;
constexpr int32_t kEighthTicksAbove = 100;
// Without room for every number, every fourth unit is numbered.
constexpr int64_t kMajorEvery = 4;
// Tick placement across the band (pixels from its outer edge, length).
constexpr RulerTick kMajorTick = {0, 14, 15};
// From + length is 29 for every kind (17 + 12 here, 26 + 3 for an eighth), so shorter ticks start
// deeper in the band and end at the same depth. The leading 0 is unused: MarkRuler supplies the
// position.
constexpr RulerTick kMinorTickX = {0, 17, 12};
constexpr RulerTick kMinorTickY = {0, 16, 13};
constexpr RulerTick kHalfTick = {0, 20, 9};
constexpr RulerTick kQuarterTick = {0, 23, 6};
constexpr RulerTick kEighthTick = {0, 26, 3};
// A ruler with more units than this (a page of absurd size) gets no ticks.
constexpr int64_t kMostUnits = 100000;
// Units label placement.
constexpr int32_t kLabelGap = 33;
constexpr int32_t kLabelTop = 10;
constexpr int32_t kInchesNeeds = 40;
constexpr int32_t kStringCm = 2008, kStringInches = 2009, kStringInch = 2379;

std::u16string Number(int64_t n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

bool ComputeRulerUnits(double shownWidth, double shownHeight, int32_t plotWidth, int32_t plotHeight,
                       int32_t unitsPerInchX, int32_t unitsPerInchY, bool metric, RulerUnits& units) {
    if (unitsPerInchX == 0 || unitsPerInchY == 0) return false;
    units.unit = metric ? unitsPerInchX / kCentimetresPerInch : unitsPerInchX;
    units.unitY = metric ? unitsPerInchY / kCentimetresPerInch : unitsPerInchY;
    if (!(units.unit > 0) || !(units.unitY > 0)) return false;
    const int32_t shownX = RoundToInt(shownWidth / units.unit);
    const int32_t shownY = RoundToInt(shownHeight / units.unitY);
    // Guards the divisions below. With 24000 page units shown at 1000 per inch on 600 pixels, 24
    // units give 25 pixels each, which is not above kHalfTicksAbove, so no half ticks appear.
    if (shownX == 0 || shownY == 0) return false;
    units.pixelsPerUnitX = plotWidth / shownX;
    units.pixelsPerUnitY = plotHeight / shownY;
    return true;
}

RulerMarks MarkRuler(const RulerAxis& axis, double unit, int32_t pixelsPerUnit, bool metric) {
    RulerMarks marks;
    if (!(unit > 0)) return marks;
    const int64_t firstUnit = RoundToInt(axis.shownLow / unit);
    // Widened before adding 1, so a rounded value at the top of the int32 range cannot overflow.
    const int64_t lastUnit = static_cast<int64_t>(RoundToInt(axis.shownHigh / unit)) + 1;
    if (lastUnit - firstUnit > kMostUnits) return marks;
    const auto at = [&](double t) { return RoundToInt(t * axis.scale + axis.plotLow); };
    const auto tick = [&](int32_t position, const RulerTick& kind) {
        // The band ends with the plot: ticks beyond either end are not drawn.
        if (position >= axis.plotLow && position <= axis.plotHigh)
            marks.ticks.push_back({position, kind.from, kind.length});
    };
    for (int64_t i = firstUnit; i <= lastUnit; ++i) {
        // Distance from the shown low edge in page units: with shownLow 3000, unit 1000, scale
        // 0.05 and plotLow 30, unit 4 is 1000 in and lands on pixel 80.
        const double t = unit * static_cast<double>(i) - axis.shownLow;
        const int32_t position = at(t);
        if (position < axis.plotLow || position > axis.plotHigh) continue;
        const bool major = i % kMajorEvery == 0 || pixelsPerUnit > kHalfTicksAbove;
        tick(position, !metric || major ? kMajorTick : axis.vertical ? kMinorTickY : kMinorTickX);
        if ((!metric || major) && position < axis.plotHigh)
            marks.labels.push_back({position, Number(i), false});
        // Subdivisions are measured back from unit i, so they fill the gap before it; those
        // falling before the plot are dropped by `tick`.
        if (pixelsPerUnit > kHalfTicksAbove) tick(at(t - unit / 2), kHalfTick);
        if (pixelsPerUnit > kQuarterTicksAbove) {
            tick(at(t - unit / 4), kQuarterTick);
            tick(at(t - unit * 3 / 4), kQuarterTick);
        }
        if (pixelsPerUnit > kEighthTicksAbove) {
            // Only odd eighths: the even ones coincide with the quarter, half and unit ticks.
            for (int k : {1, 3, 5, 7}) tick(at(t - unit * k / 8), kEighthTick);
            const int32_t half = at(t - unit / 2);
            if (half >= axis.plotLow) marks.labels.push_back({half, u"1/2", true});
        }
    }
    return marks;
}

UnitsLabel PlaceUnitsLabel(int32_t plotLeft, int32_t plotTop, int32_t plotRight, bool metric) {
    UnitsLabel label;
    if (plotTop < plotLeft) {
        // The spare room is at the left.
        const int32_t room = plotLeft - kRulerBand;
        if (room <= kRulerBand) return label;
        label.shown = true;
        // With a 30-pixel band, a plotLeft of 65 leaves a room of 35, too little for "inches", so
        // "inch" is used; from 70 on the longer word fits.
        label.stringId = metric ? kStringCm : room >= kInchesNeeds ? kStringInches : kStringInch;
        label.x = plotLeft - kLabelGap;
        label.y = kLabelTop;
        label.rightAligned = true;
        return label;
    }
    label.shown = true;
    label.stringId = metric ? kStringCm : kStringInches;
    label.x = (plotRight - plotLeft + kRulerBand) / 2;
    label.y = plotTop - kLabelGap;
    return label;
}

}  // namespace klv
