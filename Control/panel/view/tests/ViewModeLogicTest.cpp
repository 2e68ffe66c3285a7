// The view modes' decisions apart from their windows: typed and stepped
// lengths, the Focus View target, the Relocate View handles, reference
// points and limits, the estimate's texts and the end of a requested move.
#include <gtest/gtest.h>

#include <string>

#include "Control/panel/view/tests/NarrowText.h"
#include "Control/panel/view/EstimateDisplay.h"
#include "Control/panel/view/ModeGeometry.h"
#include "Control/panel/view/MoveWatch.h"
#include "Control/panel/view/TypedLength.h"

namespace klv {
namespace {

using test::Narrow;

constexpr LengthRange kX{0, 24000};
constexpr LengthRange kZ{-2000, 2000};

TEST(TypedLength, GotoReadingsClampBeforeTheIntegerConversion) {
    struct Row {
        const char16_t* typed;
        bool metric;
        int32_t before;
        LengthRange range;
        int32_t after;
    };
    const Row rows[] = {
        {u"5mm", true, 0, kX, 197},                                       // 5 / 0.0254 = 196.85
        {u"5", true, 0, kX, 197},                                         // the unit is the setting's
        {u"1.5\"", false, 0, kX, 1500},    {u"0.0005", false, 0, kX, 1},  // half a mil rounds away from zero
        {u"abc", false, 1234, kX, 1234},   {u"", true, 1234, kX, 1234},     {u"nan", false, 1234, kX, 1234},
        {u"abc", false, 30000, kX, 24000},  // no number: the old value is still clamped
        {u"1e30mm", true, 0, kX, 24000},   {u"-1e30mm", true, 5, kX, 0},    {u"inf", false, 0, kX, 24000},
        {u"1e300", false, 0, kZ, 2000},    {u"-3", false, 0, kZ, -2000},  // Z goes below 0, down to -max
        {u"-1.2", false, 0, kZ, -1200},    {u"  7.25mm", true, 0, kX, 285},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReadGotoLength(r.typed, r.metric, r.before, r.range), r.after) << Narrow(r.typed);
}

TEST(TypedLength, FieldReadingsStopAtZeroAndTheMaximum) {
    const struct {
        const char16_t* typed;
        bool metric;
        bool read;
        int32_t value;
    } rows[] = {
        {u"1.000\"", false, true, 1000}, {u"25.40 mm", true, true, 1000}, {u"-3", false, true, 0},
        {u"1e30", true, true, 12000},    {u"x", false, false, 777},       {u"99", false, true, 12000},
    };
    for (const auto& r : rows) {
        int32_t value = 777;
        EXPECT_EQ(ReadFieldLength(r.typed, r.metric, 12000, value), r.read) << Narrow(r.typed);
        EXPECT_EQ(value, r.value) << Narrow(r.typed);
    }
}

TEST(TypedLength, StepsRoundTripInBothUnits) {
    // Inches: a mil each way.
    EXPECT_EQ(StepLength(1000, kStepUp, false, kX), 1001);
    EXPECT_EQ(StepLength(1000, kStepDown, false, kX), 999);
    EXPECT_EQ(StepLength(0, kStepDown, false, kX), 0);
    EXPECT_EQ(StepLength(24000, kStepUp, false, kX), 24000);
    EXPECT_EQ(StepLength(1000, 4, false, kX), 1000);  // other codes leave it
    // Millimetres: a tenth each way, and back again to the same mils.
    for (int32_t mils : {0, 197, 1000, 3937, 11811}) {
        const int32_t up = StepLength(mils, kStepUp, true, kX);
        const int32_t tenths = static_cast<int32_t>(mils * 0.254 + 0.5);
        EXPECT_EQ(static_cast<int32_t>(up * 0.254 + 0.5), tenths + 1) << mils;
        const int32_t down = StepLength(up, kStepDown, true, kX);
        EXPECT_EQ(static_cast<int32_t>(down * 0.254 + 0.5), tenths) << mils;
        EXPECT_EQ(StepLength(down, kStepUp, true, kX), up) << mils;
    }
    EXPECT_EQ(StepLength(-2000, kStepDown, true, kZ), -2000);
}

TEST(TypedLength, Texts) {
    EXPECT_EQ(GotoLengthText(197, true), u"5.0mm");
    EXPECT_EQ(GotoLengthText(1234, false), u"1.234\"");
    EXPECT_EQ(GotoLengthText(-50, false), u"-0.050\"");
    EXPECT_EQ(GotoLengthText(-50, true), u"-1.3mm");
    EXPECT_EQ(CurrentXYText(1000, 2500, false), u"1.000\", 2.500\"");
    EXPECT_EQ(CurrentXYText(1000, 2500, true), u"25.4mm, 63.5mm");
    EXPECT_EQ(CurrentXYText(-5, 0, false), u"-0.005\", 0.000\"");
    EXPECT_EQ(CurrentZText(-250, false), u"-0.250\"");
    EXPECT_EQ(CurrentZText(-300, true), u"-7.6mm");
    EXPECT_EQ(FieldLengthText(1000, true), u"25.40 mm");
    EXPECT_EQ(FieldLengthText(1000, false), u"1.000\"");
    EXPECT_EQ(FieldLengthText(-40, false), u"0.000\"");
}

// A 400 x 200 plot at (30, 30) showing the whole 24000 x 12000 field: 60
// page units a pixel.
PlotView WholeField() { return {{30, 30, 430, 230}, {0, 0, 24000, 12000}}; }

TEST(FocusTarget, UnderTheCursorWholeZoomedAndRotary) {
    ViewPoint target;
    ASSERT_TRUE(FocusTargetAt(WholeField(), {130, 80}, false, 0, target));
    EXPECT_EQ(target.x, 6000);
    EXPECT_EQ(target.y, 3000);
    // Zoomed on (6000, 3000)-(10000, 5000): 10 units a pixel.
    const PlotView zoomed{{30, 30, 430, 230}, {6000, 3000, 10000, 5000}};
    ASSERT_TRUE(FocusTargetAt(zoomed, {30, 30}, false, 0, target));
    EXPECT_EQ(target.x, 6000);
    EXPECT_EQ(target.y, 3000);
    ASSERT_TRUE(FocusTargetAt(zoomed, {245, 137}, false, 0, target));
    EXPECT_EQ(target.x, 8150);
    EXPECT_EQ(target.y, 4070);
    EXPECT_EQ(FocusMarkAt(zoomed, target, false).x, 245);
    EXPECT_EQ(FocusMarkAt(zoomed, target, false).y, 137);
    // A rotary fixture: Y is the axis', the mark on the plot's middle row.
    ASSERT_TRUE(FocusTargetAt(WholeField(), {130, 40}, true, 4321, target));
    EXPECT_EQ(target.x, 6000);
    EXPECT_EQ(target.y, 4321);
    EXPECT_EQ(FocusMarkAt(WholeField(), target, true).y, 130);
    // Outside the plot there is no target.
    EXPECT_FALSE(FocusTargetAt(WholeField(), {29, 80}, false, 0, target));
    EXPECT_FALSE(FocusTargetAt(WholeField(), {130, 230}, false, 0, target));
    EXPECT_EQ(FocusTargetText({6000, 3000}, false), u"6.000\", 3.000\"");
    EXPECT_EQ(FocusTargetText({1000, 500}, true), u"25.4mm, 12.7mm");
}

TEST(RelocateGeometry, HandlesAreHitInTheirOrderWithinReach) {
    const ViewRect box{100, 100, 120, 110};  // small: neighbouring handles overlap
    const Handles h = HandlesAround(box);
    EXPECT_EQ(h.at[0].x, 95);
    EXPECT_EQ(h.at[0].y, 95);
    EXPECT_EQ(h.at[4].x, 125);
    EXPECT_EQ(h.at[4].y, 115);
    EXPECT_EQ(h.at[8].x, 110);
    EXPECT_EQ(h.at[8].y, 105);
    // Every handle of a large box on its own point, and 15 pixels off.
    const Handles big = HandlesAround({0, 0, 400, 300});
    for (int i = 0; i < kHandles; ++i) {
        EXPECT_EQ(HitHandle(big, big.at[i]), i);
        EXPECT_EQ(HitHandle(big, {big.at[i].x + 15, big.at[i].y - 15}), i);
        EXPECT_EQ(HitHandle(big, {big.at[i].x + 16, big.at[i].y}), kNoHandle);
    }
    // The order 0, 1, 2, 6, 5, 4, 7, 3, 8 decides between overlapping ones.
    const struct {
        ViewPoint at;
        int handle;
    } overlaps[] = {
        {{110, 95}, 0},   // 0, 1, 2, 3, 7, 8 reach it
        {{125, 100}, 1},  // 1, 2, 3, 4, 8
        {{140, 100}, 2},  // 2, 3, 4
        {{110, 125}, 6},  // 6, 5, 4
        {{125, 125}, 5},  // 5, 4
        {{140, 112}, 4},  // 4, 3
        {{80, 112}, 6},   // 6, 7
    };
    for (const auto& o : overlaps) EXPECT_EQ(HitHandle(h, o.at), o.handle) << o.at.x << "," << o.at.y;
    const Handles tall = HandlesAround({100, 100, 120, 140});
    EXPECT_EQ(HitHandle(tall, {105, 121}), 7);  // 7, 8
    EXPECT_EQ(HitHandle(tall, {118, 121}), 3);  // 3, 8
    EXPECT_EQ(HitHandle(tall, {110, 121}), 7);  // 7, 3, 8
    EXPECT_EQ(ZoneAt({0, 0, 400, 300}, big, {40, 150}), BoxZone::kBand);
    EXPECT_EQ(ZoneAt({0, 0, 400, 300}, big, {200, 100}), BoxZone::kOther);
    EXPECT_EQ(ZoneAt({0, 0, 400, 300}, big, {200, 150}), BoxZone::kHandle);  // the centre handle
    EXPECT_EQ(ZoneAt({0, 0, 400, 300}, big, {500, 150}), BoxZone::kOther);
}

TEST(RelocateGeometry, ReferencePointOfEachHandle) {
    const ViewRect box{1000, 2000, 3001, 4001};
    const ViewPoint shift{10, -20};
    const ViewPoint expected[kHandles] = {{1000, 2000}, {2001, 2000}, {3001, 2000},
                                          {3001, 3001}, {3001, 4001}, {2001, 4001},
                                          {1000, 4001}, {1000, 3001}, {2001, 3001}};
    for (int i = 0; i < kHandles; ++i) {
        const ViewPoint p = ReferencePoint(box, i, shift);
        EXPECT_EQ(p.x, expected[i].x + 10) << i;
        EXPECT_EQ(p.y, expected[i].y - 20) << i;
    }
}

TEST(RelocateGeometry, LimitsKeepTheBoxInTheField) {
    // The box 1000..3000 on an axis of 24000.
    EXPECT_EQ(RelocationFor(5000, 1000, 1000, 3000, 24000), 4000);
    EXPECT_EQ(RelocationFor(0, 1000, 1000, 3000, 24000), -1000);      // a value of 0: the box at the edge
    EXPECT_EQ(RelocationFor(23500, 1000, 1000, 3000, 24000), 21000);  // its far edge at the field's
    EXPECT_EQ(LimitRelocation(-5000, 1000, 3000, 24000), -1000);
    EXPECT_EQ(LimitRelocation(30000, 1000, 3000, 24000), 21000);
    EXPECT_EQ(LimitRelocation(5, 0, 30000, 24000), 0);  // wider than the field: the near edge at 0
    EXPECT_EQ(RelocationFor(INT32_MAX, INT32_MIN, 0, 10, 24000), 23990);
}

TEST(RelocateGeometry, FieldMaximum) {
    FieldFacts f;
    EXPECT_EQ(RelocationMaximum(f).x, 24000);  // an empty queue, nothing connected
    EXPECT_EQ(RelocationMaximum(f).y, 12000);
    f.hasJob = true;
    f.jobFieldWidth = 32000;
    f.jobFieldHeight = 20000;
    EXPECT_EQ(RelocationMaximum(f).x, 32000);
    f.engravingWidth = 18000;
    f.engravingHeight = 12000;
    EXPECT_EQ(RelocationMaximum(f).x, 18000);
    EXPECT_EQ(RelocationMaximum(f).y, 12000);
    f.rotary = true;
    EXPECT_EQ(RelocationMaximum(f).y, 20000);  // the rotary circumference, always
}

TEST(EstimateDisplay, TimeAndFill) {
    EXPECT_EQ(EstimateTimeText(0), u"-");
    EXPECT_EQ(EstimateTimeText(3723004), u"1:02:03");
    EXPECT_EQ(EstimateTimeText(59999), u"0:00:59");
    EXPECT_EQ(EstimateFillRight(200, 0), 0);
    EXPECT_EQ(EstimateFillRight(200, 500), 100);
    EXPECT_EQ(EstimateFillRight(200, 1000), 200);
    EXPECT_EQ(EstimateFillRight(200, 5000), 200);
    EXPECT_EQ(EstimateFillRight(200, -3), 0);
}

TEST(MoveWatch, EndsAfterOneStillPeriodOutsideManualMotion) {
    MoveWatch watch;
    const ViewHeadPosition head{100, 200, 0, 0};
    watch.Start(head);
    EXPECT_TRUE(watch.StillMoving(head, 0));  // the first check always sees motion
    EXPECT_TRUE(watch.StillMoving(head, kMoveWatchManualMotion));
    EXPECT_FALSE(watch.StillMoving(head, 0));
    const ViewHeadPosition moved{150, 200, 0, 0};
    EXPECT_TRUE(watch.StillMoving(moved, 0));
    EXPECT_FALSE(watch.StillMoving(moved, 11));
}

}  // namespace
}  // namespace klv
