/*
 * Turns typed engineering values into numbers and numbers back into text. Each parser cuts the
 * entry to its length, reads the number and checks its range, and writes the output only once the
 * entry is accepted, so a refusal leaves the caller's value as it was.
 */
#include "settingsui/core/HiddenParameters.h"

#include <cmath>
#include <cstdio>

#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"
#include "settingsui/core/PenEntries.h"

namespace klv::zrvgui {

bool TypedDeflection(std::u16string_view text, int32_t& deflection) {
    int64_t value = 0;
    if (!ScanInteger(text.substr(0, kParameterChars), value)) return false;
    if (value < -kDeflectionLimit || value > kDeflectionLimit) return false;
    // The range test ran on 64 bits, so this narrowing cannot lose anything.
    deflection = static_cast<int32_t>(value);
    return true;
}

bool TypedPowerRatio(std::u16string_view text, uint32_t& percent) {
    int64_t value = 0;
    if (!ScanInteger(text.substr(0, kParameterChars), value)) return false;
    // A negative entry is below the range, not a huge unsigned number.
    if (value < 0 || value > kPowerRatioMaximum) return false;
    percent = static_cast<uint32_t>(value);
    return true;
}

// The cut comes before the limit: "-100" is read as "-10", while "100" is read whole and limited
// to 10.
bool TypedLaserTweak(std::u16string_view text, int32_t& tweak) {
    int64_t value = 0;
    if (!ScanInteger(text.substr(0, kTweakChars), value)) return false;
    tweak = static_cast<int32_t>(value < -kLaserTweakLimit  ? -kLaserTweakLimit
                                 : value > kLaserTweakLimit ? kLaserTweakLimit
                                                            : value);
    return true;
}

bool TypedLinearDeviation(std::u16string_view text, double& steps) {
    const std::u16string entry(text.substr(0, kParameterChars));
    double x = 0;
    // Written as "not above" so that the minimum itself is refused too.
    if (!ParseDouble(entry.c_str(), x) || !std::isfinite(x) || !(x > kLinearDeviationMinimum)) return false;
    steps = x;
    return true;
}

std::u16string DeflectionText(int32_t deflection) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", deflection);
    return WidenAscii(text);
}

std::u16string PowerRatioText(uint32_t percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%u%%", percent);
    return WidenAscii(text);
}

// Six decimals match the minimum's size, so an accepted value close to it does not show as zero.
std::u16string LinearDeviationText(double steps) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", steps);
    return WidenAscii(text);
}

}  // namespace klv::zrvgui
