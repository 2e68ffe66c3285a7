#pragma once
// What the system page's dialogs share: their localised texts and the
// captions several of them show, the header bar, the house push buttons and
// the dark look.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

// Captions the dialogs share.
inline constexpr uint32_t kSaveCaption = 2164;       // "Save"
inline constexpr uint32_t kCancelCaption = 2047;     // "Cancel"
inline constexpr uint32_t kCloseCaption = 2007;      // "Close"
inline constexpr uint32_t kOverwriteCaption = 2174;  // "Overwrite Position Data"
inline constexpr uint32_t kZCaption = 2166;          // "Z Position"
// Characters of a focus dialog's read-out of a position.
inline constexpr int kFocusReadoutChars = 128;
// The auto focus height teach: its title and prompt, and how often the wait
// for the engraver to finish it looks again (milliseconds).
inline constexpr uint32_t kAfHeightTitle = 2171, kAfHeightPrompt = 2172;
inline constexpr DWORD kTeachPollMs = 10;
// The caption of the two-point focus's "complete" message.
inline constexpr uint32_t kTwoPointCompleteCaption = 2384;

// A page's control and the string id of its caption (a group box's caption
// is drawn in the system font).
struct ControlCaption {
    int id;
    uint32_t text;
    bool group;
};

// The control panel's text of a string id (at most `capacity` - 1 characters).
std::wstring PanelText(uint32_t id, int capacity = 1024);
// A child's text (at most `capacity` - 1 characters).
std::wstring ChildText(HWND dialog, int id, int capacity = 256);
// The header bar: parts 163, 165, 166 in every state, the caption (0: none).
void SetupHeader(StretchButton& header, HWND dialog, int headerId, uint32_t captionId);
// An owner-drawn push button with the house bitmaps and a caption.
void SetupPushButton(OwnerDrawButton& button, HWND dialog, int id, uint32_t captionId);
// Every static white on the dark colour; the dark brush.
INT_PTR DarkStatic(HDC dc);

}  // namespace klv
