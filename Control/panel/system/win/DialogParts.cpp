/*
 * Fetches localised strings and child window texts through zero-filled buffers of a given
 * capacity, and gives header bars, push buttons and static controls one common look. Each setup
 * function attaches the control before it sets bitmaps and caption, and a caption id of 0 sets no
 * caption.
 */
#include "Control/panel/system/win/DialogParts.h"

#include <vector>

#include "Control/localisation/win/ModuleStrings.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr COLORREF kDarkStaticText = 0xFFFFFF;

}  // namespace

// The capacity must be at least 1. The buffer starts as zeros, so if nothing is loaded into it the
// result is an empty string.
std::wstring PanelText(uint32_t id, int capacity) {
    std::vector<wchar_t> text(static_cast<size_t>(capacity), L'\0');
    LoadLocalizedString(static_cast<UINT>(id), text.data(), capacity);
    return text.data();
}

std::wstring ChildText(HWND dialog, int id, int capacity) {
    std::vector<wchar_t> text(static_cast<size_t>(capacity), L'\0');
    GetDlgItemTextW(dialog, id, text.data(), capacity);
    return text.data();
}

void SetupHeader(StretchButton& header, HWND dialog, int headerId, uint32_t captionId) {
    header.Attach(dialog, headerId);
    header.SetNormalParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    header.SetPressedParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    header.SetHoverParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    header.SetDisabledParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    if (captionId != 0) header.SetCaption(captionId, nullptr);
}

void SetupPushButton(OwnerDrawButton& button, HWND dialog, int id, uint32_t captionId) {
    button.Attach(dialog, id);
    button.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    if (captionId != 0) button.SetCaption(captionId, nullptr);
    button.SizeToBitmap();
}

INT_PTR DarkStatic(HDC dc) {
    SetTextColor(dc, kDarkStaticText);
    SetBkColor(dc, kDarkDialogColour);
    // The background colour set above fills only behind the characters, while the returned brush
    // paints the rest of the control.
    return reinterpret_cast<INT_PTR>(GetDarkBrush());
}

}  // namespace klv
