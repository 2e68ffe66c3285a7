/*
 * Opens the skinned message box for real and answers it with posted messages. ShowMessageBox
 * blocks until the box closes, so each test that calls it first arms a WhenShown, which waits for
 * a matching window on this thread and then acts on it. The skinned box is recognised by its empty
 * window text. The error box runs on another thread, so its test searches the windows of the whole
 * process instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

#include "common/framework/skin/SkinIds.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

// Visible dialog windows of this process: the error box runs on a thread of
// its own.
BOOL CALLBACK CountProcessDialogs(HWND w, LPARAM p) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(w, &process);
    // EnumWindows visits the top-level windows of every process, so those of other programs and
    // hidden ones are filtered out.
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(w) && test::IsDialogWindow(w)) {
        auto* found = reinterpret_cast<std::pair<int, HWND>*>(p);
        ++found->first;
        found->second = w;
    }
    // TRUE keeps the enumeration going, so the count is complete and the handle is that of the
    // last match.
    return TRUE;
}

std::pair<int, HWND> ProcessDialogs() {
    std::pair<int, HWND> found = {0, nullptr};
    ::EnumWindows(&CountProcessDialogs, reinterpret_cast<LPARAM>(&found));
    return found;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { test::UseTestBuild(); }
    // The build is a setting shared by the whole process and one test changes it, so it is
    // restored here even when that test fails.
    void TearDown() override { test::UseTestBuild(); }
    SharedBrushes brushes_;
};

// Clicks a button of the skinned box once it shows.
int ShowAndPress(UINT type, int button, const wchar_t* text = L"Continue?") {
    int shownButtons = 0;
    test::WhenShown clicker(
        ::GetCurrentThreadId(), [](HWND w) { return test::IsDialogWindow(w) && test::WindowText(w).empty(); },
        [&](HWND box) {
            // Counted before the click is posted, because the click closes the box. A hidden or
            // absent second button leaves a count of 1.
            shownButtons = ::IsWindowVisible(::GetDlgItem(box, IDCANCEL)) ? 2 : 1;
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        });
    const int result = ShowMessageBox(nullptr, text, L"Question", type);
    EXPECT_TRUE(clicker.Found());
    return result * 10 + shownButtons;
}

// The two buttons have the ids IDOK and IDCANCEL in every set. With MB_YESNO the box translates
// them, so pressing IDOK returns IDYES and IDCANCEL returns IDNO.
TEST_F(MessageBoxTest, ResultsOfTheButtonSets) {
    const struct {
        const char* name;
        UINT type;
        int button;
        int result;
        int buttons;
    } cases[] = {
        {"MB_OK, OK", MB_OK | MB_ICONINFORMATION, IDOK, IDOK, 1},
        {"MB_OKCANCEL, Cancel", MB_OKCANCEL, IDCANCEL, IDCANCEL, 2},
        {"MB_YESNO, first button", MB_YESNO | MB_ICONQUESTION, IDOK, IDYES, 2},
        {"MB_YESNO, second button", MB_YESNO, IDCANCEL, IDNO, 2},
    };
    for (const auto& c : cases) {
        const int got = ShowAndPress(c.type, c.button);
        EXPECT_EQ(got / 10, c.result) << c.name;
        EXPECT_EQ(got % 10, c.buttons) << c.name;
    }
}

TEST_F(MessageBoxTest, CloseWithoutAButtonAnswersNo) {
    test::WhenShown closer(
        ::GetCurrentThreadId(), [](HWND w) { return test::IsDialogWindow(w) && test::WindowText(w).empty(); },
        [](HWND box) { ::PostMessageW(box, WM_CLOSE, 0, 0); });
    // WM_CLOSE presses no button, yet the caller still gets one of the answers it offered, and the
    // one that changes nothing.
    EXPECT_EQ(ShowMessageBox(nullptr, L"Delete?", L"Question", MB_YESNO), IDNO);
}

TEST_F(MessageBoxTest, OneLineTextShrinksTheBoxAndMovesTheSingleButton) {
    // Filled in while the box is open and read after it has closed, when the windows can no longer
    // be measured.
    RECT box = {}, ok = {};
    test::WhenShown measure(
        ::GetCurrentThreadId(), [](HWND w) { return test::IsDialogWindow(w) && test::WindowText(w).empty(); },
        [&](HWND dialog) {
            ::GetWindowRect(dialog, &box);
            ::GetWindowRect(::GetDlgItem(dialog, IDOK), &ok);
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
    ShowMessageBox(nullptr, L"Done.", L"Note", MB_OK);
    ASSERT_TRUE(measure.Found());
    const int width = box.right - box.left;
    EXPECT_LT(box.bottom - box.top, 250);  // less than the template's 171 units
    // Centred by a quarter of the room the missing button leaves.
    EXPECT_GT(ok.left - box.left, width / 4);
    EXPECT_EQ(ok.right - ok.left, 75);  // sized to its bitmap
}

TEST_F(MessageBoxTest, FallsBackToTheSystemBoxWithoutTheTemplate) {
    FrameworkBuild missing = CurrentFrameworkBuild();
    // No dialog template has this number, so the skinned box cannot be created. Only a copy of the
    // build is changed until SetFrameworkBuild puts it in force.
    missing.messageBoxTemplate = 9999;
    SetFrameworkBuild(missing);
    std::wstring shownText;
    test::WhenShown closer(
        ::GetCurrentThreadId(),
        [](HWND w) { return test::IsDialogWindow(w) && test::WindowText(w) == L"Fallback"; },
        [](HWND box) { ::PostMessageW(box, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(ShowMessageBox(nullptr, L"The system's own box", L"Fallback", MB_OK), IDOK);
    EXPECT_TRUE(closer.Found());
}

// Shows that the texts are copied before ShowErrorBoxAsync returns: the buffers are overwritten
// and freed at once, and the box must still hold the first wording.
TEST_F(MessageBoxTest, ErrorBoxKeepsItsOwnCopyOfTheTexts) {
    // The thread of the box also writes this flag, so the test reads it through atomic_ref. It is
    // a local variable, so the test must not end before the box has finished with it.
    int busy = 0;
    auto text = std::make_unique<wchar_t[]>(64);
    auto caption = std::make_unique<wchar_t[]>(64);
    wcscpy(text.get(), L"The engraver stopped.");
    wcscpy(caption.get(), L"Error");
    ShowErrorBoxAsync(nullptr, text.get(), caption.get(), &busy);
    // The caller's buffers are gone at once.
    wcscpy(text.get(), L"overwritten");
    text.reset();
    caption.reset();

    HWND box = nullptr;
    // The condition also stores the window it finds, so box is set once the wait succeeds.
    ASSERT_TRUE(test::PumpUntil([&] { return (box = ProcessDialogs().second) != nullptr; }));
    EXPECT_EQ(std::atomic_ref<int>(busy).load(), 1);
    // A second request while the box shows starts nothing.
    ShowErrorBoxAsync(nullptr, L"second", L"Error", &busy);
    // The window's user data holds the address of its MessageBox. The object is read while the box
    // is still open, before IDOK is posted.
    const auto* shown = reinterpret_cast<MessageBox*>(::GetWindowLongPtrW(box, GWLP_USERDATA));
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->Text(), L"The engraver stopped.");
    EXPECT_STREQ(shown->CaptionText(), L"Error");
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return std::atomic_ref<int>(busy).load() == 0; }));
    ::Sleep(100);
    // With the first box closed, a count of 0 also proves that the second request opened none.
    const int windows = ProcessDialogs().first;
    EXPECT_EQ(windows, 0);
}

}  // namespace
}  // namespace klv
