/*
 * Checks the skinned buttons on a real dialog, by drawing them into memory and comparing pixels
 * with the bitmap resources, and by sending them mouse messages. The fixture creates and shows the
 * dialog before each test and destroys it afterwards. Button objects are local to the test bodies,
 * so they are gone before their dialog is.
 */
#include <gtest/gtest.h>

#include "common/base/win/UniqueHandle.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/tests/win/TestIds.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/BitmapControl.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/MemoryCanvas.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {
namespace {

// Gives the reference colour for a comparison, read straight from the resource without any button
// code.
COLORREF BitmapPixel(int id, int x, int y) {
    UniqueGdiObject bitmap(LoadBitmapResource(::GetModuleHandleW(nullptr), id));
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    // The old object must go back before the bitmap's owner frees it, since GDI does not delete a
    // bitmap that is still selected into a device context.
    const HGDIOBJ old = ::SelectObject(dc, bitmap.Get());
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseTestBuild();
        dialog_ = test::CreatePlainDialog(&plain_);
        ASSERT_NE(dialog_, nullptr);
        ::SetWindowPos(dialog_, HWND_TOP, 200, 200, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        // The condition is never met, so the pump runs up to its limit and the messages from
        // showing the dialog are handled before the test starts.
        test::PumpUntil([] { return false; }, 50);
    }
    void TearDown() override { ::DestroyWindow(dialog_); }

    // Draws the control into a memory canvas of the size and returns the
    // canvas's pixel at (x, y).
    template <typename Button>
    std::vector<COLORREF> Draw(Button& button, int width, int height, UINT state, bool force,
                               std::initializer_list<POINT> at) {
        const HDC screen = ::GetDC(nullptr);
        MemoryCanvas canvas(screen, width, height);
        ::ReleaseDC(nullptr, screen);
        // A black background makes a pixel the button failed to paint read as black instead of as
        // leftover memory.
        RECT all = {0, 0, width, height};
        ::FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        // Filled in as Windows would for WM_DRAWITEM, so a state such as disabled can be drawn
        // without changing the control itself.
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = button.GetHandle();
        item.hDC = canvas.Dc();
        item.rcItem = all;
        button.DrawItem(&item, force);
        std::vector<COLORREF> colours;
        for (const POINT& p : at) colours.push_back(::GetPixel(canvas.Dc(), p.x, p.y));
        return colours;
    }

    Dlg plain_;
    HWND dialog_ = nullptr;
};

// Each state must show its own bitmap, compared at two points near opposite corners. The caption
// is set only after these comparisons, so its text cannot disturb them.
TEST_F(ButtonsTest, ComposedButtonShowsItsStateBitmapAndCaption) {
    OwnerDrawButton button;
    button.Attach(dialog_, IDC_TEST_BUTTON);
    // The order is normal, pressed, hover, an empty slot and disabled.
    button.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    button.SizeToBitmap();
    EXPECT_EQ(button.CachedWidth(), 75);
    EXPECT_EQ(button.CachedHeight(), 23);
    const struct {
        const char* name;
        UINT state;
        bool force;
        int bitmap;
    } cases[] = {
        {"normal", 0, false, IDB_BUTTON_NORMAL},
        {"selected", ODS_SELECTED, false, IDB_BUTTON_PRESSED},
        {"forced pressed", 0, true, IDB_BUTTON_PRESSED},
        {"disabled", ODS_DISABLED, false, IDB_BUTTON_DISABLED},
        {"hot-lit", ODS_HOTLIGHT, false, IDB_BUTTON_HOVER},
    };
    for (const auto& c : cases) {
        const auto pixels = Draw(button, 75, 23, c.state, c.force, {{5, 3}, {70, 20}});
        EXPECT_EQ(pixels[0], BitmapPixel(c.bitmap, 5, 3)) << c.name;
        EXPECT_EQ(pixels[1], BitmapPixel(c.bitmap, 70, 20)) << c.name;
    }

    // The caption lands white in the middle of the button.
    button.SetCaption(2046, nullptr);
    wchar_t text[16];
    EXPECT_EQ(std::wstring(button.GetText(text, 16)), L"OK");
    // Draw returns just the listed points and drops its canvas, so counting pixels over an area
    // needs a canvas here.
    const HDC screen = ::GetDC(nullptr);
    MemoryCanvas canvas(screen, 75, 23);
    ::ReleaseDC(nullptr, screen);
    DRAWITEMSTRUCT item = {};
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = button.GetHandle();
    item.hDC = canvas.Dc();
    item.rcItem = {0, 0, 75, 23};
    button.DrawItem(&item, false);
    // Each comparison adds 0 or 1 over a 35 by 15 area. A count above 10 is enough, since the
    // exact pixels of the letters depend on the font.
    int white = 0;
    for (int x = 20; x < 55; ++x)
        for (int y = 4; y < 19; ++y) white += ::GetPixel(canvas.Dc(), x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 10);
}

TEST_F(ButtonsTest, StretchButtonTilesItsMiddleAndOverlapsWhenNarrow) {
    StretchButton header;
    header.Attach(dialog_, IDC_TEST_BUTTON);
    header.SetNormalParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    EXPECT_EQ(header.PartsWidth(), 32);
    // The right cap is 16 wide and starts at 84, so pixel 97 is its column 13. The middle repeats
    // every 8 pixels, so pixel 50 shows column 2.
    auto wide = Draw(header, 100, 30, 0, false, {{2, 1}, {50, 10}, {97, 1}});
    EXPECT_EQ(wide[0], BitmapPixel(IDB_HEADER_LEFT, 2, 1));
    EXPECT_EQ(wide[1], BitmapPixel(IDB_HEADER_MIDDLE, 50 % 8, 10));
    EXPECT_EQ(wide[2], BitmapPixel(IDB_HEADER_RIGHT, 13, 1));
    // 20 pixels wide: no middle, and the right cap starts at 4 over the left.
    auto narrow = Draw(header, 20, 30, 0, false, {{5, 12}});
    // 20 - 16 puts the right cap at 4, so pixel 5 is its column 1; it must be drawn after the left
    // cap to win there.
    EXPECT_EQ(narrow[0], BitmapPixel(IDB_HEADER_RIGHT, 1, 12));
}

// The first move inside takes the mouse capture, which is what lets the button still receive the
// move that lies outside it. That later move must release the capture and end the hover.
TEST_F(ButtonsTest, LeavingAControlReleasesTheCaptureAndHover) {
    StretchButton button;
    button.Attach(dialog_, IDC_TEST_BUTTON);
    button.SetNormalParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    button.SetHoverParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    RECT r;
    button.GetWindowRect(&r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The real cursor and the message both lie inside the button, so the two agree. SendMessage
    // returns after the control has handled the move, so the state can be checked at once.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(::GetCapture(), button.GetHandle());
    EXPECT_TRUE(button.Hover());
    EXPECT_TRUE(button.HoverChanged());
    // No points are asked for; the drawing is done for its effect of clearing the changed flag.
    Draw(button, 60, 30, 0, false, {});
    EXPECT_FALSE(button.HoverChanged());

    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));  // still inside: nothing changes
    EXPECT_EQ(::GetCapture(), button.GetHandle());

    ::SetCursorPos(r.right + 40, r.bottom + 40);
    // Cursor and message now both lie outside, and the flag must be set again so that the button
    // is redrawn without hover.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(400, 400));
    EXPECT_NE(::GetCapture(), button.GetHandle());
    EXPECT_FALSE(button.Hover());
    EXPECT_TRUE(button.HoverChanged());
}

// A window made by Create dies with its control object, while one taken over by Bind belongs to
// the dialog and must outlive it.
TEST_F(ButtonsTest, CreatedButtonIsOwnedAndDestroyedWithTheControl) {
    HWND made = nullptr;
    {
        OwnerDrawButton button;
        ASSERT_TRUE(button.Create(BS_OWNERDRAW, 5, 50, 40, 20, dialog_, 1234, ::GetModuleHandleW(nullptr)));
        // The handle is copied because the button object no longer exists when the window is
        // checked.
        made = button.GetHandle();
        EXPECT_EQ(::GetDlgCtrlID(made), 1234);
    }
    EXPECT_FALSE(::IsWindow(made));
    // A bound window is left alone.
    {
        OwnerDrawButton bound;
        bound.Bind(::GetDlgItem(dialog_, IDC_TEST_BUTTON));
    }
    EXPECT_TRUE(::IsWindow(::GetDlgItem(dialog_, IDC_TEST_BUTTON)));
}

// A real caption is loaded first, so that an id of 0 clearing the text would be noticed both in
// the stored caption and in GetText.
TEST_F(ButtonsTest, CaptionIdZeroChangesNothing) {
    OwnerDrawButton button;
    button.Attach(dialog_, IDC_TEST_BUTTON);
    button.SetCaption(2047, nullptr);
    button.SetCaption(0, nullptr);
    EXPECT_EQ(button.Caption(), L"Cancel");
    wchar_t text[16];
    EXPECT_EQ(std::wstring(button.GetText(text, 16)), L"Cancel");
}

}  // namespace
}  // namespace klv
