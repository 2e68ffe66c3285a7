/*
 * Converts the engraving fields between stored numbers and edit box text, and steps, limits and
 * chooses the values to store. Page sizes and circumferences are whole tenths of a millimetre;
 * inch text goes through mils. The rotor is stored as a circumference but shown and typed as a
 * diameter, so a reading divides by pi and rounds, and an entry multiplies by pi. The functions
 * keep no state: the caller passes the current value in and takes the new one back.
 */
#include "settingsui/core/EngravingFieldRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/SettingsUnits.h"

namespace klv::zrvgui {
namespace {

constexpr double kFieldPi = 3.14159265358979323846;
constexpr int kFieldSpinUp = 0;
constexpr int kFieldSpinDown = 1;
constexpr int kFieldHeads = 2;  // a dual-head engraver splits the field
constexpr uint32_t kFieldMilsPerInch = 1000;
constexpr uint32_t kFieldTenthsPerInch = 254;  // 0.1 mm
constexpr double kFieldTenthsPerMm = 10;
constexpr double kFieldMmPerInch = 25.4;
constexpr double kMinDiameter = 25.9;  // 0.1 mm: 2.59 mm, the smallest rotor
constexpr double kMaxDiameter = 2286;  // 0.1 mm: 228.6 mm, the largest
// The same ends in mils: 102 mils are 25.908 and 9000 mils are 2286 tenths of a millimetre.
constexpr int32_t kMinDiameterMils = 102;
constexpr int32_t kMaxDiameterMils = 9000;
// More than the mils between the ends: a diameter step always stops first.
constexpr int kMaxDiameterSteps = kMaxDiameterMils;
constexpr double kMaxMils = 1e12;  // far beyond any page, well within int64

uint32_t ClampPageSize(int64_t size, uint32_t limit) {
    // The smallest page wins over a limit below it, as the limit is applied
    // first and the smallest page last.
    return static_cast<uint32_t>(std::max<int64_t>(kMinPageSize, std::min<int64_t>(size, limit)));
}

std::u16string FormatTwo(const char* format, uint32_t whole, uint32_t part) {
    char text[48];
    std::snprintf(text, sizeof text, format, whole, part);
    return WidenAscii(text);
}

int32_t ShownRotorDiameter(uint32_t circumference) { return RoundToInt(circumference / kFieldPi); }

}  // namespace

// The width is limited by the model's default page height; a negative height counts as 0.
uint32_t PageWidthLimit(int32_t modelCode, bool dualHead) {
    const auto height = static_cast<uint32_t>(std::max(0, DefaultPageHeight(modelCode)));
    return dualHead ? height / kFieldHeads : height;
}

uint32_t FieldExtentSize(uint32_t fieldWidthMils) {
    // The product is made in 64 bits so it cannot wrap, and the fraction is cut: 12000 mils give
    // 3048.
    return static_cast<uint32_t>(uint64_t{fieldWidthMils} * kFieldTenthsPerInch / kFieldMilsPerInch);
}

uint32_t PageHeightLimit(uint32_t widthLimit, uint32_t fieldWidthMils) {
    return std::max(widthLimit, FieldExtentSize(fieldWidthMils));
}

std::u16string PageSizeText(uint32_t size, bool metric) {
    if (metric) return FormatTwo("%3u.%01u", size / 10, size % 10);
    // Rounds the mils up because ParsePageSize cuts downwards: size 1 shows as 0.004, and 4 mils
    // read back as 4 * 254 / 1000 = 1, where 3 mils would give 0.
    const uint64_t mils =
        (uint64_t{size} * kFieldMilsPerInch + kFieldTenthsPerInch - 1) / kFieldTenthsPerInch;
    char text[48];
    std::snprintf(text, sizeof text, "%0llu.%03u", static_cast<unsigned long long>(mils / kFieldMilsPerInch),
                  static_cast<uint32_t>(mils % kFieldMilsPerInch));
    return WidenAscii(text);
}

uint32_t ParsePageSize(std::u16string_view text, bool metric, uint32_t limit, uint32_t current) {
    const std::u16string entry(text);
    double x = 0;
    // Text that is no number keeps the current size, which is still clamped at the end.
    int64_t size = current;
    if (ParseDouble(entry.c_str(), x)) {
        if (metric) {
            size = RoundToInt(x * kFieldTenthsPerMm);
        } else {
            // Whole mils, cut (not rounded) as the size was always read;
            // bounded first so that no conversion overflows.
            const double mils =
                std::isnan(x) ? 0 : std::clamp(std::trunc(x * kFieldMilsPerInch), -kMaxMils, kMaxMils);
            size = static_cast<int64_t>(mils) * kFieldTenthsPerInch / kFieldMilsPerInch;
        }
    }
    return ClampPageSize(size, limit);
}

uint32_t StepPageSize(int scrollCode, uint32_t size, uint32_t limit) {
    // Signed and wider than the size, so stepping 0 down gives -1 for the clamp and not a huge
    // number.
    int64_t next = size;
    if (scrollCode == kFieldSpinUp) ++next;
    if (scrollCode == kFieldSpinDown) --next;
    return ClampPageSize(next, limit);
}

bool IsRotorCircumference(uint32_t stored) { return stored != 0 && stored <= kMaxCircumference; }

uint32_t UsableCircumference(uint32_t stored) {
    return IsRotorCircumference(stored) ? stored : kDefaultCircumference;
}

uint32_t StoredCircumference(uint32_t blockValue, uint32_t working, bool rotaryChecked) {
    const bool untouched = working == UsableCircumference(blockValue);
    // An unusable block value, such as 0, is worked on as the default circumference. If that was
    // not altered and the rotary box is off, the old value goes back, so the default is not stored
    // as if it were chosen.
    if (!rotaryChecked && untouched && !IsRotorCircumference(blockValue)) return blockValue;
    return working;
}

std::u16string DiameterText(uint32_t circumference, bool metric) {
    // Both units start from the diameter rounded to 0.1 mm: a circumference of 1000 gives 318.3,
    // kept as 318, and reads 31.8 mm.
    const int32_t d = ShownRotorDiameter(circumference);
    if (metric) return FormatTwo("%u.%01u mm", static_cast<uint32_t>(d) / 10, static_cast<uint32_t>(d) % 10);
    const auto mils = static_cast<uint32_t>(RoundToInt(d / kTenthMmPerMil));
    return FormatTwo("%u.%03u \"", mils / kFieldMilsPerInch, mils % kFieldMilsPerInch);
}

bool ParseDiameter(std::u16string_view text, bool metric, uint32_t& circumference) {
    const std::u16string entry(text);
    double x = 0;
    if (!ParseDouble(entry.c_str(), x)) return false;
    x *= kFieldTenthsPerMm;
    if (!metric) x *= kFieldMmPerInch;
    // Written as a negated range so that NaN is refused as well; circumference is left alone on
    // every refusal.
    if (!(x >= kMinDiameter && x <= kMaxDiameter)) return false;
    circumference = static_cast<uint32_t>(RoundToInt(x * kFieldPi));
    return true;
}

uint32_t StepDiameter(int scrollCode, uint32_t circumference) {
    if (scrollCode != kFieldSpinUp && scrollCode != kFieldSpinDown) return circumference;
    const int32_t d = ShownRotorDiameter(circumference);
    int32_t n = RoundToInt(d * 1000 / 254.0);
    uint32_t next = circumference;
    // One mil is only about a quarter of 0.1 mm, so the loop goes on until the shown diameter
    // changes or an end is reached. Going up from 1000: the diameter 318 is 1252 mils; 1253 still
    // gives 1000, and 1254 gives 1001, which shows as 319.
    for (int step = 0; step < kMaxDiameterSteps; ++step) {
        const int32_t stepped = n + (scrollCode == kFieldSpinUp ? 1 : -1);
        const bool atEnd = stepped < kMinDiameterMils || stepped > kMaxDiameterMils;
        n = std::clamp(stepped, kMinDiameterMils, kMaxDiameterMils);
        next = static_cast<uint32_t>(RoundToInt(n * kTenthMmPerMil * kFieldPi));
        if (atEnd || (next != circumference && ShownRotorDiameter(next) != d)) break;
    }
    return next;
}

std::u16string FactorText(uint32_t factor) {
    // The four padded digits rely on kFactorOne being 10000.
    return FormatTwo("%u.%04u", factor / kFactorOne, factor % kFactorOne);
}

bool ParseFactor(std::u16string_view text, uint32_t& factor) {
    const std::u16string entry(text);
    double x = 0;
    if (!ParseDouble(entry.c_str(), x)) return false;
    // A factor out of range is pulled to the nearer limit, where ParseDiameter would refuse the
    // entry.
    factor = static_cast<uint32_t>(std::clamp<int32_t>(RoundToInt(x * kFactorOne), kFactorMin, kFactorMax));
    return true;
}

uint32_t StepFactor(int scrollCode, uint32_t factor) {
    int64_t next = factor;
    if (scrollCode == kFieldSpinUp) ++next;
    if (scrollCode == kFieldSpinDown) --next;
    return static_cast<uint32_t>(std::clamp<int64_t>(next, kFactorMin, kFactorMax));
}

uint32_t StoredFixtureType(uint32_t blockValue, bool rotaryChecked) {
    if (rotaryChecked) return kFieldFixtureRotary;
    // Unchecking the box clears only a rotary fixture; another type in the block is kept.
    return blockValue == kFieldFixtureRotary ? kFieldFixtureNone : blockValue;
}

uint32_t RotaryPageWidth(uint32_t fixtureType, uint32_t rotorCircumference, uint32_t pageWidth) {
    // With a rotary fixture and a usable rotor, the circumference replaces the page width; both
    // are in tenths of a millimetre, so no conversion is needed.
    if (fixtureType != kFieldFixtureRotary || !IsRotorCircumference(rotorCircumference)) return pageWidth;
    return rotorCircumference;
}

}  // namespace klv::zrvgui
