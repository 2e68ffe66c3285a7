#include "driver/ui/ValueText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/settings/DevModeSettings.h"
#include "driver/ui/PenLimits.h"

namespace klv {
namespace {

constexpr int32_t kMilsPerInch = 1000;
constexpr int32_t kTenthMmPerInch = 254;  // tenths of a millimetre per inch
constexpr int32_t kSmallestPage = 81;     // 0.1 mm; a page of 80 or less is refused
// Beyond this a parsed value is clamped before it is converted to an integer.
constexpr double kIntegerLimit = 2.0e9;
// Longer than any number an editor holds (their limits are 3 to 5 characters).
constexpr size_t kNumberCapacity = 64;
// A product such as 0.29 x 1000 may land a hair above the whole number it
// stands for; that hair does not count as a further mil.
constexpr double kCeilingSlack = 1.0e-6;

// Rounds by adding one half and truncating, as the pages always have; values
// past the integer range are clamped first so the conversion is defined.
int64_t RoundHalfUp(double value) {
    if (value > kIntegerLimit) value = kIntegerLimit;
    if (value < -kIntegerLimit) value = -kIntegerLimit;
    return static_cast<int64_t>(value + 0.5);
}

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

ShortText Ascii(const char* text) {
    ShortText out;
    out.AppendAscii(text);
    return out;
}

bool SpeedLimitsUsable(int32_t minSpeed, int32_t maxSpeed) { return minSpeed > 0 && minSpeed < maxSpeed; }

bool StorePaperDimension(EngraverDevMode& record, int16_t& field, int32_t value) {
    const FieldExtent extent = GetFieldExtent(record);
    const int32_t largest = extent.width > extent.height ? extent.width : extent.height;
    if (value < kSmallestPage) value = kSmallestPage;
    if (value > largest) value = largest;
    if (value > INT16_MAX) value = INT16_MAX;
    const auto stored = static_cast<int16_t>(value);
    const bool changed = field != stored;
    field = stored;
    return changed;
}

}  // namespace

double ParseNumber(std::u16string_view text) {
    // The C library's conversion on an ASCII copy: it rounds correctly, so
    // "0.29" is the double nearest 0.29. Other characters end the number.
    char ascii[kNumberCapacity];
    size_t n = 0;
    for (char16_t c : text) {
        if (n + 1 >= sizeof ascii || c > 0x7F) break;
        ascii[n++] = static_cast<char>(c);
    }
    ascii[n] = '\0';
    const double value = std::strtod(ascii, nullptr);
    return value == value ? value : 0.0;  // a NaN ("nan" typed) reads as 0
}

bool IsBlankText(std::u16string_view text) {
    for (char16_t c : text) {
        if (c != u' ' && c != u'\t') return false;
    }
    return true;
}

ShortText FormatPower(int32_t power, bool powerTenths) {
    if (power < 0) power = 0;
    if (power > kPenPowerMax) power = kPenPowerMax;
    char buffer[16];
    if (powerTenths)
        std::snprintf(buffer, sizeof buffer, "%u.%01u", unsigned(power / 10), unsigned(power % 10));
    else
        std::snprintf(buffer, sizeof buffer, "%u", unsigned(power / 10));
    return Ascii(buffer);
}

int32_t ParsePower(std::u16string_view text) {
    return static_cast<int32_t>(Clamp64(RoundHalfUp(ParseNumber(text) * 10.0), 0, kPenPowerMax));
}

bool FormatSpeed(uint32_t speed, int32_t minSpeed, int32_t maxSpeed, ShortText& text) {
    if (!SpeedLimitsUsable(minSpeed, maxSpeed)) return false;
    int64_t v = speed;
    if (v < minSpeed) v = minSpeed;
    if (v > maxSpeed) v = maxSpeed;
    // Per mille of the maximum, rounded half up in integers.
    const int64_t perMille = (v * 1000 * 2 + maxSpeed) / (2 * int64_t(maxSpeed));
    char buffer[16];
    if (perMille >= 100)
        std::snprintf(buffer, sizeof buffer, "%u", unsigned(perMille / 10));
    else
        std::snprintf(buffer, sizeof buffer, "%u.%01u", unsigned(perMille / 10), unsigned(perMille % 10));
    text = Ascii(buffer);
    return true;
}

uint32_t ParseSpeed(std::u16string_view text, int32_t minSpeed, int32_t maxSpeed) {
    if (!SpeedLimitsUsable(minSpeed, maxSpeed)) return 0;
    const int64_t v = RoundHalfUp(ParseNumber(text) * maxSpeed * 0.01);
    return static_cast<uint32_t>(Clamp64(v, minSpeed, maxSpeed));
}

ShortText FormatZ(int32_t mils, bool metric) {
    const uint32_t m = mils < 0 ? 0u : uint32_t(mils);
    char buffer[24];
    if (metric)
        std::snprintf(buffer, sizeof buffer, "%3u", unsigned(uint64_t(m) * 254 / 10000));
    else
        std::snprintf(buffer, sizeof buffer, "%01u.%02u", m / 1000, (m % 1000) / 10);
    return Ascii(buffer);
}

int32_t ParseZ(std::u16string_view text, bool metric, int32_t maxZMils) {
    const double number = ParseNumber(text);
    int64_t mils;
    if (metric) {
        mils = (RoundHalfUp(number * 10.0) * kMilsPerInch + (kTenthMmPerInch - 1)) / kTenthMmPerInch;
    } else {
        // Ceiling of the mils typed: a part of a mil counts as a whole one.
        double typed = number * kMilsPerInch;
        if (typed > kIntegerLimit) typed = kIntegerLimit;
        if (typed < -kIntegerLimit) typed = -kIntegerLimit;
        mils = static_cast<int64_t>(std::ceil(typed - kCeilingSlack));
    }
    return static_cast<int32_t>(Clamp64(mils, 0, maxZMils < 0 ? 0 : maxZMils));
}

int32_t ReadPpi(std::u16string_view text) {
    // An unsigned number: digits after leading blanks, anything else reads 0.
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > kPenPpiMax) value = kPenPpiMax + 1;
    }
    return static_cast<int32_t>(Clamp64(value, kPenPpiMin, kPenPpiMax));
}

ShortText FormatLength(int32_t tenthsOfMm, bool metric) {
    const uint32_t v = tenthsOfMm < 0 ? 0u : uint32_t(tenthsOfMm);
    char buffer[24];
    if (metric) {
        std::snprintf(buffer, sizeof buffer, "%3u.%01u", v / 10, v % 10);
    } else {
        const uint64_t b = uint64_t(v) * 1000 + 253;
        std::snprintf(buffer, sizeof buffer, "%2u.%03u", unsigned(b / 254000), unsigned((b / 254) % 1000));
    }
    return Ascii(buffer);
}

int32_t ParseLength(std::u16string_view text, bool metric, int32_t old) {
    const double number = ParseNumber(text);
    int64_t result;
    if (metric) {
        result = RoundHalfUp(number * 10.0);
    } else {
        result = RoundHalfUp(number * 1000.0) * kTenthMmPerInch / 1000;
    }
    if (result <= 0 || result > INT32_MAX) return old;
    return static_cast<int32_t>(result);
}

int32_t RoundToMultiple(int32_t a, int32_t b) {
    if (b <= 0) return a;
    const int64_t shifted = int64_t(a) + b / 2;
    return static_cast<int32_t>(shifted - shifted % b);
}

bool SetPaperLength(EngraverDevMode& record, int32_t value) {
    return StorePaperDimension(record, record.dm.dmPaperLength, value);
}

bool SetPaperWidth(EngraverDevMode& record, int32_t value) {
    return StorePaperDimension(record, record.dm.dmPaperWidth, value);
}

}  // namespace klv
