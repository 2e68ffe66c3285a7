#pragma once
// The job preview's rectangles: the field it shows, the plot rectangle that
// has the field's proportions inside the control, the zoom rectangles a
// click makes, the content extents a full render measures and the zoom text.
// Page rectangles are in the job's steps, control rectangles in pixels.
#include <cstdint>
#include <string>

#include "Control/jobs/pages/JobPage.h"

namespace klv {

class PrintJob;

// The ruler bands above and left of the plot, in pixels.
constexpr int32_t kRulerBand = 30;
// The field shown when nothing says otherwise, in steps (24 x 12 inches).
constexpr JobPoint kDefaultPreviewField = {24000, 12000};

// The field the preview shows: the engraving field while the machine thread
// runs and reports one, else the selected job's (null: none), else the
// default. A rotary job's height is its own field height in every case.
JobPoint PreviewFieldSize(bool machineRunning, const JobPoint& engravingField, const PrintJob* job);

// The largest rectangle of the field's proportions inside the control less
// the ruler bands, centred in the other direction. Empty for an empty
// control or field.
JobRect PreviewPlotRect(int32_t controlWidth, int32_t controlHeight, const JobPoint& field);

// The whole field as a page rectangle.
constexpr JobRect WholeField(const JobPoint& field) { return {0, 0, field.x, field.y}; }
bool SameRect(const JobRect& a, const JobRect& b);

// What a full render measured: the page rectangle its raster lines and
// polylines covered. Empty until something was added.
class ContentExtents {
public:
    void Add(int32_t x, int32_t y);
    bool Empty() const { return empty_; }
    const JobRect& Rect() const { return rect_; }
    // The optimal zoom rectangle: the extents widened around their centre to
    // at least one inch each way and kept inside the field; the whole field
    // when nothing was measured.
    JobRect OptimalZoom(int32_t stepsPerInchX, int32_t stepsPerInchY, const JobPoint& field) const;

private:
    JobRect rect_ = {};
    bool empty_ = true;
};

// The rectangle grown to the field's proportions (the missing width or
// height added equally on both sides), limited to the field and shifted back
// inside where it sticks out.
JobRect GrowToFieldProportions(const JobRect& rect, const JobPoint& field);

// The rectangle grown around its centre until one screen pixel of a plot
// `plotWidth` pixels wide shows at least one raster pixel of
// `stepsPerPixel` steps, limited to the field.
JobRect GrowToOneRasterPixel(const JobRect& rect, int32_t plotWidth, int32_t stepsPerPixel,
                             const JobPoint& field);

// A left click's second and later zoom: 3/4 of the shown rectangle, the
// point (page steps) keeping its relative place, moved back inside the
// shown rectangle where it would stick out right or below.
JobRect ZoomInAround(const JobRect& shown, const JobPoint& point);
// A right click: 4/3 of the shown rectangle around the point, moved inside
// the field; the whole field when 4/3 would not fit in either direction.
JobRect ZoomOutAround(const JobRect& shown, const JobPoint& point, const JobPoint& field);

// "Zoom: 9.5%   " below 10 %, "Zoom: 150%   " otherwise (zoom per mille).
std::u16string ZoomText(std::u16string_view label, int32_t zoomPerMille);

}  // namespace klv
