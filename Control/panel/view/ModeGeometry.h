#pragma once
// The arithmetic of the Focus and Relocate views on the job preview, apart
// from their windows: where the plot area shows which part of the page, the
// point under the cursor as a head target, the relocation box's handles and
// reference point, and how far a relocation may move the job.
#include <cstdint>
#include <string>

namespace klv {

struct ViewPoint {
    int32_t x = 0, y = 0;
};

struct ViewRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// The plot area (window pixels) and the page rectangle it shows (page units,
// normally mils).
struct PlotView {
    ViewRect plot;
    ViewRect shown;
    double PixelsPerUnitX() const;
    double PixelsPerUnitY() const;
    bool Contains(ViewPoint window) const;
    // Page point to window pixels and back (rounded).
    ViewPoint ToWindow(ViewPoint page) const;
    ViewPoint ToPage(ViewPoint window) const;
    // A displacement in window pixels as page units (rounded).
    ViewPoint PixelsToUnits(ViewPoint pixels) const;
};

// Focus View: the head target under the cursor. On a rotary fixture (table
// kind 1) the target's Y is the rotary axis' Y. None when the cursor is
// outside the plot area.
bool FocusTargetAt(const PlotView& view, ViewPoint cursor, bool rotary, int32_t rotaryAxisY,
                   ViewPoint& target);
// Where the target's mark is drawn; on a rotary fixture at the plot's middle.
ViewPoint FocusMarkAt(const PlotView& view, ViewPoint target, bool rotary);
// The text beside the cursor: "12.7mm, 25.4mm" or "0.500\", 1.000\"".
std::u16string FocusTargetText(ViewPoint target, bool metric);

// Relocate View.
constexpr int kHandles = 9;  // 0 top left, clockwise to 7 left middle, 8 the centre
constexpr int kNoHandle = -1;
constexpr int32_t kDefaultFieldWidth = 24000;  // page units, when nothing says better
constexpr int32_t kDefaultFieldHeight = 12000;

struct FieldFacts {
    int32_t engravingWidth = 0, engravingHeight = 0;  // the connected engraver's, 0 when unknown
    bool hasJob = false;
    int32_t jobFieldWidth = 0, jobFieldHeight = 0;  // the selected job's model's
    bool rotary = false;                            // the job's fixture is the rotary one
};
// How far the job may reach on each axis.
ViewPoint RelocationMaximum(const FieldFacts& facts);

// The nine handles around the box as shown on the screen (window pixels).
struct Handles {
    ViewPoint at[kHandles];
};
Handles HandlesAround(const ViewRect& screenBox);
// The handle within reach of the point, tested in the order 0, 1, 2, 6, 5, 4,
// 7, 3, 8; kNoHandle when none.
int HitHandle(const Handles& handles, ViewPoint point);

// Where a press lands: on a handle, in the border bands of the box (the outer
// quarter of its width or height), or elsewhere.
enum class BoxZone { kHandle, kBand, kOther };
BoxZone ZoneAt(const ViewRect& screenBox, const Handles& handles, ViewPoint point);

// The reference point of a handle on the job box (page units), moved by the
// relocation.
ViewPoint ReferencePoint(const ViewRect& box, int handle, ViewPoint relocation);

// The relocation on one axis that puts the reference coordinate at the
// value, limited so that the box (low..high on that axis) stays in 0..max.
int32_t RelocationFor(int32_t value, int32_t reference, int32_t low, int32_t high, int32_t maximum);
// A relocation limited the same way.
int32_t LimitRelocation(int32_t relocation, int32_t low, int32_t high, int32_t maximum);

}  // namespace klv
