// zrvsignal: carries one window message from the port monitor to the control
// panel's window. Silent in every case; the exit code is always -1.
#include <windows.h>

#include "common/protocol/JobArrivalProtocol.h"
#include "signal/SignalCommandLine.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const wchar_t* line = GetCommandLineW();
    klv::SignalRequest request;
    if (line != nullptr && klv::ParseSignalCommandLine(reinterpret_cast<const char16_t*>(line), request)) {
        HWND panel = FindWindowW(reinterpret_cast<const wchar_t*>(klv::protocol::kPanelWindowClass), nullptr);
        // Synchronous on purpose: the monitor looks for the acknowledgement once we end.
        if (panel != nullptr)
            SendMessageW(panel, request.message, static_cast<WPARAM>(request.wParam),
                         static_cast<LPARAM>(request.lParam));
    }
    return -1;
}
