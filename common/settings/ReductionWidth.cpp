#include "common/settings/ReductionWidth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"

namespace klv {
namespace {

constexpr double kMilsPerInch = 1000.0;
// Added before the fraction is cut, so that a typed 0.029 (28.99999... in
// binary) still gives 29.
constexpr double kRoundingHalf = 0.0005;
constexpr uint32_t kInchDigitsModulo = 1000;  // "0.%03u" holds three digits
constexpr uint32_t kLineStep = 1;             // mils
constexpr uint32_t kPageStep = 5;             // mils
// The preview: bars of 30 pixels in slots 60 apart, 5 from the left edge.
constexpr int kBarSlot = 60;
constexpr int kFullBarWidth = 30;
constexpr int kFirstBarOffset = 5;

}  // namespace

uint32_t ParseReductionInches(const char16_t* text) {
    if (text == nullptr) return 0;
    std::u16string bounded(text, BoundedLength(text, kReductionEditChars));
    double inches = 0;
    ParseDouble(bounded.c_str(), inches);
    const double mils = std::trunc(inches * kMilsPerInch + kRoundingHalf);
    // NaN fails both comparisons and is out of range too.
    if (!(mils >= 0 && mils <= kMaxReductionMils)) return kMaxReductionMils;
    return static_cast<uint32_t>(mils);
}

std::u16string ReductionInchText(uint32_t mils) {
    char text[16];
    std::snprintf(text, sizeof text, "0.%03u\"", static_cast<unsigned>(mils % kInchDigitsModulo));
    return WidenAscii(text);
}

uint32_t ScrollReductionWidth(uint32_t mils, ScrollMove code, int thumbPosition) {
    int64_t width = std::min(mils, kMaxReductionMils);
    switch (code) {
    case ScrollMove::LineUp: width -= kLineStep; break;
    case ScrollMove::LineDown: width += kLineStep; break;
    case ScrollMove::PageUp: width -= kPageStep; break;
    case ScrollMove::PageDown: width += kPageStep; break;
    case ScrollMove::ThumbPosition:
    case ScrollMove::ThumbTrack: width = thumbPosition; break;
    default: break;
    }
    return static_cast<uint32_t>(std::clamp<int64_t>(width, 0, kMaxReductionMils));
}

PreviewBar ReductionPreviewBar(int bar, uint32_t mils) {
    const int r = static_cast<int>(std::min(mils, kMaxReductionMils));
    return {kFirstBarOffset + kBarSlot * bar + (kFullBarWidth + r) / 2, kFullBarWidth - r};
}

}  // namespace klv
