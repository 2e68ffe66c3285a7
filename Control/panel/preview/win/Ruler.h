#pragma once
// The black ruler bands above and left of a plot rectangle, with a grey edge
// line, unit ticks numbered in centimetres or inches, finer ticks when the
// scale allows, and the units label. The job preview draws them on every
// paint; the marks themselves come from RulerMarks.
#include <windows.h>

#include <cstdint>

namespace klv {

class Ruler {
public:
    Ruler(HDC dc, const RECT& plot, bool metric) : dc_(dc), plot_(plot), metric_(metric) {}

    // The plot rectangle with the bands: (left - 30, top - 30, right, bottom).
    RECT GetPlotRect() const;
    // shown: the page rectangle shown (page units); scales in pixels per
    // page unit; page units per inch along X and Y (0: the bands only).
    void Draw(const RECT& shown, double xScale, double yScale, int32_t unitsPerInchX, int32_t unitsPerInchY);
    void DrawUnitsLabel();

private:
    HDC dc_;
    RECT plot_;
    bool metric_;
};

}  // namespace klv
