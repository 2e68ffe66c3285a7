#pragma once
// Which state an owner-drawn button is painted in. The two button kinds rank
// the states differently, and callers rely on both orders:
//   OwnerDrawButton  pressed > disabled > hover > normal
//   StretchButton    pressed > hover > disabled > normal
// so a disabled header or tab under the cursor still lights up, while a
// disabled push button never does.
#include <cstdint>

namespace klv {

enum class ButtonLook { None, Normal, Pressed, Hover, Disabled };

// The parts of a DRAWITEMSTRUCT the choice reads, with the system's values.
struct ButtonDrawRequest {
    uint32_t itemState = 0;   // ODS_* flags
    uint32_t itemAction = 0;  // ODA_* flags
    bool forcePressed = false;
    bool hover = false;  // the control's own hover flag (mouse capture)
};

inline constexpr uint32_t kItemStateSelected = 0x0001;     // ODS_SELECTED
inline constexpr uint32_t kItemStateDisabled = 0x0004;     // ODS_DISABLED
inline constexpr uint32_t kItemStateHotLight = 0x0040;     // ODS_HOTLIGHT
inline constexpr uint32_t kItemActionDrawEntire = 0x0001;  // ODA_DRAWENTIRE
// Bit 0x10 of the item action, also drawn in full by the one-bitmap buttons.
inline constexpr uint32_t kItemActionExtraDraw = 0x0010;

ButtonLook ChooseOwnerDrawButtonLook(const ButtonDrawRequest& request);
ButtonLook ChooseStretchButtonLook(const ButtonDrawRequest& request);

}  // namespace klv
