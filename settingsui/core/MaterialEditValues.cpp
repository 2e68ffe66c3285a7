/*
 * Converts the material editor's values between typed text and stored integers: hundredths or
 * tenths of a percent, whole numbers and depths in micrometres. The parsers accept a leading
 * number, bring it into range and return false without touching the output when there is none. The
 * show functions mostly truncate or round, so reading a shown text back can give a slightly
 * different value.
 */
#include "settingsui/core/MaterialEditValues.h"

#include <cstdio>

#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"

namespace klv::zrvgui {
namespace {

constexpr double kMicrometresPerMm = 1000.0;
constexpr double kMicrometresPerInch = 25400.0;
constexpr double kHalf = 0.5;          // rounds the truncating conversions to the nearest micrometre
constexpr size_t kTextRoom = 32;       // room of one formatted value
constexpr int32_t kCurveDivisor = 10;  // the 3D values are tenths of a percent

bool IsValueDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether the text starts (after blanks) as a number does: a sign, then a
// digit or a point followed by one.
bool StartsWithNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    if (i < text.size() && IsValueDigit(text[i])) return true;
    // ".5" passes and a lone "." does not; the length test keeps the look-ahead inside the view.
    return i + 1 < text.size() && text[i] == u'.' && IsValueDigit(text[i + 1]);
}

bool ParseNumber(std::u16string_view text, double& value) {
    // Text such as "inf" or "nan" stops here, before ParseDouble sees it.
    if (!StartsWithNumber(text)) return false;
    // A view need not end in a null, so the text is copied before c_str hands it on.
    const std::u16string entry(text);
    return ParseDouble(entry.c_str(), value);
}

std::u16string Widen(const char* text) { return WidenAscii(text); }

}  // namespace

// With scale 100, "12.5" becomes 1250. Negative entries become 0 and large ones the limit; neither
// is refused.
bool ParseScaled(std::u16string_view text, int32_t scale, int32_t limit, int32_t& value) {
    double x = 0;
    if (!ParseNumber(text, x)) return false;
    const int32_t scaled = RoundToInt(x * scale);
    value = scaled < 0 ? 0 : scaled > limit ? limit : scaled;
    return true;
}

std::u16string ShowPercent(int32_t hundredths) {
    if (hundredths >= kPercentLimit) return u"100%";
    const auto v = static_cast<uint32_t>(hundredths < 0 ? 0 : hundredths);
    char text[kTextRoom];
    // Only the first decimal is shown and the rest is cut: 7559 reads "75.5%", so a value just
    // under the limit never shows as full.
    std::snprintf(text, sizeof text, "%u.%01u%%", v / 100, (v % 100) / 10);
    return Widen(text);
}

std::u16string ShowTenths(int32_t tenths) {
    if (tenths >= kTenthsLimit) return u"100";
    const auto v = static_cast<uint32_t>(tenths < 0 ? 0 : tenths);
    char text[kTextRoom];
    std::snprintf(text, sizeof text, "%u.%01u", v / 10, v % 10);
    return Widen(text);
}

// Reading stops at the first character that is not a digit, so "5.7" gives 5. A sign without a
// digit after it is refused.
bool ParseClamped(std::u16string_view text, int32_t minimum, int32_t maximum, int32_t& value) {
    // A whole number as "%d" reads it: blanks, a sign, then digits.
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (i >= text.size() || !IsValueDigit(text[i])) return false;
    int64_t number = 0;
    constexpr int64_t kEnough = int64_t(1) << 40;  // far beyond every range; stops the growth
    for (; i < text.size() && IsValueDigit(text[i]); ++i)
        if (number < kEnough) number = number * 10 + (text[i] - u'0');
    if (negative) number = -number;
    value = number < minimum ? minimum : number > maximum ? maximum : int32_t(number);
    return true;
}

// Zero takes no sign: 3, 0 and -3 show as "+3", "0" and "-3".
std::u16string ShowTuning(int32_t tuning) {
    char text[kTextRoom];
    std::snprintf(text, sizeof text, tuning > 0 ? "+%d" : "%d", int(tuning));
    return Widen(text);
}

std::u16string ShowPpi(int32_t ppi) {
    char text[kTextRoom];
    std::snprintf(text, sizeof text, "%u", unsigned(ppi));
    return Widen(text);
}

bool ParseDepth(std::u16string_view text, bool metric, int32_t& micrometres) {
    double x = 0;
    if (!ParseNumber(text, x) || x < 0) return false;
    const double value = x * (metric ? kMicrometresPerMm : kMicrometresPerInch) + kHalf;
    constexpr double kLargest = 2147483647.0;
    // The limit is tested before the cast, because converting a double beyond int32_t's range is
    // undefined.
    micrometres = value >= kLargest ? int32_t(kLargest) : int32_t(value);
    return true;
}

// Millimetres keep one decimal, so 3210 micrometres show as "3.2 mm" and ParseDepth would read
// that back as 3200.
std::u16string ShowDepth(int32_t micrometres, bool metric) {
    char text[kTextRoom];
    if (metric)
        std::snprintf(text, sizeof text, "%.1lf mm", micrometres / kMicrometresPerMm);
    else
        std::snprintf(text, sizeof text, "%.3lf \"", micrometres / kMicrometresPerInch);
    return Widen(text);
}

// `values` must hold kCurveValues entries. Tenths are cut, so 755 shows as "75%", and the
// separator also follows the last value.
std::u16string Show3DCurve(const int32_t* values) {
    std::u16string shown;
    for (int i = 0; i < kCurveValues; ++i) {
        char text[kTextRoom];
        std::snprintf(text, sizeof text, "%u%%, ", unsigned(values[i] / kCurveDivisor));
        shown += Widen(text);
    }
    return shown;
}

}  // namespace klv::zrvgui
