/*
 * Builds a real one-page property sheet around a KlvPropPage and follows that page from creation
 * to drawing in one test. Creating the sheet brings up the page, whose OnInitDialog attaches the
 * controls; the later steps lay them out, compare rectangles, ask for drawing and colours, and
 * switch one control on and off. All steps share the same page and sheet, so their order counts:
 * the rectangle measured after the layout is the base for the size change that follows.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <prsht.h>

#include "common/framework/skin/SkinIds.h"
#include "common/framework/tests/win/TestIds.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/PropPage.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

class Page : public KlvPropPage {
public:
    Page() : KlvPropPage(IDD_TEST_PAGE, 30, nullptr) {}
    INT_PTR OnInitDialog(WPARAM, LPARAM) override {
        AttachControls(IDS_TEST_PAGE_TITLE);
        return 1;
    }
};

TEST(KlvPropPage, AttachesLaysOutAndDrawsItsControls) {
    test::UseTestBuild();
    // Has to outlive the colour checks below, because GetDarkBrush and GetLightBrush answer null
    // once a SharedBrushes object is destroyed.
    SharedBrushes brushes;
    Page page;
    const HWND sheet = test::CreateOnePageSheet(&page, page.TemplateId());
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(page.GetHandle(), nullptr);
    EXPECT_TRUE(page.IsCurrentPage(sheet));
    EXPECT_EQ(page.Header().Caption(), L"Page");

    RECT sheetRect;
    page.Layout(sheet, &sheetRect);
    RECT pageRect, headerRect, right;
    page.GetWindowRect(&pageRect);
    page.Header().GetWindowRect(&headerRect);
    page.RightButton().GetWindowRect(&right);
    EXPECT_EQ(headerRect.right - headerRect.left, pageRect.right - pageRect.left);
    EXPECT_EQ(headerRect.bottom - headerRect.top, 30);  // the header bitmaps' height
    EXPECT_EQ(right.right, pageRect.right);
    EXPECT_EQ(right.bottom, pageRect.bottom);

    page.SaveWindowRect();
    EXPECT_FALSE(page.WindowRectChanged());
    // Ten pixels wider than the saved rectangle at the same height, so a change in width alone has
    // to be noticed.
    page.SetSize(pageRect.right - pageRect.left + 10, pageRect.bottom - pageRect.top);
    EXPECT_TRUE(page.WindowRectChanged());

    DRAWITEMSTRUCT item = {};
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = ::GetDC(page.GetHandle());
    item.rcItem = {0, 0, 2, 20};
    EXPECT_EQ(page.OnDrawItem(IDC_FRAME_LEFT, &item), 1);
    EXPECT_EQ(page.OnDrawItem(1099, &item), 0);  // left to the derived page
    ::ReleaseDC(page.GetHandle(), item.hDC);
    EXPECT_EQ(::SendMessageW(page.GetHandle(), WM_CTLCOLORBTN, 0, 0),
              reinterpret_cast<LRESULT>(GetDarkBrush()));
    EXPECT_EQ(::SendMessageW(page.GetHandle(), WM_CTLCOLORDLG, 0, 0),
              reinterpret_cast<LRESULT>(GetLightBrush()));

    const HWND line = ::GetDlgItem(page.GetHandle(), IDC_FRAME_LEFT);
    ::ShowWindow(line, SW_HIDE);
    // Neither hiding a line that is already hidden nor showing a null window counts as a change;
    // both answer 0.
    EXPECT_EQ(page.ShowControl(line, false), 0);
    EXPECT_EQ(page.ShowControl(nullptr, true), 0);
    page.ShowControl(line, true);
    EXPECT_TRUE(::IsWindowVisible(line));
    page.EnableControl(line, false);
    EXPECT_FALSE(::IsWindowEnabled(line));
    ::DestroyWindow(sheet);
}

}  // namespace
}  // namespace klv
