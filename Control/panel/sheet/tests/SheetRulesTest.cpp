// The sheet's portable rules: the page factory's family table, the status
// strip's lights and repaint rule, the please-wait countdown.
#include <gtest/gtest.h>

#include "Control/panel/sheet/Countdown.h"
#include "Control/panel/sheet/PageFamilies.h"
#include "Control/panel/sheet/StatusLights.h"

namespace klv {
namespace {

// What PagesForFamily must give for one family. The view template has no column because it is 916
// for every row.
struct FamilyRow {
    int32_t family;
    ViewPageClass view;
    SystemPageClass system;
    DiagsPageClass diags;
    int systemTemplate;
    int diagsTemplate;
};

TEST(PageFamilies, EachFamilyBuildsItsClassesOnItsTemplatesWithOrWithoutTheSystemPage) {
    // Template ids are written as numbers, so a changed constant in the header fails here.
    // Families 0, 4 and 6 take the default case; 3 shares its view class with 1, and 5 shares
    // diagnostics template 918 with 2.
    const FamilyRow rows[] = {
        {0, ViewPageClass::kBase, SystemPageClass::kBase, DiagsPageClass::kBase, 907, 909},
        {1, ViewPageClass::kBrx, SystemPageClass::kBrx, DiagsPageClass::kBrx, 908, 919},
        {2, ViewPageClass::kTbr, SystemPageClass::kTbr, DiagsPageClass::kTbr, 917, 918},
        {3, ViewPageClass::kBrx, SystemPageClass::kZrv, DiagsPageClass::kZrv, 935, 934},
        {4, ViewPageClass::kBase, SystemPageClass::kBase, DiagsPageClass::kBase, 907, 909},
        {5, ViewPageClass::kGxa, SystemPageClass::kGxa, DiagsPageClass::kGxa, 940, 918},
        {6, ViewPageClass::kBase, SystemPageClass::kBase, DiagsPageClass::kBase, 907, 909},
    };
    for (const FamilyRow& row : rows) {
        // Modes 1 and 3 have bit 0 set and drop the system page; 2 shows that the other bit
        // changes nothing.
        for (int32_t retail : {0, 1, 2, 3}) {
            SCOPED_TRACE("family " + std::to_string(row.family) + " RetailMode " + std::to_string(retail));
            const SheetPageSet set = PagesForFamily(row.family, retail);
            EXPECT_EQ(set.viewClass, row.view);
            // Expected to be the same in every mode: leaving the system page out changes positions
            // and count, not its class or template.
            EXPECT_EQ(set.systemClass, row.system);
            EXPECT_EQ(set.diagsClass, row.diags);
            EXPECT_EQ(set.templates[0], 916);
            EXPECT_EQ(set.templates[1], row.systemTemplate);
            EXPECT_EQ(set.templates[2], row.diagsTemplate);
            const bool noSystem = (retail & 1) != 0;
            EXPECT_EQ(set.pageCount, noSystem ? 2 : 3);
            EXPECT_EQ(set.indices[0], 0);
            EXPECT_EQ(set.indices[1], noSystem ? -1 : 1);
            EXPECT_EQ(set.indices[2], noSystem ? 1 : 2);
        }
    }
    EXPECT_EQ(TabIdOf(SheetPage::kView), 1000);
    EXPECT_EQ(TabIdOf(SheetPage::kSystem), 1001);
    EXPECT_EQ(TabIdOf(SheetPage::kDiagnostics), 1002);
}

TEST(StatusLights, NotificationsLightOnceIn501MsAndNotWhileLit) {
    // 0u - 10000 wraps to 4294957296, so at tick 0 the unsigned difference is 10000 ms, past the
    // 501 ms rest.
    LightState light{false, 0u - 10000};  // lit long ago
    // RX at 0, 300 and 600 ms; the light goes out 250 ms after each lighting.
    EXPECT_TRUE(LightOnNotification(light, 0));
    EXPECT_FALSE(LightOnNotification(light, 100));  // still lit
    light.lit = false;                              // its 250 ms timer
    EXPECT_FALSE(LightOnNotification(light, 300));  // out, but lit 300 ms ago
    // 600 - 0 is past the rest. Had the refused notification at 300 been recorded, the difference
    // would be 300 and this one would be refused too.
    EXPECT_TRUE(LightOnNotification(light, 600));
    EXPECT_EQ(light.litAtTick, 600u);
    light.lit = false;
    // 1100 - 600 is 500, one short of the rest; 1101 gives exactly 501 and lights.
    EXPECT_FALSE(LightOnNotification(light, 1100));
    EXPECT_TRUE(LightOnNotification(light, 1101));
    // Across the tick counter's wrap.
    LightState wrapped{false, 0xFFFFFF00u};
    // 0x10 - 0xFFFFFF00 wraps to 0x110, which is 272 ms and too soon; 0x200 gives 0x300, which is
    // 768 ms.
    EXPECT_FALSE(LightOnNotification(wrapped, 0x10));
    EXPECT_TRUE(LightOnNotification(wrapped, 0x200));
}

TEST(StatusLights, ARepaintRedrawsEachPartItsUpdateRectangleReaches) {
    const StripRect text = {65, 400, 300, 440};
    struct Row {
        StripRect update;
        bool redraw;
        const char* what;
    };
    // The part's bottom-right corner moved one pixel is (301, 441). An update starting at (300,
    // 440) contains it, though the two rectangles share no pixel; one starting at (302, 442) does
    // not. The tall strip from 150 to 160 has no corner in the part and none of the part's corners
    // in it, so its row passes through Intersect alone.
    const Row rows[] = {
        {{0, 0, 1000, 1000}, true, "the whole window"},
        {{100, 410, 120, 420}, true, "inside the part"},
        {{60, 390, 70, 405}, true, "over the top-left corner"},
        {{290, 430, 310, 450}, true, "over the bottom-right corner"},
        {{300, 440, 320, 460}, true, "touching the corner moved one pixel"},
        {{302, 442, 320, 460}, false, "beyond the corner"},
        {{0, 0, 60, 390}, false, "above and left"},
        {{400, 0, 500, 1000}, false, "right of it"},
        {{150, 0, 160, 1000}, true, "a tall narrow strip crossing it"},
    };
    for (const Row& row : rows) EXPECT_EQ(PartOverlaps(text, row.update), row.redraw) << row.what;
}

TEST(Countdown, WholeSecondsLeftAndNoNumberWithoutACountdown) {
    EXPECT_EQ(CountdownText(3000), u"3");
    EXPECT_EQ(CountdownText(10000), u"10");
    EXPECT_EQ(CountdownText(9500), u"9");
    EXPECT_EQ(CountdownText(999), u"0");
    // The largest real duration, 4294967294 ms, still reads as a number; one more is the marker
    // and gives empty text.
    EXPECT_EQ(CountdownText(kNoCountdown - 1), u"4294967");
    EXPECT_EQ(CountdownText(kNoCountdown), u"");

    uint32_t left = 0;
    // One millisecond left still counts as running, although the text for it is already "0".
    EXPECT_TRUE(CountdownRunning(3000, 2999, left));
    EXPECT_EQ(left, 1u);
    EXPECT_FALSE(CountdownRunning(3000, 3000, left));
    // Refused because of the marker itself: 500 is well below 0xFFFFFFFF, so the elapsed test
    // would have let it run.
    EXPECT_FALSE(CountdownRunning(kNoCountdown, 500, left));
}

}  // namespace
}  // namespace klv
