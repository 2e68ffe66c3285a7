#pragma once
// The decisions of the skinned message box that need no window: which
// buttons it shows, what a close request returns, and how far it shrinks or
// grows to fit its text.
#include <cstdint>

namespace klv {

// The button captions of one build of the framework (string ids).
struct MessageBoxCaptionIds {
    uint32_t ok;
    uint32_t cancel;
    uint32_t yes;
    uint32_t no;
};

struct MessageBoxButtons {
    uint32_t firstCaption;   // string id, 0 = no caption
    uint32_t secondCaption;  // string id, 0 with no second button
    bool secondButton;
};

inline constexpr uint32_t kMbButtonMask = 0x0F;  // MB_TYPEMASK
inline constexpr uint32_t kMbIconMask = 0xF0;    // MB_ICONMASK
inline constexpr uint32_t kMbOk = 0;             // MB_OK
inline constexpr uint32_t kMbOkCancel = 1;       // MB_OKCANCEL
inline constexpr uint32_t kMbYesNo = 4;          // MB_YESNO

// MB_OK: one "OK"; MB_OKCANCEL: "OK" and "Cancel"; MB_YESNO: "Yes" and "No";
// any other button set: one button without a caption.
MessageBoxButtons ChooseMessageBoxButtons(uint32_t type, const MessageBoxCaptionIds& ids);

// The dialog result of a close request carrying wParam: OK/Cancel boxes give
// IDOK (1) for 1 and IDCANCEL (2) for anything else, Yes/No boxes IDYES (6)
// for 1 and IDNO (7) for anything else; other boxes return wParam itself.
int32_t MessageBoxCloseResult(uint32_t type, int32_t wParam);

// Height of the text area for a measured text height: 10 pixels of margin,
// at least 40 pixels.
inline constexpr int32_t kMessageTextMargin = 10;
inline constexpr int32_t kMessageTextMinHeight = 40;
int32_t MessageTextAreaHeight(int32_t measuredHeight);

// How far the first button of a one-button box moves right: a quarter of
// the room the missing second button leaves, truncated toward zero.
int32_t SingleButtonShift(int32_t dialogWidth, int32_t buttonWidth);

}  // namespace klv
