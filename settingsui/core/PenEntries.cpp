/*
 * Converts between slider positions counted from the top and pen values, steps a position for a
 * scroll code, and turns typed text into a pen value. The step functions work out a candidate
 * position first and clamp it last, so a position outside the range comes back inside it. Typed
 * text passes through Decimal or ScanInteger, is scaled to the stored unit where needed and is
 * clamped before it is narrowed. Nothing is kept between calls, and on failure the typed functions
 * return before they write the caller's value.
 */
#include "settingsui/core/PenEntries.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/framework/Numeric.h"

namespace klv::zrvgui {
namespace {

constexpr int kLineUp = 0;
constexpr int kLineDown = 1;
constexpr int kPageUp = 2;
constexpr int kPageDown = 3;
constexpr int32_t kLine = 10;            // positions per arrow step (power, rate, speed above 10 %)
constexpr int32_t kPage = 100;           // positions per page step
constexpr int32_t kFineSpeedFrom = 900;  // positions 900..999 are speeds up to 10.0 %: arrows step by 1
constexpr int32_t kZLineInches = 10;     // mils
constexpr int32_t kZLineMetric = 40;     // mils, about a millimetre
constexpr int32_t kZPageLines = 10;
constexpr double kTenthsPerUnit = 10;  // percent and millimetres are typed, tenths stored
constexpr double kMilsPerInch = 1000;
constexpr int64_t kMilsTimesTenthMm = 1000;  // mils = (tenths x 1000 + 127) / 254
constexpr int64_t kTenthMmPerThousandMils = 254;
constexpr int64_t kHalfTenthMm = 127;

// Compares in 64 bits and narrows only afterwards, so a large input cannot wrap into the range.
// Needs low <= high.
int32_t Clamp(int64_t value, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::min(std::max(value, low), high));
}

// Division in C++ truncates toward zero, so a negative inexact quotient is lowered by one: -95 /
// 10 gives -9, corrected to -10. The divisor must be positive.
int32_t FloorQuotient(int32_t a, int32_t b) { return a / b - ((a % b != 0) && (a < 0) ? 1 : 0); }

// The multiple of `step` before or after the position; a position on a
// multiple moves a whole step.
int32_t PreviousMultiple(int32_t position, int32_t step) {
    // Negating around the floor rounds up, so the multiple itself also moves: 95 gives 100 - 10 =
    // 90, and 90 gives 80.
    return -FloorQuotient(-position, step) * step - step;
}
int32_t NextMultiple(int32_t position, int32_t step) { return FloorQuotient(position, step) * step + step; }

int32_t MultipleStep(int code, int32_t position, int32_t line, int32_t page) {
    switch (code) {
    case kLineUp: return PreviousMultiple(position, line);
    case kLineDown: return NextMultiple(position, line);
    case kPageUp: return PreviousMultiple(position, page);
    case kPageDown: return NextMultiple(position, page);
    default: return position;
    }
}

bool HasDigit(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The text's leading number; false when it is beyond a double.
bool Decimal(std::u16string_view text, double& x) {
    // The copy supplies the terminating NUL the parser needs; a view need not have one.
    const std::u16string entry(text);
    x = 0;
    if (!ParseDouble(entry.c_str(), x)) return false;
    // An entry without a digit counts as 0, whatever the parser left in x.
    if (!HasDigit(entry)) x = 0;
    return true;
}

}  // namespace

uint32_t ValueAtPosition(int32_t position, int32_t upper) {
    return static_cast<uint32_t>(upper - Clamp(position, 0, upper));
}

// The shift by one keeps speed 0 unreachable: position 999 gives 1, position 0 gives 1000.
uint32_t SpeedAtPosition(int32_t position) { return ValueAtPosition(position, kSpeedUpper) + 1; }

// Widened before the clamp, so a value above the signed 32-bit range shows at position 0 instead
// of turning negative.
int32_t PositionOfValue(uint32_t value, int32_t upper) {
    return upper - Clamp(static_cast<int64_t>(value), 0, upper);
}

int32_t PositionOfSpeed(uint32_t speed) {
    if (speed == 0) return kSpeedUpper;
    // The inverse of SpeedAtPosition. The sum is 64-bit because subtracting an unsigned speed
    // above 1000 in 32 bits would wrap.
    return Clamp(static_cast<int64_t>(kSpeedUpper) + 1 - speed, 0, kSpeedUpper);
}

int32_t StepPower(int code, int32_t position) {
    return Clamp(MultipleStep(code, position, kLine, kPage), 0, kPowerUpper);
}

int32_t StepSpeed(int code, int32_t position) {
    int32_t next = position;
    if (code == kPageUp || code == kPageDown) {
        next = MultipleStep(code, position, kLine, kPage);
    } else if (code == kLineUp || code == kLineDown) {
        // Position 900 is 10.0 %. Below it arrows go to multiples of ten, so 895 steps down to
        // 900, and from there to 901.
        if (position >= kFineSpeedFrom)
            next = position + (code == kLineUp ? -1 : 1);
        else
            next = MultipleStep(code, position, kLine, kPage);
    }
    return Clamp(next, 0, kSpeedUpper);
}

int32_t StepRate(int code, int32_t position) {
    int32_t next = position;
    switch (code) {
    case kLineDown:
        // An arrow moves only when the next multiple lies strictly inside the range: 985 goes to
        // 990, but 990 stays, since 1000 is the end. Only page steps reach the ends.
        if (NextMultiple(position, kLine) < kRateUpper) next = NextMultiple(position, kLine);
        break;
    case kLineUp:
        if (PreviousMultiple(position, kLine) > 0) next = PreviousMultiple(position, kLine);
        break;
    // Pages count from the hundred at or below the position: 250 goes down to 300 and up to 100.
    case kPageDown: next = position / kPage * kPage + kPage; break;
    case kPageUp: next = position / kPage * kPage - kPage; break;
    default: break;
    }
    // The page steps are not bounded by themselves: at either end they would
    // leave the range, and Set would store the rate read back from there.
    return Clamp(next, 0, kRateUpper);
}

int32_t StepZ(int code, int32_t position, int32_t maxZMils, bool metric) {
    const int32_t line = metric ? kZLineMetric : kZLineInches;
    // A negative maximum counts as 0, which keeps the clamp's bounds in order and holds the slider
    // at position 0.
    return Clamp(MultipleStep(code, position, line, line * kZPageLines), 0, std::max(maxZMils, 0));
}

bool ScanInteger(std::u16string_view text, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int64_t magnitude = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        digits = true;
        magnitude = magnitude * 10 + (text[i] - u'0');
        // Checked after each digit, so the 64-bit product cannot overflow however long the text
        // is. The limit applies to the magnitude, so -4294967295 still passes.
        if (magnitude > std::numeric_limits<uint32_t>::max()) return false;
    }
    // Blanks or a lone sign end here. Characters after the digits are ignored: "12abc" gives 12.
    if (!digits) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

bool TypedPower(std::u16string_view text, uint32_t& power) {
    double x = 0;
    if (!Decimal(text, x)) return false;
    power = static_cast<uint32_t>(Clamp(RoundToInt(x * kTenthsPerUnit), 0, kPowerUpper));
    return true;
}

bool TypedSpeed(std::u16string_view text, uint32_t& speed) {
    double x = 0;
    if (!Decimal(text, x)) return false;
    // An entry of 0, or one without a number, becomes 1, so speed 0 is not stored from here.
    speed = static_cast<uint32_t>(Clamp(RoundToInt(x * kTenthsPerUnit), kSpeedMinimum, kSpeedMaximum));
    return true;
}

bool TypedRate(std::u16string_view text, uint32_t& rate) {
    int64_t value = 0;
    if (!ScanInteger(text, value)) return false;
    // The lower end is 10 although the slider itself reaches 0: a typed 5 gives 10.
    rate = static_cast<uint32_t>(Clamp(value, kRateMinimum, kRateUpper));
    return true;
}

bool TypedZ(std::u16string_view text, bool metric, int32_t maxZMils, uint32_t& mils) {
    double x = 0;
    if (!Decimal(text, x)) return false;
    int64_t value = 0;
    if (metric) {
        const int64_t tenths = RoundToInt(x * kTenthsPerUnit);
        // The half carries the sign of the value because the division truncates toward zero. 25.4
        // mm is 254 tenths: (254000 + 127) / 254 = 1000 mils.
        value = (tenths * kMilsTimesTenthMm + (tenths >= 0 ? kHalfTenthMm : -kHalfTenthMm)) /
                kTenthMmPerThousandMils;
    } else {
        value = RoundToInt(x * kMilsPerInch);
    }
    mils = static_cast<uint32_t>(Clamp(value, 0, std::max(maxZMils, 0)));
    return true;
}

}  // namespace klv::zrvgui
