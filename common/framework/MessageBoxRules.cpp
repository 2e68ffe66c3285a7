/*
 * Holds the choices and arithmetic behind a message box: which buttons a type shows, what closing
 * it returns, and how it is laid out.
 */
#include "common/framework/MessageBoxRules.h"

namespace klv {

MessageBoxButtons ChooseMessageBoxButtons(uint32_t type, const MessageBoxCaptionIds& ids) {
    switch (type & kMbButtonMask) {
    case kMbOk: return {ids.ok, 0, false};
    case kMbOkCancel: return {ids.ok, ids.cancel, true};
    case kMbYesNo: return {ids.yes, ids.no, true};
    default: return {0, 0, false};
    }
}

int32_t MessageBoxCloseResult(uint32_t type, int32_t wParam) {
    constexpr int32_t kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;
    // Bit 0x1 is tested before 0x4 and wins if both are set. For type 4, wParam 1 returns 6 (yes)
    // and other values return 7 (no).
    if ((type & 0x1) != 0) return wParam == kIdOk ? kIdOk : kIdCancel;
    if ((type & 0x4) != 0) return wParam == kIdOk ? kIdYes : kIdNo;
    return wParam;
}

int32_t MessageTextAreaHeight(int32_t measuredHeight) {
    const int32_t height = measuredHeight + kMessageTextMargin;
    return height < kMessageTextMinHeight ? kMessageTextMinHeight : height;
}

int32_t SingleButtonShift(int32_t dialogWidth, int32_t buttonWidth) {
    // A quarter of the free width: (400 - 80) / 4 = 80.
    return (dialogWidth - buttonWidth) / 4;
}

}  // namespace klv
