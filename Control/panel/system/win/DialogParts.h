#pragma once
// What the system page's dialogs share: their localised texts, the header
// bar, the house push buttons and the dark look.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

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
