#pragma once
// The raster block reduction's width: mils (thousandths of an inch) cut from
// each side of a raster block, 0 to 25, typed and shown in inches. What its
// dialogs decide without a window: the typed text, a scroll, the text shown
// and the preview's bars.
#include <cstdint>
#include <string>

#include "common/settings/ScrollMove.h"

namespace klv {

constexpr uint32_t kMaxReductionMils = 25;
constexpr int kReductionEditChars = 32;  // the longest text the edit is read to

// The text as a decimal number of inches cut to whole mils (0.0106 -> 10). A
// width above the range, or a negative one, is the widest: 25.
uint32_t ParseReductionInches(const char16_t* text);

// "0.010\"" for 10: inches with three decimals and the inch mark (the width
// taken modulo 1000, as the form holds three digits).
std::u16string ReductionInchText(uint32_t mils);

// A scroll from the width: a line is one mil, a page five, the thumb its own
// position; other codes keep the width; within 0..25.
uint32_t ScrollReductionWidth(uint32_t mils, ScrollMove code, int thumbPosition);

// The preview: four black bars on white, one per 60 pixels, each narrower by
// the width and kept centred in its 30-pixel slot.
constexpr int kReductionPreviewBars = 4;
struct PreviewBar {
    int left;   // pixels from the item's left edge
    int width;  // pixels
};
PreviewBar ReductionPreviewBar(int bar, uint32_t mils);

}  // namespace klv
