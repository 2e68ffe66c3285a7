/*
 * Runs PlaceSheet over several desktop sizes, with and without the control panel as caller, and
 * checks both the returned placement and the box it rewrites in place.
 */
#include <gtest/gtest.h>

#include "settingsui/core/SheetPlacement.h"

namespace klv::zrvgui {
namespace {

// Centring uses the whole desktop, not the work area: (1280 - 800) / 2 is 240 and (1024 - 600) / 2
// is 212, where the work height 994 would give 197.
TEST(SheetPlacement, TheControlPanelsSheetIsCentredOnAWideDesktopAndASmallOneIsFilled) {
    const ScreenBox work1280 = {0, 0, 1280, 994};
    const ScreenBox work1024 = {0, 0, 1024, 738};
    const struct {
        ScreenBox desktop, work;
        bool controlPanel;
        SheetPlacement placement;
        ScreenBox box;
    } cases[] = {
        {{0, 0, 1280, 1024}, work1280, true, SheetPlacement::Centre, {240, 212, 800, 600}},
        {{0, 0, 1280, 1024}, work1280, false, SheetPlacement::Keep, {50, 40, 800, 600}},
        {{0, 0, 1024, 768}, work1024, true, SheetPlacement::FillWorkArea, {0, 0, 1024, 738}},
        {{0, 0, 1024, 768}, work1024, false, SheetPlacement::FillWorkArea, {0, 0, 1024, 738}},
        {{0, 0, 1366, 768}, work1024, false, SheetPlacement::FillWorkArea, {0, 0, 1024, 738}},
        {{0, 0, 800, 600}, work1024, true, SheetPlacement::Keep, {50, 40, 800, 600}},
    };
    for (const auto& c : cases) {
        // Set anew for each row because PlaceSheet may overwrite it; Keep must return exactly
        // these numbers.
        ScreenBox sheet = {50, 40, 800, 600};
        EXPECT_EQ(PlaceSheet(c.desktop, c.work, c.controlPanel, sheet), c.placement) << c.desktop.width;
        EXPECT_EQ(sheet.left, c.box.left);
        EXPECT_EQ(sheet.top, c.box.top);
        EXPECT_EQ(sheet.width, c.box.width);
        EXPECT_EQ(sheet.height, c.box.height);
    }
}

}  // namespace
}  // namespace klv::zrvgui
