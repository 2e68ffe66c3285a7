/*
 * Reads the lengths an operator types, steps them by spinner and formats them again, with whole
 * mils as the stored form. Both readers go through LeadingNumber, ToMils and ClampToInt in that
 * order, so the limit is applied before the number becomes an integer. The metric flag alone
 * decides the unit: a suffix typed after the number is not looked at. No state is kept between
 * calls.
 */
#include "Control/panel/view/TypedLength.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/framework/Numeric.h"

namespace klv {
namespace {

// One mil is 0.0254 mm, so millimetres are divided by this to get mils and mils multiplied by it
// to get millimetres: 5 mm / 0.0254 = 196.85, rounded to 197 mils.
constexpr double kTypedInchesPerMm = 0.0254;  // 1 mm = 39.37 mils
constexpr double kTypedMilsPerInch = 1000;
constexpr int32_t kTypedMilsPerInchInt = 1000;
constexpr double kTypedTenthsPerMil = 0.254;           // tenths of a millimetre per mil
constexpr double kTypedMilsPerTenth = 1000.0 / 254.0;  // and back
constexpr size_t kTypedChars = 32;                     // what the edits hold
constexpr size_t kTypedTextChars = 64;

// The typed text as the C library reads it: ASCII only (anything else ends
// the number), at most what the edit holds.
std::string TypedAscii(std::u16string_view text) {
    std::string narrow;
    for (char16_t c : text.substr(0, kTypedChars)) {
        if (c == u'\0' || c > 0x7F) break;
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

// The leading number of the text, as "%lf" reads it; false when none (or
// "nan", which is no length).
bool LeadingNumber(std::u16string_view text, double& number) {
    const std::string narrow = TypedAscii(text);
    const char* begin = narrow.c_str();
    char* end = nullptr;
    // strtod skips leading white space and stops at the first character that does not fit, so
    // "5mm" reads as 5. It also takes exponents and "inf"; such large values are left for
    // ClampToInt to limit.
    const double read = std::strtod(begin, &end);
    // An end still at the beginning means no digits were read. A NaN let through would come out of
    // ClampToInt as the range's minimum.
    if (end == begin || std::isnan(read)) return false;
    number = read;
    return true;
}

double ToMils(double number, bool metric) {
    return metric ? number / kTypedInchesPerMm : number * kTypedMilsPerInch;
}

// Clamped while still a double: no value outside the range reaches the
// integer conversion.
int32_t ClampToInt(double mils, int32_t min, int32_t max) {
    // Written as a negation so that a NaN, for which every ordering test is false, also ends here
    // and not in the conversion.
    if (!(mils > min)) return min;
    if (!(mils < max)) return max;
    return RoundToInt(mils);
}

int32_t ClampToRange(int32_t value, LengthRange range) {
    if (value < range.min) return range.min;
    if (value > range.max) return range.max;
    return value;
}

std::u16string TypedWide(const char* text) {
    // Widens byte by byte, which is right for ASCII text only.
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

unsigned TypedMagnitude(int32_t value) {
    // Negating after the cast also works for the lowest int32_t, whose magnitude 2147483648 does
    // not fit the signed type.
    return value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
}

}  // namespace

int32_t ReadGotoLength(std::u16string_view text, bool metric, int32_t value, LengthRange range) {
    double number = 0;
    if (LeadingNumber(text, number)) return ClampToInt(ToMils(number, metric), range.min, range.max);
    // The old value is kept but still limited: 500 in a range of 0 to 300 comes back as 300.
    return ClampToRange(value, range);
}

bool ReadFieldLength(std::u16string_view text, bool metric, int32_t maximum, int32_t& value) {
    double number = 0;
    if (!LeadingNumber(text, number)) return false;
    // A negative maximum counts as 0, which keeps the range in order and makes the result 0.
    value = ClampToInt(ToMils(number, metric), 0, maximum < 0 ? 0 : maximum);
    return true;
}

int32_t StepLength(int32_t value, int code, bool metric, LengthRange range) {
    if (code != kStepUp && code != kStepDown) return value;
    const int32_t step = code == kStepUp ? 1 : -1;
    int64_t stepped = 0;
    if (metric) {
        // The step is taken on the grid of tenths, so each click changes the shown text by 0.1 mm.
        // From 197 mils: 50.04 tenths round to 50, plus 1 is 51, and 51 * 3.937 = 200.8 gives 201
        // mils, shown as "5.1mm". Adding a fixed number of mils would drift off that grid.
        const int64_t tenths = RoundToInt(value * kTypedTenthsPerMil) + step;
        stepped = RoundToInt(static_cast<double>(tenths) * kTypedMilsPerTenth);
    } else {
        // Done in 64 bits, so a step beyond the end of int32_t is still exact when it is clamped
        // below.
        stepped = static_cast<int64_t>(value) + step;
    }
    if (stepped < range.min) return range.min;
    if (stepped > range.max) return range.max;
    return static_cast<int32_t>(stepped);
}

std::u16string GotoLengthText(int32_t mils, bool metric) {
    char text[kTypedTextChars];
    // The sign is written apart from the digits, because the whole inches of -5 mils are 0 and
    // would lose the minus.
    const char* sign = mils < 0 ? "-" : "";
    const unsigned magnitude = TypedMagnitude(mils);
    if (metric) {
        // Single precision, as the edits always showed it.
        const float millimetres = static_cast<float>(magnitude) * static_cast<float>(kTypedInchesPerMm);
        std::snprintf(text, sizeof text, "%s%0.1fmm", sign, static_cast<double>(millimetres));
    } else {
        std::snprintf(text, sizeof text, "%s%u.%03u\"", sign, magnitude / kTypedMilsPerInchInt,
                      magnitude % kTypedMilsPerInchInt);
    }
    return TypedWide(text);
}

std::u16string CurrentXYText(int32_t x, int32_t y, bool metric) {
    char text[kTypedTextChars];
    if (metric) {
        std::snprintf(text, sizeof text, "%0.1fmm, %0.1fmm", x * kTypedInchesPerMm, y * kTypedInchesPerMm);
    } else {
        // Signed: a head short of home shows "-0.005\"", not four billion inches.
        const unsigned ux = TypedMagnitude(x), uy = TypedMagnitude(y);
        std::snprintf(text, sizeof text, "%s%u.%03u\", %s%u.%03u\"", x < 0 ? "-" : "",
                      ux / kTypedMilsPerInchInt, ux % kTypedMilsPerInchInt, y < 0 ? "-" : "",
                      uy / kTypedMilsPerInchInt, uy % kTypedMilsPerInchInt);
    }
    return TypedWide(text);
}

std::u16string CurrentZText(int32_t z, bool metric) {
    char text[kTypedTextChars];
    const char* sign = z < 0 ? "-" : "";
    const unsigned magnitude = TypedMagnitude(z);
    if (metric) {
        std::snprintf(text, sizeof text, "%s%0.1fmm", sign, magnitude * kTypedInchesPerMm);
    } else {
        std::snprintf(text, sizeof text, "%s%u.%03u\"", sign, magnitude / kTypedMilsPerInchInt,
                      magnitude % kTypedMilsPerInchInt);
    }
    return TypedWide(text);
}

std::u16string FieldLengthText(int32_t mils, bool metric) {
    char text[kTypedTextChars];
    // Negative values are set to 0 before the cast, which would otherwise turn -1 into more than
    // four billion.
    const unsigned shown = mils < 0 ? 0u : static_cast<unsigned>(mils);
    if (metric) {
        std::snprintf(text, sizeof text, "%0.2f mm", shown * kTypedInchesPerMm);
    } else {
        std::snprintf(text, sizeof text, "%u.%03u\"", shown / kTypedMilsPerInchInt,
                      shown % kTypedMilsPerInchInt);
    }
    return TypedWide(text);
}

}  // namespace klv
