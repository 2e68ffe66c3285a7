#pragma once
// The automation port section of the ZRV and GXA system pages: an action and
// a delay for each of the six inputs, an event for each of the two outputs,
// "Use Messages" and the "Messages" button. Each choice goes into the
// control panel's AutomationPort at once (and is pushed to the machine
// session with WM_APP+17); the page's Apply saves what changed.
#include <windows.h>

#include <cstdint>

#include "Control/panel/sheet/win/SheetContext.h"
#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

// Page timer 4: after a delay edit the machine session is told every second.
inline constexpr UINT_PTR kAutomationPushTimer = 4;
inline constexpr UINT kAutomationPushMs = 1000;

class AutomationRows {
public:
    void Init(HWND page, const SheetContext& context);
    // Shown only for an engraver with the port; with no port object nothing
    // can be edited.
    void Update(uint16_t presence) const;
    // WM_COMMAND of the section; true when it was the section's.
    // `busy`: a service action runs, and "Messages" does nothing.
    bool OnCommand(int id, int code, bool busy);
    bool DrawItem(UINT controlId, DRAWITEMSTRUCT* item);
    bool OnSpin(int spinnerId, bool up);
    // Saves the changed inputs and outputs.
    void Save() const;
    bool IsSectionEdit(HWND window) const;
    // The delay edits and the combo boxes' lists: blue on white; 0 for
    // any other control.
    INT_PTR Colour(HDC dc, HWND window) const;

private:
    HWND Item(int id) const { return ::GetDlgItem(page_, id); }
    void ShowDelay(int row) const;
    void StoreDelay(int row, uint32_t delayMs);
    void PushToSession() const;
    // The messages dialog, modal; its OK saves what changed.
    void OpenMessages();
    void ShowRows() const;

    HWND page_ = nullptr;
    HWND panel_ = nullptr;
    AutomationPort* port_ = nullptr;
    HFONT font_ = nullptr;
    OwnerDrawButton messages_;
};

}  // namespace klv
