/*
 * Works out what the stored-jobs dialog shows for a queue row and a job's particulars, and turns a
 * chosen thumbnail name back into its job file name. The functions work on plain values and keep
 * no state. StoredJobThickness chooses between diameter and thickness and has StoredJobLengthText
 * format the result.
 */
#include "Control/panel/view/StoredJobTexts.h"

#include <cmath>
#include <cstdio>

#include "Control/panel/view/ViewUnits.h"
#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"

namespace klv {
namespace {

constexpr int32_t kFixtureTable = 0;
constexpr int32_t kFixtureRotaryValue = 1;
constexpr double kMmPerMil = 0.0254;
// 0.1 mm of circumference per mil of diameter: pi x 0.0254 mm / 0.1 mm.
constexpr double kCircumferenceTenthsPerDiameterMil = 3.14159265358979323846 * 0.254;
constexpr size_t kThumbnailSuffixLength = 4;  // ".BMP"
constexpr size_t kShortestThumbnailName = 6;

}  // namespace

int32_t StoredJobIndexOfRow(uint32_t count, int32_t row) {
    if (row < 0 || static_cast<uint32_t>(row) >= count) return -1;
    // With 5 jobs, row 0 shows index 4 and row 4 shows index 0.
    return static_cast<int32_t>(count) - row - 1;
}

std::u16string StoredJobRowText(int32_t row, std::u16string_view name) {
    char number[16];
    std::snprintf(number, sizeof number, "%u. ", static_cast<unsigned>(row + 1));
    return WidenAscii(number) + std::u16string(name);
}

uint32_t FixtureTextId(int32_t fixture) {
    if (fixture == kFixtureTable) return kStrStandardTable;
    if (fixture == kFixtureRotaryValue) return kStrRotary;
    return kStrUnknownFixture;
}

int32_t RotaryDiameterMils(int32_t circumferenceTenthsMm) {
    return RoundToInt(circumferenceTenthsMm / kCircumferenceTenthsPerDiameterMil);
}

std::u16string StoredJobLengthText(int32_t mils, bool metric) {
    char text[32];
    if (metric) {
        // 1000 mils show as "25.4mm". The width of 3 never pads, as "0.0" already fills it.
        std::snprintf(text, sizeof text, "%03.1fmm", mils * kMmPerMil);
    } else {
        // Expects a length that is not negative, since the cast would wrap it to a huge number;
        // StoredJobThickness sorts negative values out before it calls.
        const auto value = static_cast<unsigned>(mils);
        std::snprintf(text, sizeof text, "%01u.%03u\"", value / kViewMilsPerInch, value % kViewMilsPerInch);
    }
    return WidenAscii(text);
}

ThicknessBox StoredJobThickness(int32_t fixture, int32_t rotaryCircumference, int32_t materialCode,
                                int32_t thicknessMils, bool metric) {
    const bool rotary = fixture == kFixtureRotaryValue;
    ThicknessBox box;
    box.labelId = rotary ? kStrDiameter : kStrThickness;
    const int32_t value = rotary ? RotaryDiameterMils(rotaryCircumference) : thicknessMils;
    // The label is set above in any case, so a box without text still has its caption.
    if ((rotary || materialCode != 0) && value >= 0) box.text = StoredJobLengthText(value, metric);
    return box;
}

std::u16string JobFileOfChosenName(std::u16string_view chosen) {
    // Six characters are the suffix and at least two more: "ab.BMP" becomes "ab", while "a.BMP" is
    // returned whole. The test also keeps the subtraction below from wrapping on a short name.
    if (chosen.size() >= kShortestThumbnailName) {
        const std::u16string_view tail = chosen.substr(chosen.size() - kThumbnailSuffixLength);
        static constexpr char16_t kSuffix[] = u".BMP";
        bool same = true;
        for (size_t i = 0; i < kThumbnailSuffixLength; ++i) {
            char16_t c = tail[i];
            // Only ASCII letters are folded, so the match does not depend on the locale.
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
            same = same && c == kSuffix[i];
        }
        if (same) return std::u16string(chosen.substr(0, chosen.size() - kThumbnailSuffixLength));
    }
    return std::u16string(chosen);
}

}  // namespace klv
