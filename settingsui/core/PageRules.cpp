/*
 * Converts and steps the values behind the page boxes and sliders, without touching any window or
 * shared state. Lengths are held in whole mils and shown as tenths of a millimetre or thousandths
 * of an inch, so each metric step passes through a rounding both ways. Scroll codes choose the
 * step, and the air assist helpers pack two settings into one integer and take them apart again.
 * Cut depth limits are in micrometres, with 0 meaning no limit.
 */
#include "settingsui/core/PageRules.h"

#include <algorithm>
#include <cstdio>

#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"
#include "settingsui/core/SettingsUnits.h"

namespace klv::zrvgui {
namespace {

constexpr size_t kLengthChars = 7;  // what the boxes read of a typed length
constexpr uint32_t kInchStep = 5;   // mils per spinner click in inches
constexpr int kScrollUp = 0;        // SB_LINEUP / SB_LINELEFT
constexpr int kScrollDown = 1;      // SB_LINEDOWN / SB_LINERIGHT
constexpr int kPageLeft = 2;        // SB_PAGELEFT
constexpr int kPageRight = 3;       // SB_PAGERIGHT
constexpr int32_t kIntensityPage = 10;
// Position 3 is thus 750, or 75.0 %.
constexpr int32_t kAirFlowPerPosition = 250;  // tenths of a percent
constexpr int32_t kCutDepthTolerance = 25;    // micrometres

int32_t Tenths(uint32_t mils) { return RoundToInt(mils * kTenthMmPerMil); }

// Integer division in C++ cuts toward zero, which would page negative positions wrongly: -11 / 10
// gives -1, while this gives -2.
int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

std::u16string ShowLength(uint32_t mils, bool metric) {
    char text[32];
    if (metric) {
        const auto tenths = static_cast<uint32_t>(Tenths(mils));
        std::snprintf(text, sizeof text, "%0u.%01u mm", tenths / 10, tenths % 10);
    } else {
        std::snprintf(text, sizeof text, "%0u.%03u \"", mils / 1000, mils % 1000);
    }
    return WidenAscii(text);
}

// False means only that the entry was out of range and target now holds the nearer limit. Text
// that is no number also returns true, with target untouched.
bool ParseLength(std::u16string_view text, bool metric, uint32_t minimum, uint32_t maximum,
                 uint32_t& target) {
    const std::u16string entry(text.substr(0, kLengthChars));
    double x = 0;
    if (!ParseDouble(entry.c_str(), x)) return true;
    // ParseDouble gives 0 for text that does not convert at all.
    bool number = false;
    for (char16_t c : entry) number = number || (c >= u'0' && c <= u'9');
    if (!number) return true;
    // 25.4 mm gives 1000 mils. The signed 64-bit value lets a negative entry fall below the
    // minimum where an unsigned one would wrap to a huge length.
    const int64_t value = RoundToInt(metric ? x * 10000 / 254 : x * 1000);
    if (value < minimum) {
        target = minimum;
        return false;
    }
    if (value > maximum) {
        target = maximum;
        return false;
    }
    target = static_cast<uint32_t>(value);
    return true;
}

// The test keeps the unsigned subtraction from wrapping when more is used than there is.
uint32_t LengthRoom(uint32_t maximum, uint32_t used) { return maximum > used ? maximum - used : 0; }

uint32_t StepLength(int scrollCode, uint32_t value, uint32_t minimum, uint32_t maximum, bool metric) {
    const int32_t direction = scrollCode == kScrollUp ? 1 : scrollCode == kScrollDown ? -1 : 0;
    if (!metric) {
        // The value drops to a multiple of 5 before the step, so 123 goes up to 125. Signed
        // arithmetic lets a step below 0 be seen and held at 0.
        const int64_t stepped =
            static_cast<int64_t>(value - value % kInchStep) + direction * int64_t{kInchStep};
        return stepped < 0 ? 0 : static_cast<uint32_t>(stepped);
    }
    const int32_t shown = Tenths(value);
    // The step is made on the displayed tenth: 100 mils shows as 2.5 mm, so a click up aims at 2.6
    // mm, which is 102 mils.
    const int32_t tenths = std::max(0, shown + direction);
    int64_t next = RoundToInt(tenths * 1000 / 254.0);
    // Rounding can land back on the old tenth; move on until it shows anew.
    while (direction != 0 && Tenths(static_cast<uint32_t>(next)) == shown && next > minimum &&
           next < maximum) {
        next += direction;
        if (next < 0) return 0;
    }
    return next < 0 ? 0 : static_cast<uint32_t>(next);
}

int32_t StepIntensity(int scrollCode, int32_t position) {
    switch (scrollCode) {
    case kScrollUp: --position; break;
    case kScrollDown: ++position; break;
    // Paging stops at multiples of ten: 15 goes to 10, 10 to 0 and -5 to -10. Subtracting 1 first
    // is what moves a position already on a multiple.
    case kPageLeft: position = FloorDiv(position - 1, kIntensityPage) * kIntensityPage; break;
    case kPageRight: position = FloorDiv(position, kIntensityPage) * kIntensityPage + kIntensityPage; break;
    default: break;
    }
    return std::clamp(position, kIntensityMin, kIntensityMax);
}

std::u16string ShowIntensity(int32_t position) {
    char text[16];
    // Only the plus sign needs its own format, as "%d" writes the minus itself: "+5%", "0%",
    // "-5%".
    std::snprintf(text, sizeof text, position >= 1 ? "+%d%%" : "%d%%", position);
    return WidenAscii(text);
}

int32_t StepAirSlider(int scrollCode, int32_t position) {
    if (scrollCode == kScrollUp || scrollCode == kPageLeft) --position;
    if (scrollCode == kScrollDown || scrollCode == kPageRight) ++position;
    return std::clamp(position, 0, kAirPositions);
}

int32_t AirAssistField(int32_t kind, int32_t position) {
    // The kind sits above the flow bits, so the flow must fit within kAirFlowMask or it would
    // alter the kind.
    return (kind << kAirKindShift) | (position * kAirFlowPerPosition);
}
int32_t AirKindOf(int32_t field) { return field >> kAirKindShift; }
// A flow between two positions goes to the lower one: 600 gives 2.
int32_t AirPositionOf(int32_t field) { return (field & kAirFlowMask) / kAirFlowPerPosition; }

bool ThicknessExceedsCutDepth(uint32_t thicknessMils, int32_t maxCutDepth) {
    const auto microns = static_cast<int64_t>(thicknessMils * kMicronsPerMil);
    // With a limit of 3000, 3025 micrometres still passes and 3026 exceeds it.
    return maxCutDepth != 0 && microns > int64_t{maxCutDepth} + kCutDepthTolerance;
}

bool ThicknessExceedsCutDepthMicrons(int32_t thickness, int32_t maxCutDepth) {
    // The sum is made in 64 bits so that a limit near the top of int32_t cannot overflow.
    return maxCutDepth != 0 && int64_t{thickness} > int64_t{maxCutDepth} + kCutDepthTolerance;
}

uint32_t ThicknessAtCutDepth(int32_t maxCutDepth) {
    return maxCutDepth <= 0 ? 0 : static_cast<uint32_t>(RoundToInt(maxCutDepth / kMicronsPerMil));
}

}  // namespace klv::zrvgui
