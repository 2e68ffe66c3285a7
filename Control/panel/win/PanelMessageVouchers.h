#pragma once
// How the control panel's window knows that a message which fires the laser,
// starts a job or moves the head comes from one of the program's own windows.
// The system does not say who sent or posted a message, so the program's
// pages and dialogs send these messages with SendPanelMessage: it leaves a
// voucher for exactly that message and its values in the process's memory,
// which no other program can reach, for as long as the send lasts; the
// window procedure takes the voucher before it acts. A posted message, or
// one sent by another program, finds none and is refused.
#include <windows.h>

namespace klv {

// SendMessageW with a voucher for the message; the window procedure's result.
LRESULT SendPanelMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

// True (and the voucher used up) when a send of this program's own is under
// way with exactly these values.
bool TakePanelMessageVoucher(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace klv
