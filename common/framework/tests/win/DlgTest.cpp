/*
 * Checks how window messages become calls to the virtual slots of a Dlg. Recorder logs the slot
 * name and arguments of each call it gets, and the tests compare that log with the message sent.
 * The DispatchToSlot tests need no window and pass invented numbers for handles and pointers. The
 * DlgWindowTest tests create a real dialog or property sheet, or call the dialog procedures
 * directly, to check that an object is bound at WM_INITDIALOG and found again through the window's
 * user data.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "common/framework/tests/win/TestIds.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

// Records every slot call: its name and arguments.
struct Call {
    std::string slot;
    // The meaning of a and b depends on the slot: x and y for Move, device context and window for
    // the colour slots, otherwise wParam and lParam or 0 where the slot takes no such argument.
    WPARAM a;
    LPARAM b;
};

// A test that opens a window declares its Recorder first, so the window is destroyed while the
// object it points to still exists.
class Recorder : public Dlg {
public:
    std::vector<Call> calls;
    // Null makes the colour slots answer 0, which leaves the colours to the system. A test that
    // wants a brush sets it before creating the dialog, because colour messages may come during
    // creation.
    HBRUSH brush = nullptr;

    // The slot name is copied into a std::string, so OnMessage may pass the text of a temporary.
    // The result is handed straight back, which lets each override log and answer in one
    // expression.
    INT_PTR Log(const char* slot, WPARAM a, LPARAM b, INT_PTR result) {
        calls.push_back({slot, a, b});
        return result;
    }
    INT_PTR OnActivate(WPARAM w, LPARAM l) override { return Log("Activate", w, l, 0); }
    INT_PTR OnCommand(WPARAM w, LPARAM l) override { return Log("Command", w, l, 0); }
    INT_PTR OnClose(WPARAM w) override { return Log("Close", w, 0, 0); }
    // The handles are only converted to numbers and never used, so the table test can pass 11 and
    // 12 in their place.
    INT_PTR OnCtlColorDlg(HDC dc, HWND w) override {
        return Log("CtlColorDlg", (WPARAM)dc, (LPARAM)w, Brush());
    }
    INT_PTR OnCtlColorBtn(HDC dc, HWND w) override {
        return Log("CtlColorBtn", (WPARAM)dc, (LPARAM)w, Brush());
    }
    INT_PTR OnCtlColorEdit(HDC dc, HWND w) override {
        return Log("CtlColorEdit", (WPARAM)dc, (LPARAM)w, Brush());
    }
    INT_PTR OnCtlColorListBox(HDC dc, HWND w) override {
        return Log("CtlColorListBox", (WPARAM)dc, (LPARAM)w, Brush());
    }
    INT_PTR OnCtlColorStatic(HDC dc, HWND w) override {
        return Log("CtlColorStatic", (WPARAM)dc, (LPARAM)w, Brush());
    }
    INT_PTR OnDrawItem(UINT id, DRAWITEMSTRUCT* item) override {
        // Only the address is kept and nothing is read through it. The table test relies on this
        // when it passes 77 as the item.
        return Log("DrawItem", id, (LPARAM)item, 0);
    }
    INT_PTR OnHScroll(WPARAM w, LPARAM l) override { return Log("HScroll", w, l, 0); }
    INT_PTR OnInitDialog(WPARAM w, LPARAM l) override { return Log("InitDialog", w, l, 1); }
    INT_PTR OnMeasureItem(WPARAM w, LPARAM l) override { return Log("MeasureItem", w, l, 0); }
    // A negative x survives the cast to the unsigned WPARAM: casting it back to int gives the same
    // value. LPARAM is signed, so y needs no cast.
    INT_PTR OnMove(int x, int y) override { return Log("Move", static_cast<WPARAM>(x), y, 0); }
    INT_PTR OnNcPaint() override { return Log("NcPaint", 0, 0, 0); }
    INT_PTR OnNotify(WPARAM w, LPARAM l) override { return Log("Notify", w, l, 0); }
    INT_PTR OnPaint() override { return Log("Paint", 0, 0, 0); }
    INT_PTR OnTimer(WPARAM w, LPARAM l) override { return Log("Timer", w, l, 0); }
    INT_PTR OnVScroll(WPARAM w, LPARAM l) override { return Log("VScroll", w, l, 0); }
    // Messages without a slot of their own end up here. The number goes into the name in decimal,
    // so WM_HOTKEY (0x312) is logged as "Message 786" and WM_APP + 5 (0x8005) as "Message 32773".
    INT_PTR OnMessage(UINT m, WPARAM w, LPARAM l) override {
        return Log(("Message " + std::to_string(m)).c_str(), w, l, 0);
    }

private:
    INT_PTR Brush() const { return reinterpret_cast<INT_PTR>(brush); }
};

// The first three columns are the message as sent, the last three the call expected. They differ
// where a slot takes other arguments: Move gets the two halves of lParam as 30 and 40, and NcPaint
// drops the wParam of 1.
TEST(DispatchToSlot, MessageToSlotTable) {
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* slot;
        WPARAM a;
        LPARAM b;
    } cases[] = {
        {WM_ACTIVATE, 1, 2, "Activate", 1, 2},
        {WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), 9, "Command", MAKEWPARAM(5, BN_CLICKED), 9},
        {WM_CLOSE, 6, 0, "Close", 6, 0},
        {WM_CTLCOLORDLG, 11, 12, "CtlColorDlg", 11, 12},
        {WM_CTLCOLORBTN, 11, 12, "CtlColorBtn", 11, 12},
        {WM_CTLCOLOREDIT, 11, 12, "CtlColorEdit", 11, 12},
        {WM_CTLCOLORLISTBOX, 11, 12, "CtlColorListBox", 11, 12},
        {WM_CTLCOLORSTATIC, 11, 12, "CtlColorStatic", 11, 12},
        {WM_DRAWITEM, 1022, 77, "DrawItem", 1022, 77},
        {WM_HSCROLL, MAKEWPARAM(1, 40), 3, "HScroll", MAKEWPARAM(1, 40), 3},
        {WM_VSCROLL, MAKEWPARAM(0, 7), 3, "VScroll", MAKEWPARAM(0, 7), 3},
        {WM_INITDIALOG, 4, 5, "InitDialog", 4, 5},
        {WM_MEASUREITEM, 4, 5, "MeasureItem", 4, 5},
        {WM_MOVE, 0, MAKELPARAM(30, 40), "Move", 30, 40},
        {WM_NCPAINT, 1, 0, "NcPaint", 0, 0},
        {WM_NOTIFY, 8, 9, "Notify", 8, 9},
        {WM_PAINT, 0, 0, "Paint", 0, 0},
        {WM_TIMER, 9, 0, "Timer", 9, 0},
        {WM_HOTKEY, 2, 3, "Message 786", 2, 3},
        {WM_APP + 5, 2, 3, "Message 32773", 2, 3},
    };
    for (const auto& c : cases) {
        // A new Recorder per case, so that a log of exactly one entry proves the message reached
        // one slot and no second one.
        Recorder r;
        DispatchToSlot(&r, c.message, c.wParam, c.lParam);
        ASSERT_EQ(r.calls.size(), 1u) << c.slot;
        EXPECT_EQ(r.calls[0].slot, c.slot);
        EXPECT_EQ(r.calls[0].a, c.a) << c.slot;
        EXPECT_EQ(r.calls[0].b, c.b) << c.slot;
    }
}

TEST(DispatchToSlot, MoveLeftOfAndAboveTheOriginIsNegative) {
    Recorder r;
    // WM_MOVE packs each coordinate into 16 bits, so -200 travels as 0xFF38. Unpacked without its
    // sign it would read as 65336, and the dialog would seem to be far to the right.
    DispatchToSlot(&r, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(-200), static_cast<WORD>(-15)));
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(static_cast<int>(r.calls[0].a), -200);
    EXPECT_EQ(r.calls[0].b, -15);
}

// A Dlg without overrides answers 1 to WM_INITDIALOG, which lets the system set the focus, and 0
// to the other two messages, which leaves them to the default handling.
TEST(DispatchToSlot, BaseSlotsAnswerTheDefaults) {
    Dlg plain;
    EXPECT_EQ(DispatchToSlot(&plain, WM_INITDIALOG, 0, 0), 1);
    EXPECT_EQ(DispatchToSlot(&plain, WM_CTLCOLORDLG, 0, 0), 0);
    EXPECT_EQ(DispatchToSlot(&plain, WM_COMMAND, IDOK, 0), 0);
}

class DlgWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::UseTestBuild(); }
};

// The dialog manager sends WM_SETFONT ahead of WM_INITDIALOG, when the window does not yet know
// its object. Binding happens at WM_INITDIALOG, so that has to be the first entry in the log.
TEST_F(DlgWindowTest, NothingReachesASlotBeforeInitDialog) {
    Recorder r;
    SharedBrushes brushes;
    r.brush = GetDarkBrush();
    const HWND dialog = test::CreatePlainDialog(&r);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(r.calls.empty());
    EXPECT_EQ(r.calls[0].slot, "InitDialog");  // the template's WM_SETFONT came first and reached none
    // The creation parameter is the address of the Dlg itself, and the slot receives it unchanged.
    EXPECT_EQ(r.calls[0].b, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.GetHandle(), dialog);
    for (const Call& c : r.calls) EXPECT_NE(c.slot, "Message 48") << "WM_SETFONT";  // 48 = WM_SETFONT

    // A colour message answers the slot's brush.
    EXPECT_EQ(::SendMessageW(dialog, WM_CTLCOLORSTATIC, 0, 0), reinterpret_cast<LRESULT>(GetDarkBrush()));
    // A window whose user data names another object is left to the defaults.
    Recorder other;
    ::SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&other));
    ::SendMessageW(dialog, WM_APP, 0, 0);
    // Naming an object in the user data is not enough: this one was never bound to the window, so
    // it gets no message. The test then puts the right address back before the window is
    // destroyed.
    EXPECT_TRUE(other.calls.empty());
    ::SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&r));
    ::DestroyWindow(dialog);
}

TEST_F(DlgWindowTest, DialogMovedLeftOfTheOriginGetsNegativeCoordinates) {
    Recorder r;
    const HWND dialog = test::CreatePlainDialog(&r);
    ASSERT_NE(dialog, nullptr);
    // Drops the calls made during creation, so that a Move found below comes from the SetWindowPos
    // that follows. That call sends its messages before it returns, so no message loop is needed.
    r.calls.clear();
    ::SetWindowPos(dialog, nullptr, -300, -40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    bool seen = false;
    // Moving a window sends other messages as well, so the log is searched for Move instead of
    // being compared as a whole.
    for (const Call& c : r.calls)
        if (c.slot == "Move") {
            seen = true;
            // Only the sign is checked, because WM_MOVE reports the corner of the client area. The
            // border and caption shift it from the -300 and -40 given for the window.
            EXPECT_LT(static_cast<int>(c.a), 0);
            EXPECT_LT(c.b, 0);
        }
    EXPECT_TRUE(seen);
    ::DestroyWindow(dialog);
}

// A property sheet page gets the address of its PROPSHEETPAGEW at WM_INITDIALOG, not the object's
// own address as a dialog does. The object is found one step further on, in the lParam of that
// description.
TEST_F(DlgWindowTest, PageBindsThroughItsPageDescription) {
    Recorder page;
    const HWND window = test::CreateOnePageSheet(&page, IDD_TEST_PAGE);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(page.calls.empty());
    EXPECT_EQ(page.calls[0].slot, "InitDialog");
    const PROPSHEETPAGEW* received = reinterpret_cast<const PROPSHEETPAGEW*>(page.calls[0].b);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->lParam, reinterpret_cast<LPARAM>(&page));
    EXPECT_NE(page.GetHandle(), nullptr);
    // The page is a child of the sheet, so destroying the sheet takes the page with it.
    EXPECT_EQ(::GetParent(page.GetHandle()), window);
    ::DestroyWindow(window);
}

// Both procedures are called directly with no window. A description whose lParam is 0, or no
// creation parameter at all, must give 0 without any object being touched.
TEST_F(DlgWindowTest, PageWithoutAnObjectStaysUnbound) {
    PROPSHEETPAGEW description = {};
    description.dwSize = sizeof(description);
    EXPECT_EQ(PageDialogProcedure(nullptr, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&description)), 0);
    EXPECT_EQ(DialogProcedure(nullptr, WM_INITDIALOG, 0, 0), 0);
}

}  // namespace
}  // namespace klv
