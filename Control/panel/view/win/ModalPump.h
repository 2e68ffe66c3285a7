#pragma once
// Runs the thread's messages until a condition holds or a time has passed
// (a view mode waiting for a move or a dialog, with the timers and status
// updates still running). A WM_QUIT is posted again for the outer loop and
// ends the wait. True when the condition held.
#include <windows.h>

namespace klv {

template <typename Done>
bool PumpMessagesUntil(Done done, DWORD limitMs, HWND dialog = nullptr) {
    constexpr DWORD kPumpSliceMs = 20;  // how often the condition is looked at without messages
    const DWORD start = ::GetTickCount();
    while (!done()) {
        const DWORD spent = ::GetTickCount() - start;
        if (spent >= limitMs) return false;
        const DWORD left = limitMs - spent;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, left < kPumpSliceMs ? left : kPumpSliceMs,
                                    QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(message.wParam));
                return done();
            }
            if (dialog != nullptr && ::IsWindow(dialog) && ::IsDialogMessageW(dialog, &message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
            if (done()) return true;
        }
    }
    return true;
}

}  // namespace klv
