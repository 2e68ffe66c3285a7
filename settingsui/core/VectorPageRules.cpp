/*
 * Cycles an optimiser value and converts a scale, held in ten-thousandths, to and from text and
 * spinner steps.
 */
#include "settingsui/core/VectorPageRules.h"

#include <algorithm>
#include <cstdio>

#include "common/base/Utf16.h"
#include "common/framework/Numeric.h"

namespace klv::zrvgui {
namespace {

constexpr int kScaleSpinUp = 0;
constexpr int kScaleSpinDown = 1;

}  // namespace

uint32_t NextOptimizer(uint32_t value) {
    // A value outside 0..3 falls to none through the default.
    switch (value) {
    case kOptimizerNone: return kOptimizerEnhanceAndSort;
    case kOptimizerEnhanceAndSort: return kOptimizerEnhanceOnly;
    case kOptimizerEnhanceOnly: return kOptimizerSortOnly;
    default: return kOptimizerNone;
    }
}

std::u16string ScaleText(uint32_t scale) {
    char text[32];
    // The padding to four digits matters: 10050 must read "1.0050", not "1.50".
    std::snprintf(text, sizeof text, "%0u.%04u", scale / kScaleOne, scale % kScaleOne);
    return WidenAscii(text);
}

bool ParseScale(std::u16string_view text, uint32_t& scale) {
    const std::u16string entry(text);
    double x = 0;
    if (!ParseDouble(entry.c_str(), x)) return false;
    // 1.05 becomes 10500; 2 becomes 20000 and is cut to 11000.
    const int32_t value = RoundToInt(x * kScaleOne);
    scale = static_cast<uint32_t>(std::clamp<int32_t>(value, kScaleMin, kScaleMax));
    return true;
}

uint32_t StepScale(int scrollCode, uint32_t scale) {
    // Signed 64 bits let 0 step down to -1, which the clamp lifts to 9000, instead of wrapping
    // upwards.
    int64_t next = scale;
    if (scrollCode == kScaleSpinUp) ++next;
    if (scrollCode == kScaleSpinDown) --next;
    return static_cast<uint32_t>(std::clamp<int64_t>(next, kScaleMin, kScaleMax));
}

}  // namespace klv::zrvgui
