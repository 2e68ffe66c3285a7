#pragma once
// The jog buttons of the focus dialogs. The dialogs run on page threads, but
// the jog control and its repeat timers belong to the user-interface thread:
// each drawing of a jog button is handed to the page window, whose thread
// presses or releases the jog control, so that a held button moves on as the
// main view's do and the jog control is used from one thread only.
#include <windows.h>

#include "Control/panel/view/JogControl.h"
#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

// A focus dialog's jog button and the axis it moves.
struct FocusJogButtonId {
    int id;
    JogAxis axis;
};

class FocusJogButton {
public:
    // Binds the dialog's button `id` to the jog direction, with its look.
    void Attach(HWND dialog, int id, JogAxis axis, HWND page);
    // Draws the button, then tells the page whether it is drawn pressed.
    void DrawItem(const DRAWITEMSTRUCT* item);
    int Id() const { return id_; }

private:
    OwnerDrawButton button_;
    JogAxis axis_ = kJogZUp;
    HWND page_ = nullptr;
    int id_ = 0;
};

}  // namespace klv
