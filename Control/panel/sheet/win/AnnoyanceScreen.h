#pragma once
// The please-wait screen: a small modeless window with a large message and
// a seconds countdown, shown while the control panel does something that
// takes seconds (the disconnect waits for the machine thread). It blocks
// nothing itself: its owner pumps its messages while it waits and closes it.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

// Where the screen reads the time, ms (GetTickCount; tests give their own).
using TickSource = DWORD (*)();

class AnnoyanceScreen final : public Dlg {
public:
    // durationMs: the countdown's start, kNoCountdown (Countdown.h) for none.
    AnnoyanceScreen(uint32_t durationMs, int templateId, uint32_t messageId, TickSource clock = nullptr);
    ~AnnoyanceScreen() override;

    // Creates and shows the window; without one the owner's wait runs without a screen.
    void Show(HWND owner);
    // Stops the countdown and removes the window at once.
    void Close();
    // Shows ms as whole seconds when that text differs from the shown one;
    // kNoCountdown shows no number.
    void SetCountdown(uint32_t ms);

    HWND Window() const { return GetHandle(); }
    const std::wstring& CountdownShown() const { return countdown_; }

    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Now() const;

    uint32_t durationMs_;
    int templateId_;
    uint32_t messageId_;
    TickSource clock_;
    DWORD startTick_ = 0;
    HFONT font_ = nullptr;
    StretchButton header_;
    HWND countdownWindow_ = nullptr;
    DialogFrame frame_;
    std::wstring countdown_;  // the text shown
};

}  // namespace klv
