// The control panel's automation port under Wine: the keys and requests its
// actions send to the control panel's window, the command events, the
// system's message box of an input that asks first, and stopping while a
// thread waits its delay or shows its box.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Control/autoport/win/AutomationPort.h"
#include "Control/jobs/pages/tests/FakeProfile.h"

namespace klv {
namespace {

// Must equal kRunKeyMessage in AutomationPort.cpp, or no key is recorded.
constexpr UINT kRunKey = WM_APP + 14;
constexpr wchar_t kPanelClass[] = L"AutomationPortTestPanel";

// The control panel's window: what it receives, on this thread.
struct Panel {
    Panel() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Panel::Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kPanelClass;
        ::RegisterClassW(&windowClass);
        window = ::CreateWindowExW(0, kPanelClass, L"panel", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Panel() { ::DestroyWindow(window); }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Null for messages that arrive during CreateWindowExW, since the pointer is stored only
        // afterwards; those take the default path.
        auto* self = reinterpret_cast<Panel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && (message == kRunKey || message == WM_APP + 25 || message == WM_CLOSE)) {
            self->received.emplace_back(message, wParam);
            // WM_CLOSE stops here too: DefWindowProcW would destroy the window, and later sends to
            // it would fail.
            return 1;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    int Count(UINT message, WPARAM wParam) const {
        int count = 0;
        for (const auto& m : received) count += m.first == message && m.second == wParam ? 1 : 0;
        return count;
    }
    HWND window = nullptr;
    std::vector<std::pair<UINT, WPARAM>> received;
};

// Pumps this thread's messages until done or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps to zero.
        if (::GetTickCount() - start > timeoutMs) return false;
        MSG message;
        // PeekMessageW also delivers messages sent from other threads. The port's threads block in
        // SendMessageW until this thread gets here, so waiting without pumping would hang them.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(1);
    }
    return true;
}

struct Found {
    DWORD process;
    HWND box;
};

// Matches a visible window of this process with class #32770, the system's dialog class, which
// message boxes use. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (process == found->process && std::wstring(name) == L"#32770" && ::IsWindowVisible(window)) {
        found->box = window;
        return FALSE;
    }
    return TRUE;
}

HWND OpenBox() {
    Found found{::GetCurrentProcessId(), nullptr};
    ::EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&found));
    return found.box;
}

class AutomationPortTest : public ::testing::Test {
protected:
    // Writes the inputs into a fake section in their stored format, so the port loads them through
    // its own configuration code. No queue is given, so QueueMode() reports kQueueIdle throughout,
    // and no showMessage, so questions use the system's box.
    std::unique_ptr<AutomationPort> Make(std::vector<std::pair<int, AutoPortInput>> inputs, bool messages) {
        auto section = std::make_unique<FakeProfile>();
        for (const auto& [n, input] : inputs) section->keys[AutoInputKey(n)] = FormatAutoInputValue(input);
        AutomationPortParts parts;
        parts.panelWindow = panel.window;
        const HWND window = panel.window;
        // Takes the handle by value and sends rather than posts, so the calling thread waits until
        // the test pumps.
        parts.sendToPanel = [window](UINT m, WPARAM w, LPARAM l) { return ::SendMessageW(window, m, w, l); };
        parts.signalCommand = [this](int event) {
            signals.push_back(event);
            return true;
        };
        parts.section = std::move(section);
        parts.readMessageOption = [messages] { return messages ? 1 : 0; };
        return std::make_unique<AutomationPort>(std::move(parts));
    }
    // Each test holds its port in a local, so the port's threads end before the panel and signals
    // are destroyed.
    Panel panel;
    std::vector<int> signals;  // written by the port's threads; read after they ended
};

TEST_F(AutomationPortTest, StartIsSentAndRepeatedWhenTheQueueDoesNotRun) {
    auto port = Make({{0, {kAutoStartJob, 0, 0, u""}}}, false);
    ASSERT_TRUE(port->OnInput(nullptr, 0));
    // Running() at zero means the action is over, so the counts below are final.
    ASSERT_TRUE(PumpUntil([&] { return port->Running() == 0; }, 5000));
    EXPECT_EQ(panel.Count(kRunKey, 24), 2);
    ASSERT_FALSE(signals.empty());
    EXPECT_EQ(signals[0], kAutoCmdResetOutputs);
}

TEST_F(AutomationPortTest, QuitSignalsAndAsksThePanelToClose) {
    auto port = Make({{3, {kAutoQuit, 0, 0, u""}}}, false);
    ASSERT_TRUE(port->OnInput(nullptr, 3));
    ASSERT_TRUE(PumpUntil([&] { return panel.Count(WM_CLOSE, 0) == 1; }, 5000));
    EXPECT_EQ(signals.back(), kAutoCmdQuit);
    // The panel only records WM_CLOSE, so the test ends the port itself while the window still
    // exists.
    port.reset();
}

TEST_F(AutomationPortTest, TheSystemBoxAsksFirstAndItsOkStartsTheJob) {
    auto port = Make({{1, {kAutoMessage, kAutoMessageAlarm, 0, u"Load the next plate"}}}, true);
    ASSERT_TRUE(port->OnInput(nullptr, 1));
    HWND box = nullptr;
    // The box runs on the port's thread; the predicate keeps its handle for the click posted
    // below.
    ASSERT_TRUE(PumpUntil([&] { return (box = OpenBox()) != nullptr; }, 5000));
    // While the question is open, no start key may have been sent.
    EXPECT_EQ(panel.Count(kRunKey, 24), 0);
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return port->Running() == 0; }, 5000));
    // At least one, because the start key is repeated while the queue stays idle.
    EXPECT_GE(panel.Count(kRunKey, 24), 1);
}

// Input 0 is held by its open box and input 1 by a delay far longer than the test, so the reset
// has to interrupt both kinds of wait.
TEST_F(AutomationPortTest, DestroyingThePortClosesTheBoxAndEndsEveryThread) {
    auto port = Make(
        {{0, {kAutoPauseJob, kAutoMessageAlarm, 0, u"Pause?"}}, {1, {kAutoQuit, 0, 3000000, u""}}}, true);
    ASSERT_TRUE(port->OnInput(nullptr, 0));
    ASSERT_TRUE(port->OnInput(nullptr, 1));
    ASSERT_TRUE(PumpUntil([&] { return OpenBox() != nullptr; }, 5000));
    const DWORD start = ::GetTickCount();
    port.reset();
    // Far below the delay of 3000000, so the wait was cut short rather than served out.
    EXPECT_LT(::GetTickCount() - start, 3000u);
    EXPECT_EQ(OpenBox(), nullptr);
    // The predicate never holds, so this pumps for the full 100 ms. Stopping leaves posted
    // messages queued, and a stray WM_CLOSE would show up only now.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(panel.Count(WM_CLOSE, 0), 0);
    // Closing the box counts as a cancel, so the pause key 25 must not follow.
    EXPECT_EQ(panel.Count(kRunKey, 25), 0);
}

}  // namespace
}  // namespace klv
