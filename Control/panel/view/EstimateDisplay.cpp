/*
 * Turns an estimate into display text and a progress value into a pixel width.
 */
#include "Control/panel/view/EstimateDisplay.h"

#include <cstdio>

#include "Control/panel/view/ViewUnits.h"

namespace klv {
namespace {

constexpr uint32_t kEstimateSixty = 60;
constexpr size_t kEstimateTextChars = 32;

}  // namespace

std::u16string EstimateTimeText(uint32_t ms) {
    if (ms == 0) return u"-";
    char text[kEstimateTextChars];
    // Hours are not wrapped at 24; 3723000 ms gives 1:02:03.
    std::snprintf(text, sizeof text, "%u:%02u:%02u", ms / kViewMsPerHour,
                  ms / kViewMsPerMinute % kEstimateSixty, ms / kViewMsPerSecond % kEstimateSixty);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

int32_t EstimateFillRight(int32_t width, int32_t perMille) {
    if (perMille < 0) perMille = 0;
    if (perMille > kEstimatePerMille) perMille = kEstimatePerMille;
    if (width < 0) width = 0;
    // The product is taken in 64 bits because width x 1000 can pass the int32_t range. 250 pixels
    // at 333 give 83250 / 1000 = 83.
    return static_cast<int32_t>(static_cast<int64_t>(width) * perMille / kEstimatePerMille);
}

}  // namespace klv
