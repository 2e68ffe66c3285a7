/*
 * Converts between what a field view page shows and what the record and the engraver use: texts,
 * pixels, tenths of a millimetre and mils. FieldViewBox first lays out the drawn field; the place
 * and target functions then map pixels through that box to field positions, and BuildFocusEscape
 * packs a target into bytes. Typed coordinates go the opposite way, from text to a pixel. Of these
 * functions SetWholeField alone touches the settings record.
 */
#include "driver/ui/FieldView.h"

#include <cmath>
#include <cstdio>

#include "common/settings/DevModeSettings.h"
#include "driver/ui/ValueText.h"

namespace klv {
namespace {

constexpr int32_t kFieldPowerMax = 1000;  // tenths of a percent
constexpr int32_t kFieldPpiMin = 10;
constexpr int32_t kFieldPpiMax = 1000;
constexpr size_t kFieldPpiChars = 15;  // the editor's text the page reads as a number
constexpr int64_t kViewMilsPerInch = 1000;
constexpr int64_t kViewTenthMmPerInch = 254;
constexpr int64_t kViewRoundTenthMm = 253;  // rounds 0.1 mm up to whole mils
constexpr int32_t kViewBandGap = 20;        // pixels between the help text and the view
constexpr int32_t kViewShiftRight = 10;     // the view sits this far right of the page's centre
constexpr int16_t kViewLandscape = 2;
constexpr int32_t kMetricTickTenthMm = 250;   // 25 mm
constexpr int32_t kMetricLabelTenthMm = 500;  // 50 mm
constexpr int32_t kMetricTopLabelParts = 8;
constexpr int32_t kInchTopLabelParts = 16;
constexpr int32_t kInchLeftLabelParts = 12;
constexpr int32_t kMilsPerTenthInch = 100;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kFocusCommand = 'Q';
constexpr uint16_t kFocusPayloadBytes = 6;  // what follows the count

// Indexed by list entry; both dither lookups below use this one table, so reordering it changes
// both directions together.
const int32_t kDitherOfEntry[kDitherEntries] = {DitherHalftone, DitherErrorDiffusion, DitherThreshold};

// Halves go up, also below zero: -0.4 becomes 0, so a caller that rejects negative input must test
// it before rounding.
int64_t RoundNonNegative(double v) { return static_cast<int64_t>(std::floor(v + 0.5)); }

// Adding 253 before dividing by 254 rounds any remainder up: 1 tenth (3.94 mils) gives 4 and 10
// tenths (39.37) give 40, while 254 gives exactly 1000.
int64_t TenthMmToMils(int64_t tenthMm) {
    return (tenthMm * kViewMilsPerInch + kViewRoundTenthMm) / kViewTenthMmPerInch;
}

// Mils as tenths of an inch, rounded half up.
int64_t TenthsOfInch(int64_t mils) {
    // 1949 mils give 19 tenths, 1950 give 20.
    return mils / kMilsPerTenthInch + (mils % kMilsPerTenthInch >= 50 ? 1 : 0);
}

ShortText ViewText(const char* text) {
    ShortText out;
    out.AppendAscii(text);
    return out;
}

ShortText InchText(int64_t tenths) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d.%01u\"", static_cast<int>(tenths / 10),
                  static_cast<unsigned>(tenths % 10));
    return ViewText(buffer);
}

}  // namespace

// Rounds to a whole percent before scaling to tenths: "37.5" becomes 38 and is stored as 380.
// Values outside the range are held at 0 or 1000.
int32_t ParseWholePercentPower(std::u16string_view text) {
    int64_t power = RoundNonNegative(ParseNumber(text)) * 10;
    if (power < 0) power = 0;
    if (power > kFieldPowerMax) power = kFieldPowerMax;
    return static_cast<int32_t>(power);
}

// Without tenths the fraction is cut, not rounded: 375 shows as "37 %".
ShortText FieldViewPowerText(int32_t power, bool powerTenths) {
    char buffer[24];
    if (powerTenths)
        std::snprintf(buffer, sizeof buffer, "%d.%u %%", power / 10, static_cast<unsigned>(power % 10));
    else
        std::snprintf(buffer, sizeof buffer, "%d %%", power / 10);
    return ViewText(buffer);
}

// Reads leading blanks, one sign and then digits, ignoring whatever follows: "250abc" gives 250.
// Text with no digit there keeps the old value, while a number out of range is clamped, so "0" and
// "-5" both give 10.
int32_t ParseFieldViewPpi(std::u16string_view text, int32_t old) {
    text = text.substr(0, kFieldPpiChars);
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return old;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Once past the maximum the value is pinned at 1001, and every further digit pins it there
        // again, so the final clamp still sees it as too large.
        if (value > kFieldPpiMax) value = kFieldPpiMax + 1;  // no overflow on long input
    }
    if (negative) value = -value;
    if (value < kFieldPpiMin) return kFieldPpiMin;
    if (value > kFieldPpiMax) return kFieldPpiMax;
    return static_cast<int32_t>(value);
}

int32_t ParseOrigin(std::u16string_view text, bool metric, int32_t oldMils, int32_t limitMils) {
    // ParseLength is given the old origin in tenths of a millimetre, so mils are converted on the
    // way in and back on the way out.
    const int32_t oldTenthMm =
        static_cast<int32_t>(int64_t(oldMils) * kViewTenthMmPerInch / kViewMilsPerInch);
    const int64_t mils = TenthMmToMils(ParseLength(text, metric, oldTenthMm));
    // An origin beyond the limit is dropped in favour of the old one, not clamped to the edge.
    return mils >= 0 && mils <= limitMils ? static_cast<int32_t>(mils) : oldMils;
}

// Truncates to whole tenths of a millimetre: 500 mils become 127. The 64-bit product avoids
// overflow.
ShortText FormatOrigin(int32_t mils, bool metric) {
    return FormatLength(static_cast<int32_t>(int64_t(mils) * kViewTenthMmPerInch / kViewMilsPerInch), metric);
}

int32_t DitherTypeOfEntry(int entry) {
    return entry >= 0 && entry < kDitherEntries ? kDitherOfEntry[entry] : DitherHalftone;
}

// A type missing from the table gives -1, whereas an entry out of range in DitherTypeOfEntry falls
// back to halftone.
int DitherEntryOfType(int32_t ditherType) {
    for (int i = 0; i < kDitherEntries; ++i) {
        if (kDitherOfEntry[i] == ditherType) return i;
    }
    return -1;
}

// The length takes the field's width because the page is made landscape here.
void SetWholeField(EngraverDevMode& record) {
    const FieldExtent field = GetFieldExtent(record);
    record.dm.dmOrientation = kViewLandscape;
    SetPaperWidth(record, field.height);
    SetPaperLength(record, field.width);
}

// The height is whatever remains between the help text and the XY label, and the width follows
// from it to keep the field's proportions. A 6096 x 3048 field with 300 pixels of height is 600
// wide; on a page 700 wide it spans 60 to 660. With no room left the box is empty.
ViewBox FieldViewBox(const ViewFrame& frame, int32_t fieldWidth, int32_t fieldHeight) {
    const int32_t top = frame.helpTextBottom + kViewBandGap;
    const int32_t bottom = frame.xyLabelTop - 1;
    const int32_t h = bottom > top ? bottom - top : 0;
    const int32_t w = fieldHeight > 0 ? static_cast<int32_t>(int64_t(fieldWidth) * h / fieldHeight) : 0;
    ViewBox view;
    // The frame's vertical positions share the origin of pageTop; subtracting it makes the box
    // relative to the page.
    view.top = top - frame.pageTop;
    view.bottom = view.top + h;
    view.left = (frame.pageWidth - w) / 2 + kViewShiftRight;
    view.right = view.left + w;
    return view;
}

FieldPlace PlaceInField(const ViewBox& view, int32_t x, int32_t y, int32_t fieldWidth, int32_t fieldHeight) {
    if (view.Width() <= 0 || view.Height() <= 0) return FieldPlace{0, 0};
    return FieldPlace{static_cast<int32_t>(int64_t(x - view.left) * fieldWidth / view.Width()),
                      static_cast<int32_t>(int64_t(y - view.top) * fieldHeight / view.Height())};
}

// Doubling both sides adds half a divisor in integers, so the 50.8 that PlaceInField cuts to 50
// becomes 51 here.
FieldPlace RoundedPlaceInField(const ViewBox& view, int32_t x, int32_t y, int32_t fieldWidth,
                               int32_t fieldHeight) {
    if (view.Width() <= 0 || view.Height() <= 0) return FieldPlace{0, 0};
    const int64_t w = view.Width(), h = view.Height();
    return FieldPlace{static_cast<int32_t>((2 * int64_t(x - view.left) * fieldWidth + w) / (2 * w)),
                      static_cast<int32_t>((2 * int64_t(y - view.top) * fieldHeight + h) / (2 * h))};
}

// Expects a place inside the field, as the metric values are cast to unsigned. An x of 1279 reads
// "127mm", cut to whole millimetres, or 5.0 inches by way of 5036 mils.
ShortText FocusReadout(const FieldPlace& place, bool metric) {
    char buffer[48];
    if (metric) {
        std::snprintf(buffer, sizeof buffer, "%03umm, %03umm", static_cast<unsigned>(place.x / 10),
                      static_cast<unsigned>(place.y / 10));
    } else {
        const int64_t x = TenthsOfInch(TenthMmToMils(place.x));
        const int64_t y = TenthsOfInch(TenthMmToMils(place.y));
        std::snprintf(buffer, sizeof buffer, "%d.%01u\", %d.%01u\"", static_cast<int>(x / 10),
                      static_cast<unsigned>(x % 10), static_cast<int>(y / 10), static_cast<unsigned>(y % 10));
    }
    return ViewText(buffer);
}

ShortText FocusCoordinate(int32_t tenthsOfMm, bool metric) {
    if (!metric) return InchText(TenthsOfInch(TenthMmToMils(tenthsOfMm)));
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%dmm", tenthsOfMm / 10);
    return ViewText(buffer);
}

// On false neither pixel nor shown is written, so the caller's previous values stand.
bool ParseFocusCoordinate(std::u16string_view text, bool metric, int32_t fieldExtent, int32_t viewLow,
                          int32_t viewHigh, bool isX, int32_t& pixel, ShortText& shown) {
    const double typed = ParseNumber(text);
    const int64_t a = metric ? RoundNonNegative(typed * 10) : RoundNonNegative(typed * kViewMilsPerInch);
    // The limit is put in the same unit as the typed number, tenths of a millimetre or mils, so
    // their ratio can be applied directly to the pixel span.
    const int64_t limit = metric ? fieldExtent : TenthMmToMils(fieldExtent);
    // The typed sign is tested separately because a value such as -0.04 mm rounds to 0 and would
    // pass as a. A limit of 0 would divide by zero below.
    if (typed < 0 || a < 0 || a > limit || limit <= 0) return false;
    // For "130" mm in a 6096 field over 600 pixels the position is 127.95: X gives 128, Y gives
    // 127. A value equal to the limit lands exactly on viewHigh.
    const int64_t span = viewHigh - viewLow;
    // X to the nearest pixel, Y truncated, as the pointer's readout counts them.
    pixel = static_cast<int32_t>(viewLow + (isX ? (2 * a * span + limit) / (2 * limit) : a * span / limit));
    // The text comes from the typed number and not from the pixel, so pixel rounding does not
    // alter what is shown.
    if (metric) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%dmm", static_cast<int>(a / 10));
        shown = ViewText(buffer);
    } else {
        shown = InchText(TenthsOfInch(a));
    }
    return true;
}

// The caller's x and y are changed too: they come back clamped to the view, edges included, and
// match the returned target.
FocusTarget FocusTargetOf(const ViewBox& view, int32_t& x, int32_t& y, int32_t fieldWidth,
                          int32_t fieldHeight) {
    if (x < view.left) x = view.left;
    if (x > view.right) x = view.right;
    if (y < view.top) y = view.top;
    if (y > view.bottom) y = view.bottom;
    const FieldPlace place = PlaceInField(view, x, y, fieldWidth, fieldHeight);
    // The engraver's Y is counted from the bottom of the field while pixels count from the top. In
    // a field 3048 high the top edge gives 12000 mils and the bottom edge 0.
    return FocusTarget{static_cast<int32_t>(TenthMmToMils(place.x)),
                       static_cast<int32_t>(TenthMmToMils(int64_t(fieldHeight) - place.y))};
}

// The leading count is stored low byte first and covers the six bytes after it; the coordinates
// are stored high byte first. 12000 mils (0x2EE0) go out as 2E, E0. Each coordinate keeps its low
// 16 bits only.
void BuildFocusEscape(const FocusTarget& target, uint8_t (&escape)[kFocusEscapeSize]) {
    const auto x = static_cast<uint16_t>(target.xMils);
    const auto y = static_cast<uint16_t>(target.yMils);
    escape[0] = static_cast<uint8_t>(kFocusPayloadBytes & 0xFF);
    escape[1] = static_cast<uint8_t>(kFocusPayloadBytes >> 8);
    escape[2] = kEscape;
    escape[3] = kFocusCommand;
    escape[4] = static_cast<uint8_t>(x >> 8);
    escape[5] = static_cast<uint8_t>(x & 0xFF);
    escape[6] = static_cast<uint8_t>(y >> 8);
    escape[7] = static_cast<uint8_t>(y & 0xFF);
}

// Labels divide the view's width evenly, whatever the field measures: at 800 pixels the metric
// "50" sits at 100. The inch ruler fills 15 entries, which the labels array must hold.
RulerLabels TopRulerLabels(bool metric, int32_t viewWidth) {
    RulerLabels out;
    if (metric) {
        static const char* const kTexts[] = {"50", "100", "150", "200", "250", "300", "350"};
        static const int32_t kShifts[] = {5, 10, 10, 12, 12, 12, 12};
        for (int i = 0; i < 7; ++i)
            out.labels[out.count++] = {kTexts[i], (i + 1) * viewWidth / kMetricTopLabelParts, kShifts[i]};
    } else {
        static const char* const kTexts[] = {"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                                             "9", "10", "11", "12", "13", "14", "15"};
        for (int i = 1; i < kInchTopLabelParts; ++i)
            out.labels[out.count++] = {kTexts[i - 1], i * viewWidth / kInchTopLabelParts,
                                       i == 1   ? 2
                                       : i < 10 ? 3
                                                : 6};
    }
    return out;
}

// The metric labels scale with the real field height, unlike the top ruler: 50 mm in a 3048 field
// over 300 pixels is at 49. A field height of 0 yields no metric labels. Inch labels use fixed
// twelfths.
RulerLabels LeftRulerLabels(bool metric, int32_t viewHeight, int32_t fieldHeight) {
    RulerLabels out;
    if (metric) {
        static const char* const kTexts[] = {"50", "100", "150", "200", "250"};
        static const int32_t kShifts[] = {16, 19, 19, 19, 19};
        for (int i = 0; i < 5 && fieldHeight > 0; ++i) {
            const int32_t along =
                static_cast<int32_t>(int64_t(kMetricLabelTenthMm) * (i + 1) * viewHeight / fieldHeight);
            out.labels[out.count++] = {kTexts[i], along, kShifts[i]};
        }
    } else {
        static const char* const kTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
        for (int i = 1; i < kInchLeftLabelParts; ++i)
            out.labels[out.count++] = {kTexts[i - 1], i * viewHeight / kInchLeftLabelParts, i < 10 ? 10 : 16};
    }
    return out;
}

// Each tick is computed from its index instead of by adding steps, so truncation never
// accumulates: tick 4 of 600 pixels over 6096 is at 98.
int32_t MetricTickOffset(int i, int32_t length, int32_t fieldExtent) {
    if (fieldExtent <= 0) return 0;
    return static_cast<int32_t>(int64_t(kMetricTickTenthMm) * i * length / fieldExtent);
}

// Multiplying before dividing puts the tick at i == count exactly on length.
int32_t InchTickOffset(int i, int count, int32_t length) { return count > 0 ? i * length / count : 0; }

}  // namespace klv
