#include "common/settings/PowerCurve3D.h"

#include <algorithm>
#include <cstdio>

#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"

namespace klv {
namespace {

// The driver's scroll bar steps, in tenths of a percent.
constexpr int32_t kDriverLineStep = 10;
constexpr int32_t kDriverPageStep = 100;
// The library's slider steps on top of the slider's own move.
constexpr int32_t kLibraryLineStep = 1;
constexpr int32_t kLibraryPageStep = 50;
// Percent to tenths of a percent.
constexpr double kTenthsPerPercent = 10.0;
constexpr unsigned kTenthsPerWholePercent = 10;
constexpr int64_t kDecimalBase = 10;
// Longer than any number a point's edit can hold: a scan stops there.
constexpr int kMaxScanDigits = 9;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int32_t ClampToCurve(int32_t value) { return std::clamp(value, int32_t{0}, kCurveFullPower); }

// Whether a decimal number starts the text (after blanks): what the to-double
// conversion needs to convert anything at all.
bool StartsWithNumber(const char16_t* text) {
    const char16_t* p = text;
    while (IsBlank(*p)) ++p;
    if (*p == u'+' || *p == u'-') ++p;
    if (*p == u'.') ++p;
    return IsDigit(*p);
}

}  // namespace

std::array<int32_t, kCurvePoints> DriverCurveToShow(const int32_t (&record)[kCurvePoints]) {
    if (record[kLastCurvePoint] != kCurveFullPower) return kDefault3DCurve;
    std::array<int32_t, kCurvePoints> curve;
    std::copy(std::begin(record), std::end(record), curve.begin());
    return curve;
}

std::array<uint32_t, kCurvePoints> LibraryCurveToShow(const uint32_t (&block)[kCurvePoints]) {
    std::array<uint32_t, kCurvePoints> curve;
    if (block[kLastCurvePoint] == 0) {
        std::copy(kDefault3DCurve.begin(), kDefault3DCurve.end(), curve.begin());
    } else {
        std::copy(std::begin(block), std::end(block), curve.begin());
    }
    return curve;
}

std::optional<int32_t> ParseDriverCurveEntry(const char16_t* text) {
    if (text == nullptr) return std::nullopt;
    const char16_t* p = text;
    while (IsBlank(*p)) ++p;
    const bool negative = *p == u'-';
    if (*p == u'+' || *p == u'-') ++p;
    if (!IsDigit(*p)) return std::nullopt;
    // Digits beyond what any point holds only make the number larger: stop
    // counting there rather than overflow.
    int64_t number = 0;
    for (int digits = 0; IsDigit(*p) && digits < kMaxScanDigits; ++p, ++digits)
        number = number * kDecimalBase + (*p - u'0');
    if (IsDigit(*p)) return std::nullopt;
    if (negative) number = -number;
    if (number < 0 || number > kCurveFullPower) return std::nullopt;
    return static_cast<int32_t>(number);
}

std::optional<uint32_t> ParseLibraryCurveEntry(const char16_t* text) {
    if (text == nullptr || !StartsWithNumber(text)) return std::nullopt;
    double percent = 0;
    ParseDouble(text, percent);  // out of range: the saturated value is clamped below
    const int32_t tenths = RoundToInt(percent * kTenthsPerPercent);
    // A negative percentage is below the curve's range, not above it.
    return static_cast<uint32_t>(ClampToCurve(tenths));
}

std::optional<int32_t> ScrollDriverCurvePoint(int32_t value, ScrollMove code, int thumbPosition) {
    switch (code) {
    case ScrollMove::LineUp: value += kDriverLineStep; break;
    case ScrollMove::LineDown: value -= kDriverLineStep; break;
    case ScrollMove::PageUp: value += kDriverPageStep; break;
    case ScrollMove::PageDown: value -= kDriverPageStep; break;
    case ScrollMove::Top: value = kCurveFullPower; break;
    case ScrollMove::Bottom: value = 0; break;
    case ScrollMove::ThumbPosition:
    case ScrollMove::ThumbTrack:
        value = kCurveFullPower - std::clamp(thumbPosition, 0, int{kCurveFullPower});
        break;
    case ScrollMove::EndScroll: return std::nullopt;
    }
    return ClampToCurve(value);
}

uint32_t ScrollLibraryCurvePoint(int sliderPosition, ScrollMove code) {
    int32_t value = kCurveFullPower - std::clamp(sliderPosition, 0, int{kCurveFullPower});
    switch (code) {
    case ScrollMove::LineUp: value += kLibraryLineStep; break;
    case ScrollMove::LineDown: value -= kLibraryLineStep; break;
    case ScrollMove::PageUp: value += kLibraryPageStep; break;
    case ScrollMove::PageDown: value -= kLibraryPageStep; break;
    default: break;
    }
    return static_cast<uint32_t>(ClampToCurve(value));
}

std::u16string DriverCurveText(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%4d", static_cast<int>(value));
    return WidenAscii(text);
}

std::u16string LibraryCurveText(int point, uint32_t value) {
    if (point == 0) return u"0%";
    if (value >= static_cast<uint32_t>(kCurveFullPower)) return u"100%";
    char text[16];
    std::snprintf(text, sizeof text, "%u.%01u%%", static_cast<unsigned>(value / kTenthsPerWholePercent),
                  static_cast<unsigned>(value % kTenthsPerWholePercent));
    return WidenAscii(text);
}

}  // namespace klv
