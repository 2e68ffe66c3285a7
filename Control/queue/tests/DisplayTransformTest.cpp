/*
 * Checks the arithmetic that maps between control pixels and field steps, with expected values
 * worked out by hand. Each test first sets a plot rectangle, a shown rectangle and a field, then
 * asks for scales or converted points. The last test goes through PrintJob instead, to show that
 * the record forwards to the same arithmetic and picks the rotary form from its fixture.
 */
#include "Control/queue/DisplayTransform.h"

#include <gtest/gtest.h>

#include "Control/queue/PrintJob.h"

namespace klv {
namespace {

// A 600 x 300 pixel plot 30 pixels in from the control's corner, showing the
// whole default field.
constexpr JobRect kPlot = {30, 30, 630, 330};
constexpr JobRect kWholeField = {0, 0, 24000, 12000};
constexpr JobPoint kField = {24000, 12000};

TEST(DisplayTransform, ScalesZoomAndRasterPixelsFollowTheShownRectangle) {
    const struct {
        JobRect shown;
        int32_t stepsPerPixelX;
        double xScale, yScale, rasterPerScreen;
        int32_t zoomPerMille, usedStepsPerPixel;
    } cases[] = {
        {kWholeField, 1, 0.025, 0.025, 40.0, 1000, 1},
        {kWholeField, 0, 0.025, 0.025, 40.0, 1000, 1},  // 0 counts as 1
        {kWholeField, 4, 0.025, 0.025, 10.0, 1000, 4},
        {{1000, 500, 3280, 1640}, 1, 600.0 / 2280, 300.0 / 1140, 3.8, 95, 1},  // "Zoom: 9.5%"
        {{0, 0, 400, 200}, 2, 1.5, 1.5, 1.0 / 3, 16, 2},
    };
    // The fourth row shows 2280 of 24000 steps on 600 pixels: 2280 / 600 = 3.8 raster pixels per
    // screen pixel, and 95 per mille. The last shows 400 steps at 2 steps per pixel: 400 / 600 / 2
    // = 1/3, and 16.67 per mille is cut to 16.
    for (const auto& c : cases) {
        DisplayTransform t;
        EXPECT_EQ(t.Set(kPlot, c.shown, kField, c.stepsPerPixelX), c.usedStepsPerPixel);
        EXPECT_DOUBLE_EQ(t.XScale(), c.xScale);
        EXPECT_DOUBLE_EQ(t.YScale(), c.yScale);
        EXPECT_DOUBLE_EQ(t.RasterPixelsPerScreenPixel(), c.rasterPerScreen);
        EXPECT_EQ(t.ZoomPerMille(), c.zoomPerMille);
        EXPECT_EQ(t.PlotWidth(), 600);
        EXPECT_EQ(t.ShownHeight(), c.shown.bottom - c.shown.top);
    }
}

TEST(DisplayTransform, WindowPointsAndStepsMapBothWays) {
    DisplayTransform t;
    t.Set(kPlot, {2000, 1000, 8000, 4000}, kField, 1);  // 0.1 pixel per step
    EXPECT_EQ(t.WindowToSteps(30, 30).x, 0);
    // Points are relative to the shown corner: (330 - 30) / 0.1 = 3000, without the 2000 where the
    // shown rectangle starts.
    EXPECT_EQ(t.WindowToSteps(330, 180).x, 3000);
    EXPECT_EQ(t.WindowToSteps(330, 180).y, 1500);
    EXPECT_EQ(t.WindowToSteps(20, 25).x, -100);  // left of the plot: negative
    EXPECT_EQ(t.StepsToWindow(3000, 1500, false).x, 300);
    EXPECT_EQ(t.StepsToWindow(3000, 1500, false).y, 150);
    EXPECT_EQ(t.StepsToWindow(-5, 5, false).x, -1);  // -0.5 rounds away from zero
    EXPECT_EQ(t.StepsToWindow(-5, 5, false).y, 1);
    // Unlike StepsToWindow, this takes an absolute step and adds the plot's top: (2500 - 1000) *
    // 0.1 + 30 = 180. Both edges count as shown; one step beyond either gives -1.
    EXPECT_EQ(t.StepYToWindowY(1000, false), 30);
    EXPECT_EQ(t.StepYToWindowY(4000, false), 330);
    EXPECT_EQ(t.StepYToWindowY(2500, false), 180);
    EXPECT_EQ(t.StepYToWindowY(999, false), -1);
    EXPECT_EQ(t.StepYToWindowY(4001, false), -1);
}

TEST(DisplayTransform, ARotaryJobGoesThroughTheRotaryFactorAndIsNeverOutside) {
    DisplayTransform t;
    // A field of twice 19880 steps high: the factor is 2.
    t.Set(kPlot, {0, 0, 24000, 39760}, {24000, 39760}, 1);
    EXPECT_DOUBLE_EQ(t.RotaryFactor(), 2.0);
    // 300 / 39760 pixels per step: 1000 steps are 7.5 pixels, rounded to 8,
    // then doubled.
    EXPECT_EQ(t.StepsToWindow(0, 1000, true).y, 16);
    EXPECT_EQ(t.StepsToWindow(0, 1000, false).y, 8);
    // 50000 steps (beyond the shown bottom) -> 100000 x 300 / 39760 = 754.5.
    EXPECT_EQ(t.StepYToWindowY(50000, true), 30 + 755);
    // With the rotary flag -1 no longer means outside: -10 steps become -20, which round to 0
    // pixels and land on the plot's top.
    EXPECT_NE(t.StepYToWindowY(-10, true), -1);
}

TEST(DisplayTransform, ADegenerateRectangleNeverDividesByZero) {
    DisplayTransform t;
    EXPECT_EQ(t.WindowToSteps(100, 100).x, 0);  // never set: no scale
    t.Set({10, 10, 10, 10}, {0, 0, 0, 0}, {0, 0}, 1);
    EXPECT_EQ(t.WindowToSteps(100, 100).y, 0);
    EXPECT_EQ(t.StepsToWindow(100, 100, false).x, 0);
    EXPECT_EQ(t.ZoomPerMille(), 0);
    // Extreme rectangles saturate instead of overflowing.
    t.Set({INT32_MIN, 0, INT32_MAX, 1}, {INT32_MIN, 0, INT32_MAX, 1}, {1, 1}, 1);
    EXPECT_EQ(t.ZoomPerMille(), INT32_MAX);
    EXPECT_EQ(t.StepYToWindowY(1, false), 1);
}

TEST(DisplayTransform, TheRecordsTwoSetsOfNamesAreOneTransform) {
    CriticalSection lock;
    PrintJob job(&lock);
    job.SetDisplayTransform(kPlot, {2000, 1000, 8000, 4000}, kField);
    // The y values 30 and 179 lie above the shown 1000 to 4000 and give -1, while 1000 gives the
    // plot's top, so both outcomes are compared.
    for (const JobPoint p : {JobPoint{30, 30}, JobPoint{331, 179}, JobPoint{-7, 1000}}) {
        EXPECT_EQ(job.WindowToSteps(p.x, p.y).x, job.PageToWindow(p.x, p.y).x);
        EXPECT_EQ(job.WindowToSteps(p.x, p.y).y, job.PageToWindow(p.x, p.y).y);
        EXPECT_EQ(job.StepsToWindow(p.x, p.y).y, job.WindowToPage(p.x, p.y).y);
        EXPECT_EQ(job.StepYToWindowY(p.y), job.WindowYToPageY(p.y));
    }
    // From here the two-argument calls must act as if the rotary flag were true.
    job.SetFixture(kFixtureRotary);
    job.SetDisplayTransform(kPlot, {0, 0, 24000, 39760}, {24000, 39760});
    EXPECT_EQ(job.StepsToWindow(0, 1000).y, job.GetDisplayTransform().StepsToWindow(0, 1000, true).y);
    EXPECT_NE(job.StepYToWindowY(-10), -1);
}

}  // namespace
}  // namespace klv
