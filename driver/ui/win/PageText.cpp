/*
 * Loads texts in the record's language and changes a dialog's controls only where their text or
 * state differs, so a page can be refreshed often without needless repainting.
 */
#include "driver/ui/win/PageText.h"

#include "driver/ui/LanguageBlocks.h"
#include "driver/ui/win/PrinterInfo.h"

namespace klv {
namespace {

constexpr wchar_t kMissingText[] = L"NONEXISTENT STRING";
constexpr int kItemTextCapacity = 256;

}  // namespace

int LoadDriverText(uint16_t englishId, int32_t languageOffset, wchar_t* buffer, int capacity) {
    // The capacity check matters: given a size of 0, LoadStringW stores a pointer to the resource
    // in the buffer instead of copying text.
    if (buffer == nullptr || capacity <= 0) return 0;
    const int length =
        LoadStringW(DriverUiModule(), LocalizedTextId(englishId, languageOffset), buffer, capacity);
    if (length > 0) return length;
    // The substitute is cut to fit: a capacity of 10 gives "NONEXISTE" and a length of 9.
    lstrcpynW(buffer, kMissingText, capacity);
    return lstrlenW(buffer);
}

void SetItemTextIfChanged(HWND dialog, int item, const wchar_t* text) {
    wchar_t current[kItemTextCapacity];
    // At most 255 characters are read back, so a longer text would differ each time and be set
    // again.
    GetDlgItemTextW(dialog, item, current, kItemTextCapacity);
    if (lstrcmpW(current, text) != 0) SetDlgItemTextW(dialog, item, text);
}

void SetItemLanguageText(HWND dialog, int item, uint16_t englishId, int32_t languageOffset) {
    wchar_t text[kItemTextCapacity];
    LoadDriverText(englishId, languageOffset, text, kItemTextCapacity);
    SetItemTextIfChanged(dialog, item, text);
}

void EnableItem(HWND dialog, int item, bool enable) {
    HWND control = GetDlgItem(dialog, item);
    if (control != nullptr && (IsWindowEnabled(control) != FALSE) != enable) EnableWindow(control, enable);
}

void ShowItem(HWND dialog, int item, bool show) {
    HWND control = GetDlgItem(dialog, item);
    // The control's own style, not IsWindowVisible: a page that is not shown
    // yet has no visible children, and they must still be hidden.
    const bool shown = control != nullptr && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (control != nullptr && shown != show) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

}  // namespace klv
