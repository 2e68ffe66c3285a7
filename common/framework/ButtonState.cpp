/*
 * Picks a button's look by testing its states in rank order, where the first match wins. The two
 * choosers share the state tests but differ in rank: a disabled button under the cursor gives
 * Disabled in the first and Hover in the second.
 */
#include "common/framework/ButtonState.h"

namespace klv {

namespace {

bool Pressed(const ButtonDrawRequest& r) { return (r.itemState & kItemStateSelected) != 0 || r.forcePressed; }
bool Disabled(const ButtonDrawRequest& r) { return (r.itemState & kItemStateDisabled) != 0; }
bool Hovered(const ButtonDrawRequest& r) { return (r.itemState & kItemStateHotLight) != 0 || r.hover; }

}  // namespace

ButtonLook ChooseOwnerDrawButtonLook(const ButtonDrawRequest& request) {
    if (Pressed(request)) return ButtonLook::Pressed;
    if (Disabled(request)) return ButtonLook::Disabled;
    if (Hovered(request)) return ButtonLook::Hover;
    // With no state set, an action of 0x10 alone gives Normal here but None for the stretch
    // button.
    if ((request.itemAction & (kItemActionDrawEntire | kItemActionExtraDraw)) != 0) return ButtonLook::Normal;
    return ButtonLook::None;
}

ButtonLook ChooseStretchButtonLook(const ButtonDrawRequest& request) {
    if (Pressed(request)) return ButtonLook::Pressed;
    if (Hovered(request)) return ButtonLook::Hover;
    if (Disabled(request)) return ButtonLook::Disabled;
    if ((request.itemAction & kItemActionDrawEntire) != 0) return ButtonLook::Normal;
    return ButtonLook::None;
}

}  // namespace klv
