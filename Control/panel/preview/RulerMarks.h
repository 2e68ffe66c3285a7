#pragma once
// The ticks and numbers of the preview's rulers: the band above the plot
// (X) and the band left of it (Y), numbered in inches or centimetres, with
// half, quarter and eighth ticks when the scale leaves room for them.
#include <cstdint>
#include <string>
#include <vector>

namespace klv {

constexpr double kCentimetresPerInch = 2.54;

// One tick across a band: at `at` along the ruler (window pixels), from
// `from` pixels into the band, `length` pixels long.
struct RulerTick {
    int32_t at;
    int32_t from;
    int32_t length;
};

// A text on the ruler at `at` along it: a unit's number, or "1/2".
struct RulerLabel {
    int32_t at;
    std::u16string text;
    bool half;
};

struct RulerMarks {
    std::vector<RulerTick> ticks;
    std::vector<RulerLabel> labels;
};

// One ruler: the shown page range along it (page units), the scale (pixels
// per page unit), the plot's extent along it (window pixels), the unit's
// length in page units and the pixels per unit that choose the subdivisions.
struct RulerAxis {
    double shownLow = 0, shownHigh = 0;
    double scale = 0;
    int32_t plotLow = 0, plotHigh = 0;
    bool vertical = false;
};

// The rulers' common figures: the unit (page units per inch, or per
// centimetre when metric) and the pixels per unit of each axis. False when
// no tick is drawn (a page-units-per-inch value of 0, or no whole unit shown
// in either direction).
struct RulerUnits {
    double unit = 0;   // along X
    double unitY = 0;  // along Y
    int32_t pixelsPerUnitX = 0, pixelsPerUnitY = 0;
};
bool ComputeRulerUnits(double shownWidth, double shownHeight, int32_t plotWidth, int32_t plotHeight,
                       int32_t unitsPerInchX, int32_t unitsPerInchY, bool metric, RulerUnits& units);

// The marks of one ruler.
RulerMarks MarkRuler(const RulerAxis& axis, double unit, int32_t pixelsPerUnit, bool metric);

// The units label: its text's string id ("cm" 2008, "inches" 2009, "inch"
// 2379), where it goes and how it is aligned; none when there is no room.
struct UnitsLabel {
    bool shown = false;
    int32_t stringId = 0;
    int32_t x = 0, y = 0;
    bool rightAligned = false;  // else centred on its baseline
};
UnitsLabel PlaceUnitsLabel(int32_t plotLeft, int32_t plotTop, int32_t plotRight, bool metric);

}  // namespace klv
