/*
 * Tries the layout and drawing helpers on real windows: anchoring a child, the shared brushes, a
 * combo box and a transparent label. The fixture creates a modeless dialog for each of its tests,
 * bound to a plain Dlg, and the tests borrow the dialog's button and combo box. The brush test
 * works without a dialog. Layout and painting are judged by window rectangles and pixels read back
 * from the system.
 */
#include <gtest/gtest.h>

#include "common/framework/AnchorLayout.h"
#include "common/framework/tests/win/TestIds.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/ComboBox.h"
#include "common/framework/win/ControlAnchor.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/MemoryCanvas.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/framework/win/TextLabel.h"

namespace klv {
namespace {

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseTestBuild();
        dialog_ = test::CreatePlainDialog(&plain_);
        ASSERT_NE(dialog_, nullptr);
    }
    // The window goes first, while plain_, whose address it was created with, still exists.
    void TearDown() override { ::DestroyWindow(dialog_); }

    Dlg plain_;
    HWND dialog_ = nullptr;
};

TEST_F(SkinTest, ControlAnchorTable) {
    const HWND child = ::GetDlgItem(dialog_, IDC_TEST_BUTTON);
    ::SetWindowPos(dialog_, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::MoveWindow(child, 30, 20, 40, 10, FALSE);
    RECT child0;
    ::GetWindowRect(child, &child0);
    // A frame of 200 x 100 in screen coordinates, with the child at (30, 20) inside it.
    const RECT reference = {child0.left - 30, child0.top - 20, child0.left + 170, child0.top + 80};
    // The moved frame starts 5, 5 further on and measures 240 x 130. Left and top keep their
    // distance: 30 + 5 = 35 and 20 + 5 = 25. The child ended 130 before the right edge and 70
    // above the bottom, so it now starts at 245 - 130 - 40 = 75 and 135 - 70 - 10 = 55. Centring
    // ignores the old place and gives 105 and 65.
    const struct {
        const char* name;
        int horizontal;
        int vertical;
        int dx;  // the reference grows by 40 x 30 and moves by 5, 5
        int left;
        int top;
    } cases[] = {
        {"left and top", kAnchorLeft, kAnchorTop, 0, 35, 25},
        {"right and bottom", kAnchorRight, kAnchorBottom, 0, 75, 55},
        {"centre both", kAnchorCentre, kAnchorCentre, 0, 5 + 240 / 2 - 20, 5 + 130 / 2 - 5},
    };
    for (const auto& c : cases) {
        ::MoveWindow(child, 30, 20, 40, 10, FALSE);
        // Each case takes a new anchor and puts the child back first, so no case builds on the one
        // before.
        ControlAnchor anchor;
        anchor.SetWindow(child);
        anchor.Set(reference, c.horizontal, c.vertical);
        const RECT moved = {reference.left + 5, reference.top + 5, reference.right + 45,
                            reference.bottom + 35};
        anchor.Reposition(dialog_, moved);
        RECT now;
        ::GetWindowRect(child, &now);
        EXPECT_EQ(now.left - reference.left, c.left) << c.name;
        EXPECT_EQ(now.top - reference.top, c.top) << c.name;
        EXPECT_EQ(now.right - now.left, 40) << c.name;
    }
}

TEST(SharedBrushes, DestroyedTwiceDeletesOnce) {
    auto* first = new SharedBrushes;
    const HBRUSH dark = GetDarkBrush();
    ASSERT_NE(dark, nullptr);
    auto* second = new SharedBrushes;
    EXPECT_EQ(GetDarkBrush(), dark);  // nothing new
    // The brushes are not counted by user: deleting the first object clears both of them although
    // the second is still alive.
    delete first;
    EXPECT_EQ(GetDarkBrush(), nullptr);
    EXPECT_EQ(GetLightBrush(), nullptr);
    // A brush made now may reuse the old handle value; the second
    // destruction must not delete it.
    const HBRUSH bystander = ::CreateSolidBrush(RGB(1, 2, 3));
    delete second;
    LOGBRUSH seen = {};
    // GetObjectW fills the structure only for a handle that still exists, so the full size shows
    // that the bystander survived.
    EXPECT_EQ(::GetObjectW(bystander, sizeof(seen), &seen), static_cast<int>(sizeof(seen)));
    ::DeleteObject(bystander);
}

TEST_F(SkinTest, ComboBoxListAddAndExactLookup) {
    ComboBox combo;
    combo.AttachDlgItem(dialog_, IDC_TEST_COMBO);
    EXPECT_EQ(combo.AddString(L"Vector"), 0);
    EXPECT_EQ(combo.AddString(L"Raster"), 1);
    EXPECT_EQ(combo.FindExact(L"Raster"), 1);
    EXPECT_EQ(combo.FindExact(L"Rast"), CB_ERR);  // a prefix is no match
    EXPECT_NE(combo.GetListWindow(), nullptr);
    EXPECT_TRUE(combo.HoldsInfo());

    ComboBox notCombo;
    notCombo.AttachDlgItem(dialog_, IDC_TEST_BUTTON);
    EXPECT_EQ(notCombo.GetListWindow(), nullptr);
    EXPECT_FALSE(notCombo.HoldsInfo());
}

TEST_F(SkinTest, TransparentLabelPaintsOnlyItsText) {
    const HDC screen = ::GetDC(nullptr);
    // The screen DC is needed just while the canvas is built, so it can be released at once.
    MemoryCanvas canvas(screen, 80, 20);
    ::ReleaseDC(nullptr, screen);
    RECT all = {0, 0, 80, 20};
    ::FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    TextLabel label;
    label.SetWindow(::GetDlgItem(dialog_, IDC_TEST_BUTTON));
    // Text 2046 is "OK" in TestStrings, which has no entry 9999.
    label.SetTextFromId(2046);
    EXPECT_EQ(label.Text(), L"OK");
    label.SetTextFromId(9999);  // no text: unchanged
    EXPECT_EQ(label.Text(), L"OK");
    label.SetBackgroundMode(TRANSPARENT);
    // Green text and a white background on a black canvas: if the label filled its background,
    // white pixels would give it away.
    label.SetColours(RGB(0, 255, 0), RGB(255, 255, 255));
    DRAWITEMSTRUCT item = {};
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = canvas.Dc();
    item.rcItem = all;
    label.Draw(&item);
    int white = 0, green = 0;
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 20; ++y) {
            const COLORREF c = ::GetPixel(canvas.Dc(), x, y);
            white += c == RGB(255, 255, 255);
            green += c == RGB(0, 255, 0);
        }
    EXPECT_EQ(white, 0);
    // A handful of pure green pixels is enough, since smoothed glyph edges may come out in mixed
    // colours.
    EXPECT_GT(green, 5);
    EXPECT_GT(label.MeasureText(), 0);
}

}  // namespace
}  // namespace klv
