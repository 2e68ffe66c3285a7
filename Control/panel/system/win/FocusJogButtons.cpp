/*
 * Chooses a jog button's bitmaps by its direction and turns each drawing of the button into a
 * message to the page window. Attach has to come first, because it stores the page and axis that
 * DrawItem sends.
 */
#include "Control/panel/system/win/FocusJogButtons.h"

#include "Control/panel/system/win/SystemPage.h"
#include "common/framework/skin/SkinIds.h"

namespace klv {

void FocusJogButton::Attach(HWND dialog, int id, JogAxis axis, HWND page) {
    id_ = id;
    axis_ = axis;
    page_ = page;
    button_.Attach(dialog, id);
    const bool up = axis == kJogZUp || axis == kJogNorth;
    const bool down = axis == kJogZDown || axis == kJogSouth;
    if (up) {
        button_.SetBitmaps(
            {IDB_SPIN_LOW_NORMAL, IDB_SPIN_LOW_PRESSED, IDB_SPIN_LOW_HOVER, 0, IDB_SPIN_LOW_DISABLED});
    } else if (down) {
        button_.SetBitmaps(
            {IDB_SPIN_HIGH_NORMAL, IDB_SPIN_HIGH_PRESSED, IDB_SPIN_HIGH_HOVER, 0, IDB_SPIN_HIGH_DISABLED});
    } else {
        // Left and right: the house push button with an arrow caption.
        button_.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
        // Any axis that is neither up, down nor kJogLeft ends up with the right arrow.
        button_.SetCaptionText(axis == kJogLeft ? L"<" : L">");
    }
}

void FocusJogButton::DrawItem(const DRAWITEMSTRUCT* item) {
    button_.DrawItem(item, false);
    // A repaint while the button is held sends 1 again, so the page can receive the same state
    // several times in a row.
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    ::SendMessageW(page_, kMsgPageJogTrack, static_cast<WPARAM>(axis_), pressed ? 1 : 0);
}

}  // namespace klv
