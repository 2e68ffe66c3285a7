// A process under the control panel's program name for the settings
// library's tests: it lends its user to the library's impersonated writes
// and ends when the test sets its event, or after a minute at most.
#include <windows.h>

namespace {
constexpr DWORD kLongestRunMs = 60000;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HANDLE quit = ::CreateEventW(nullptr, TRUE, FALSE, L"KlvZrvguiPanelStandInQuit");
    if (quit == nullptr) return 1;
    // Started and loaded: the test may look for it now.
    const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, L"KlvZrvguiPanelStandInReady");
    if (ready != nullptr) {
        ::SetEvent(ready);
        ::CloseHandle(ready);
    }
    ::WaitForSingleObject(quit, kLongestRunMs);
    ::CloseHandle(quit);
    return 0;
}
