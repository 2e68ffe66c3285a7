#pragma once
// What the field view page decides without a window: its editors' values
// (power in whole percents, PPI, the origin, the dither entries), the Focus
// mode's picture of the engraving field (where it lies on the page, the
// readout of a point, the rulers' labels, typed coordinates) and the escape
// that tells the engraver where to move its carriage.
#include <cstdint>
#include <string_view>

#include "common/settings/EngraverDevMode.h"
#include "driver/ui/ShortText.h"

namespace klv {

// --- editors ---

// Power typed in percent, kept in whole percents: "55.5" stores 560.
int32_t ParseWholePercentPower(std::u16string_view text);
// "56.0 %" on models that set power in tenths, else "56 %".
ShortText FieldViewPowerText(int32_t power, bool powerTenths);
// PPI typed as "%d" (an unparsable text keeps `old`), 10..1000.
int32_t ParseFieldViewPpi(std::u16string_view text, int32_t old);
// The origin: a length in the page's unit, stored in mils when it lies in
// 0..limitMils; otherwise `old` is kept.
constexpr int32_t kOriginLimitXMils = 16000;
constexpr int32_t kOriginLimitYMils = 12000;
int32_t ParseOrigin(std::u16string_view text, bool metric, int32_t oldMils, int32_t limitMils);
ShortText FormatOrigin(int32_t mils, bool metric);
// The dither combo's entries in order: halftone, error diffusion, black and white.
constexpr int kDitherEntries = 3;
int32_t DitherTypeOfEntry(int entry);
int DitherEntryOfType(int32_t ditherType);
// Defaults: the whole field in landscape.
void SetWholeField(EngraverDevMode& record);

// --- Focus mode ---

struct ViewBox {
    int32_t left, top, right, bottom;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Where the view lies on the page (client coordinates), from the screen
// rectangles of the controls around it: below the help text, above the
// "X,  Y" label, from the readout's left to the "?" button, as wide as the
// field's proportions allow, centred on the page and shifted 10 pixels right.
struct ViewFrame {
    int32_t helpTextBottom;  // screen
    int32_t xyLabelTop;      // screen
    int32_t readoutLeft;     // screen
    int32_t helpButtonLeft;  // screen
    int32_t pageTop;         // screen
    int32_t pageWidth;       // client
};
ViewBox FieldViewBox(const ViewFrame& frame, int32_t fieldWidth, int32_t fieldHeight);

// A point of the view as a place in the field, in 0.1 mm from the top-left
// corner, truncated (the readout) or rounded (the X and Y editors).
struct FieldPlace {
    int32_t x, y;
};
FieldPlace PlaceInField(const ViewBox& view, int32_t x, int32_t y, int32_t fieldWidth, int32_t fieldHeight);
FieldPlace RoundedPlaceInField(const ViewBox& view, int32_t x, int32_t y, int32_t fieldWidth,
                               int32_t fieldHeight);

// The readout beside the pointer: "101mm, 076mm" or "4.0\", 3.0\"".
ShortText FocusReadout(const FieldPlace& place, bool metric);
// One editor's coordinate (0.1 mm): "101mm" or "4.0\"".
ShortText FocusCoordinate(int32_t tenthsOfMm, bool metric);

// A coordinate typed into the X (or Y) editor: the view's pixel for it and
// the text that shows the typed value again (not the pixel's, which is
// coarser than the field). False, nothing changed,
// for a value outside the field.
bool ParseFocusCoordinate(std::u16string_view text, bool metric, int32_t fieldExtent, int32_t viewLow,
                          int32_t viewHigh, bool isX, int32_t& pixel, ShortText& shown);

// The carriage's target in mils: X from the left, Y from the BOTTOM of the
// field (the readout counts Y from the top). The point is first clamped into
// the view.
struct FocusTarget {
    int32_t xMils, yMils;
};
FocusTarget FocusTargetOf(const ViewBox& view, int32_t& x, int32_t& y, int32_t fieldWidth,
                          int32_t fieldHeight);

// The pass-through payload: byte count 6 (little-endian), ESC 'Q', X and Y
// in mils, each high byte first.
constexpr int kFocusEscapeSize = 8;
void BuildFocusEscape(const FocusTarget& target, uint8_t (&escape)[kFocusEscapeSize]);

// --- rulers ---

// A label of a ruler: its text, the place of its tick along the ruler from
// the view's edge, and how far left of that it is drawn (pixels).
struct RulerLabel {
    const char* text;
    int32_t along;
    int32_t shift;
};
constexpr int kMaxRulerLabels = 16;
struct RulerLabels {
    RulerLabel labels[kMaxRulerLabels];
    int count = 0;
};
// Metric labels every 50 mm (the top ones at eighths of the width, the left
// ones at the field's true scale); inch labels every inch of a 16 x 12 inch
// field.
RulerLabels TopRulerLabels(bool metric, int32_t viewWidth);
RulerLabels LeftRulerLabels(bool metric, int32_t viewHeight, int32_t fieldHeight);
// Ticks: metric every 25 mm at the field's true scale, inches every half
// inch of a 16 x 12 inch field. Even ticks are long.
constexpr int kMetricTopTicks = 16;
constexpr int kMetricLeftTicks = 12;
constexpr int kInchTopTicks = 32;
constexpr int kInchLeftTicks = 24;
int32_t MetricTickOffset(int i, int32_t length, int32_t fieldExtent);
int32_t InchTickOffset(int i, int count, int32_t length);

}  // namespace klv
