/*
 * Runs the Wnd wrapper and PumpMessages against real windows, a visible popup of a test class with
 * a button in it. SetUp creates both and pumps for a moment to get the creation messages out of
 * the way; TearDown destroys the popup, and the button goes with it. CountingProc counts WM_APP in
 * gAppMessages, which tells the pump tests how many posted messages were dispatched.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "common/framework/tests/win/TestIds.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/Wnd.h"

namespace klv {
namespace {

// A plain top-level window of a class of our own that counts WM_APP.
int gAppMessages = 0;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) ++gAppMessages;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

class WndTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseTestBuild();
        WNDCLASSW c = {};
        c.lpfnWndProc = &CountingProc;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.lpszClassName = L"KlvWndTest";
        ::RegisterClassW(&c);
        ASSERT_TRUE(window_.Create(0, L"KlvWndTest", L"test", WS_POPUP | WS_VISIBLE, 100, 100, 120, 80,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(child_.Create(0, L"BUTTON", L"child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20,
                                  window_.GetHandle(), reinterpret_cast<HMENU>(7),
                                  ::GetModuleHandleW(nullptr), nullptr));
        // A condition that does not hold turns this into a plain wait of 50 ms with pumping; the
        // false result is expected.
        test::PumpUntil([] { return false; }, 50);
    }
    void TearDown() override { ::DestroyWindow(window_.GetHandle()); }

    Wnd window_;
    Wnd child_;
};

TEST_F(WndTest, CursorOnEveryEdgeIsInside) {
    RECT r;
    window_.GetWindowRect(&r);
    // A RECT normally leaves out its right and bottom edge, but IsCursorInside counts them in:
    // r.right is still inside and r.right + 1 is the first column outside.
    const struct {
        const char* name;
        POINT at;
        bool inside;
    } cases[] = {
        {"left edge", {r.left, r.top + 5}, true},           {"top edge", {r.left + 5, r.top}, true},
        {"right edge", {r.right, r.top + 5}, true},         {"bottom edge", {r.left + 5, r.bottom}, true},
        {"bottom-right corner", {r.right, r.bottom}, true}, {"right of it", {r.right + 1, r.top + 5}, false},
        {"below it", {r.left + 5, r.bottom + 1}, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(::SetCursorPos(c.at.x, c.at.y));
        EXPECT_EQ(window_.IsCursorInside(), c.inside) << c.name;
    }
}

struct TooltipCount {
    HWND owner;
    int n;
};

BOOL CALLBACK CountTooltip(HWND w, LPARAM p) {
    TooltipCount* c = reinterpret_cast<TooltipCount*>(p);
    wchar_t name[32] = {};
    ::GetClassNameW(w, name, 32);
    // Other tooltips may exist on the thread, so both the class and the owner have to match.
    if (std::wstring(name) == TOOLTIPS_CLASSW && ::GetWindow(w, GW_OWNER) == c->owner) ++c->n;
    // The enumeration goes on after a match, or a second tooltip would go unnoticed.
    return TRUE;
}

int CountTooltips(HWND owner) {
    TooltipCount count = {owner, 0};
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountTooltip, reinterpret_cast<LPARAM>(&count));
    return count.n;
}

std::wstring TipText(HWND tip, HWND owner, UINT_PTR id) {
    wchar_t text[80] = {};
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    // A tooltip finds its tool by window and id together, so both must be the ones it was
    // registered with: here the child and its control id 7 from SetUp.
    tool.hwnd = owner;
    tool.uId = id;
    tool.lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(WndTest, SecondToolTipChangesTheTextOfTheFirst) {
    child_.SetToolTip(L"first");
    // The child keeps the handle of its tooltip in its user data. The second SetToolTip has to
    // leave the same handle there and change just the text.
    const HWND tip = reinterpret_cast<HWND>(child_.GetUserData());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(TipText(tip, child_.GetHandle(), 7), L"first");
    child_.SetToolTip(L"second");
    EXPECT_EQ(reinterpret_cast<HWND>(child_.GetUserData()), tip);
    // A popup given a child as owner is owned by the child's top-level window.
    EXPECT_EQ(CountTooltips(window_.GetHandle()), 1);
    EXPECT_EQ(TipText(tip, child_.GetHandle(), 7), L"second");
}

TEST_F(WndTest, PumpWithoutDialogDispatchesAndKeepsQuit) {
    // The counter is global and keeps its value between tests.
    gAppMessages = 0;
    window_.PostMessage(WM_APP);
    window_.PostMessage(WM_APP);
    EXPECT_EQ(PumpMessages(nullptr), 0);
    EXPECT_EQ(gAppMessages, 2);

    ::PostQuitMessage(3);
    // The quit request becomes a WM_QUIT only when no posted message is left, so this one is
    // dispatched first and the count reaches 3. The pump then has to leave the quit and its code 3
    // for the outer message loop, which is read back below.
    window_.PostMessage(WM_APP);
    PumpMessages(nullptr);
    EXPECT_EQ(gAppMessages, 3);
    MSG message;
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(WndTest, PumpOnAnEmptyQueueReturnsAtOnce) {
    // Empties the queue first, so the call below finds nothing to do.
    test::PumpUntil([] { return false; }, 20);
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(PumpMessages(window_.GetHandle()), 0);
    // The bound is wide on purpose; it is there to catch a pump that waits for a message.
    EXPECT_LT(::GetTickCount() - start, 1000u);
}

TEST_F(WndTest, TextsFromStringIds) {
    wchar_t text[64];
    child_.SetTextFromStringId(2100, 40);
    EXPECT_EQ(std::wstring(child_.GetText(text, 64)), L"Window framework");
    child_.SetTextFromStringIdPlus(2100, nullptr, 40);
    EXPECT_EQ(std::wstring(child_.GetText(text, 64)), L"Window framework");
    child_.SetTextFromStringIdPlus(2046, L": 3", 40);
    EXPECT_EQ(std::wstring(child_.GetText(text, 64)), L"OK: 3");
    // The 16 characters of "Window framework" leave room for 4 more, so " and" just fits. The
    // length counts characters without the terminator.
    child_.SetTextFromStringIdPlus(2100, L" and more", 20);  // cut to the length
    EXPECT_EQ(std::wstring(child_.GetText(text, 64)), L"Window framework and");
    // TestStrings has no 9999, and the control then shows question marks instead of keeping its
    // old text.
    child_.SetTextFromStringId(9999, 40);
    EXPECT_EQ(std::wstring(child_.GetText(text, 64)), L"????");
}

}  // namespace
}  // namespace klv
