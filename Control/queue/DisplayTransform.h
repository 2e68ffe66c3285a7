#pragma once
// The job preview's mapping between the shown part of a page (steps) and the
// plot rectangle of the preview control (window pixels). The preview, the
// view modes drawn over it and the alignment dialog all go through one of
// these per job, so that a point drawn and a point clicked agree.
//
// The record's own names (PageToWindow, WindowToPage, WindowYToPageY) and the
// views' names (WindowToSteps, StepsToWindow, StepYToWindowY) are the same
// three operations; PrintJob forwards both.
#include <cstdint>

#include "Control/jobs/pages/JobPage.h"

namespace klv {

// A rotary job's field height in steps that draws one to one; the rotary
// factor is the field height over it.
constexpr double kRotaryFactorBase = 19880;

class DisplayTransform {
public:
    // Stores the plot rectangle (window pixels) and the shown rectangle
    // (steps) and derives the scales. field is the engraving field (steps)
    // the zoom and the rotary factor refer to; stepsPerPixelX is the job's
    // raster pixel width in steps (0 counts as 1). Returns the raster pixel
    // width used. A zero width or height keeps the scale it had, so that a
    // degenerate rectangle never divides by zero.
    int32_t Set(const JobRect& plot, const JobRect& shown, const JobPoint& field, int32_t stepsPerPixelX);

    // A point of the control's window -> its offset from the plot's top-left
    // corner in steps (add the shown rectangle's corner for page steps). A
    // coordinate whose scale is not above 1e-7 gives 0.
    JobPoint WindowToSteps(int32_t x, int32_t y) const;
    // An offset in steps -> an offset in window pixels; a rotary job's Y
    // offset is then scaled by the rotary factor.
    JobPoint StepsToWindow(int32_t dx, int32_t dy, bool rotary) const;
    // A page Y in steps -> the window row: plot top + round((y - shown top)
    // x Y scale); -1 outside the shown rectangle. A rotary job's Y goes
    // through the rotary factor and is never -1.
    int32_t StepYToWindowY(int32_t y, bool rotary) const;

    const JobRect& Plot() const { return plot_; }
    const JobRect& Shown() const { return shown_; }
    int32_t PlotWidth() const { return plotWidth_; }
    int32_t PlotHeight() const { return plotHeight_; }
    int32_t ShownWidth() const { return shownWidth_; }
    int32_t ShownHeight() const { return shownHeight_; }
    // Window pixels per step.
    double XScale() const { return xScale_; }
    double YScale() const { return yScale_; }
    // How many raster pixels of the page fall on one screen pixel.
    double RasterPixelsPerScreenPixel() const { return rasterPerScreen_; }
    // Shown width x 1000 / field width: 1000 when the whole field is shown.
    int32_t ZoomPerMille() const { return zoomPerMille_; }
    double RotaryFactor() const { return rotaryFactor_; }

private:
    JobRect plot_ = {};
    JobRect shown_ = {};
    int32_t plotWidth_ = 0, plotHeight_ = 0;
    int32_t shownWidth_ = 0, shownHeight_ = 0;
    double xScale_ = 0, yScale_ = 0;
    double rasterPerScreen_ = 0;
    int32_t zoomPerMille_ = 0;
    double rotaryFactor_ = 0;
};

}  // namespace klv
