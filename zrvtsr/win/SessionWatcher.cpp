/*
 * Waits in a message loop for session events and starts the control panel one timer period after
 * an event that arms the timer. RunSessionWatcher sets up the class, the window and the
 * notifications in that order, then pumps messages until a start succeeds, the session ends or
 * GetMessageW gives out. Session events and timer ticks are acted on in the loop itself, not in a
 * window procedure. The timer is the only state between rounds, so a newer arming event simply
 * replaces the pending start.
 */
#include "zrvtsr/win/SessionWatcher.h"

#include <wtsapi32.h>

namespace klv::watcher {
namespace {

// The class is registered for the watcher's run and unregistered at its end.
class RegisteredClass {
public:
    explicit RegisteredClass(HINSTANCE instance) : instance_(instance) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.lpszClassName = kWatcherClass;
        registered_ = RegisterClassExW(&wc) != 0;
    }
    ~RegisteredClass() {
        if (registered_) UnregisterClassW(kWatcherClass, instance_);
    }
    RegisteredClass(const RegisteredClass&) = delete;
    RegisteredClass& operator=(const RegisteredClass&) = delete;
    bool Registered() const { return registered_; }

private:
    HINSTANCE instance_;
    bool registered_ = false;
};

class OwnedWindow {
public:
    explicit OwnedWindow(HWND window) : window_(window) {}
    ~OwnedWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    OwnedWindow(const OwnedWindow&) = delete;
    OwnedWindow& operator=(const OwnedWindow&) = delete;
    HWND Get() const { return window_; }

private:
    HWND window_;
};

// Needs a live window at both ends, so it is declared after the OwnedWindow and destroyed before
// it.
class SessionNotifications {
public:
    explicit SessionNotifications(HWND window)
        : window_(window)
        , registered_(WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE) {}
    ~SessionNotifications() {
        if (registered_) WTSUnRegisterSessionNotification(window_);
    }
    SessionNotifications(const SessionNotifications&) = delete;
    SessionNotifications& operator=(const SessionNotifications&) = delete;
    bool Registered() const { return registered_; }

private:
    HWND window_;
    bool registered_;
};

bool ArmsTimer(WPARAM event, const WatcherSeams& seams) {
    const auto code = static_cast<uint32_t>(event);
    // The seam's yes or no becomes a pair of session ids: own 0 against active 0 for yes, 0
    // against 1 for no.
    if (seams.ownSessionIsConsole != nullptr)
        return EventArmsTimer(code, true, 0, seams.ownSessionIsConsole() ? 0 : 1);
    // Both ids are asked for at each event, because the console can pass to another session while
    // the watcher waits.
    DWORD own = 0;
    const bool known = ProcessIdToSessionId(GetCurrentProcessId(), &own) != FALSE;
    return EventArmsTimer(code, known, own, WTSGetActiveConsoleSessionId());
}

// One round of the message loop; false once the watcher is done.
bool PumpWatcherMessage(HWND window, const WatcherSeams& seams) {
    // With an 800 ms period, arming events at 0 and 571 ms give one start at about 1371 ms.
    MSG msg{};
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return false;  // failure, or a quit nobody posts
    bool goOn = true;
    if (msg.message == WM_ENDSESSION) {
        goOn = false;
    } else if (msg.message == WM_WTSSESSION_CHANGE) {
        // Setting the timer again restarts its period.
        if (ArmsTimer(msg.wParam, seams)) SetTimer(window, kTimerId, seams.periodMs, nullptr);
    } else if (msg.message == WM_TIMER && msg.hwnd == window && msg.wParam == kTimerId) {
        // A failed start is tried again at the next period, without end.
        if (StartControlPanel()) {
            KillTimer(window, kTimerId);
            goOn = false;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return goOn;
}

}  // namespace

bool StartControlPanel() {
    wchar_t programFiles[kPathChars + 1] = {};
    const DWORD n = GetEnvironmentVariableW(L"ProgramFiles", programFiles, kPathChars + 1);
    // 0 means unset or empty. A value of kPathChars characters just fits with its terminator; one
    // character more returns the needed size, kPathChars + 2, and is refused.
    if (n == 0 || n > kPathChars) return false;
    PanelProgramPath path;
    if (!BuildPanelProgramPath(reinterpret_cast<const char16_t*>(programFiles), path)) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Hands the watcher's own startup settings on to the panel.
    GetStartupInfoW(&startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(reinterpret_cast<const wchar_t*>(path.program), nullptr, nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr, reinterpret_cast<const wchar_t*>(path.folder),
                        &startup, &process))
        return false;
    // Closing the handles leaves the panel running; nobody here waits for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int RunSessionWatcher(HINSTANCE instance, const wchar_t* commandLine, const WatcherSeams& seams) {
    RegisteredClass windowClass(instance);
    if (!windowClass.Registered()) return kExitNoClass;
    OwnedWindow window(CreateWindowExW(0, kWatcherClass, nullptr, 0, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                       HWND_MESSAGE, nullptr, instance, nullptr));
    // Only a failed class registration has its own exit code; from here on failures also end with
    // 0.
    if (window.Get() == nullptr) return 0;
    SessionNotifications notifications(window.Get());
    if (!notifications.Registered()) return 0;
    if (StartsWithoutEvent(reinterpret_cast<const char16_t*>(commandLine)))
        SetTimer(window.Get(), kTimerId, seams.periodMs, nullptr);
    while (PumpWatcherMessage(window.Get(), seams)) {
    }
    return 0;
}

}  // namespace klv::watcher
