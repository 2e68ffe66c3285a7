/*
 * Writes a signed length as text with integer arithmetic: the sign is split off, the magnitude is
 * scaled and divided into whole and fraction, and the result is widened into the caller's buffer.
 */
#include "Control/panel/view/LengthFormat.h"

#include <cstdio>

#include "Control/panel/view/ViewUnits.h"

#include "Control/panel/settings/Units.h"

namespace klv {
namespace {

// A tenth of a millimetre is 3.937 mils: tenths = mils x 254 / 1000,
// rounded half away from zero (on the magnitude, in integers: exact).
constexpr uint64_t kTenthsPerThousandMils = 254;
constexpr uint64_t kThousand = 1000;
constexpr uint64_t kTenthsPerMillimetre = 10;
constexpr size_t kLongestText = 32;  // "-4294967.295\"   " and the like fit

}  // namespace

void FormatLength(int32_t mils, char16_t* buffer, size_t chars) {
    FormatLength(mils, IsMetric(), buffer, chars);
}

void FormatLength(int32_t mils, bool metric, char16_t* buffer, size_t chars) {
    if (chars == 0 || buffer == nullptr) return;
    const bool negative = mils < 0;
    // Widened before the negation, because the magnitude of INT32_MIN does not fit in an int32_t.
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(mils))
                                        : static_cast<uint64_t>(mils);
    char text[kLongestText];
    if (metric) {
        // Adding half the divisor rounds the magnitude: 1234 mils give (313436 + 500) / 1000 = 313
        // tenths, shown as 31.3 mm.
        const uint64_t tenths = (magnitude * kTenthsPerThousandMils + kThousand / 2) / kThousand;
        std::snprintf(text, sizeof text, "%s%llu.%llu mm", negative ? "-" : "",
                      static_cast<unsigned long long>(tenths / kTenthsPerMillimetre),
                      static_cast<unsigned long long>(tenths % kTenthsPerMillimetre));
    } else {
        std::snprintf(text, sizeof text, "%s%llu.%03llu\"   ", negative ? "-" : "",
                      static_cast<unsigned long long>(magnitude / kViewMilsPerInch),
                      static_cast<unsigned long long>(magnitude % kViewMilsPerInch));
    }
    size_t i = 0;
    // i + 1 keeps one place for the terminator: a buffer of 4 characters receives "31." and the
    // null.
    for (; i + 1 < chars && text[i] != '\0'; ++i) buffer[i] = static_cast<char16_t>(text[i]);
    buffer[i] = u'\0';
}

}  // namespace klv
