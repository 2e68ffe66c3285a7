/*
 * Checks ruler marks, the refusal of unusable scales and the place of the units label, using plain
 * numbers and no window. The mark tests go through one helper that computes the units for a shown
 * width and feeds them to the marking of the X axis. Ticks are told apart only by their length, so
 * the expected counts depend on the lengths 15, 12, 9, 6 and 3 staying distinct. The plot is 600
 * pixels wide throughout those tests, so the shown width alone sets the pixels per unit.
 */
#include "Control/panel/preview/RulerMarks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace klv {
namespace {

// The ruler along X of a 600-pixel plot at (30, 30) showing `shownWidth`
// page units from 0 at 1000 units per inch.
RulerMarks MarksOf(double shownWidth, bool metric, RulerUnits& units) {
    // Half the width on half the pixels gives both axes the same scale. EXPECT is used because a
    // fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(ComputeRulerUnits(shownWidth, shownWidth / 2, 600, 300, 1000, 1000, metric, units));
    RulerAxis axis;
    axis.shownLow = 0;
    axis.shownHigh = shownWidth;
    // Pixels per page unit: 600 / 24000 is 0.025, so unit 1000 lands at 30 + 25 = 55.
    axis.scale = 600 / shownWidth;
    axis.plotLow = 30;
    axis.plotHigh = 630;
    return MarkRuler(axis, units.unit, units.pixelsPerUnitX, metric);
}

size_t CountLength(const RulerMarks& m, int32_t length) {
    return static_cast<size_t>(std::count_if(m.ticks.begin(), m.ticks.end(),
                                             [&](const RulerTick& t) { return t.length == length; }));
}

bool HasLabel(const RulerMarks& m, std::u16string_view text) {
    return std::any_of(m.labels.begin(), m.labels.end(), [&](const RulerLabel& l) { return l.text == text; });
}

TEST(RulerMarks, CentimetresBelowTwentySixPixelsNumberEveryFourth) {
    RulerUnits units;
    const RulerMarks m = MarksOf(24000, true, units);  // 61 cm on 600 pixels: 9 pixels per cm
    // 24 inches are 60.96 cm, and 600 / 60.96 is 9.84, of which the whole part is kept.
    EXPECT_EQ(units.pixelsPerUnitX, 9);
    EXPECT_TRUE(HasLabel(m, u"0"));
    EXPECT_TRUE(HasLabel(m, u"4"));
    EXPECT_FALSE(HasLabel(m, u"5"));
    // Of the 61 marks from 0 to 60, 16 are multiples of four, which leaves 45.
    EXPECT_GT(CountLength(m, 12), 40u);  // minor centimetre ticks
    EXPECT_EQ(CountLength(m, 9), 0u);    // no half ticks
}

TEST(RulerMarks, InchesNumberEveryInch) {
    RulerUnits units;
    const RulerMarks m = MarksOf(24000, false, units);  // 24 inches: 25 pixels per inch
    EXPECT_EQ(units.pixelsPerUnitX, 25);
    // A failure prints the code of the label's first character, so "23" shows as 50.
    for (const char16_t* n : {u"0", u"1", u"5", u"23"}) EXPECT_TRUE(HasLabel(m, n)) << static_cast<int>(n[0]);
    // Inch 24 falls on 30 + 600 = 630, the plot's right end, and still counts, hence 25 and not
    // 24.
    EXPECT_EQ(CountLength(m, 15), 25u);  // 0..24 inches
    EXPECT_EQ(CountLength(m, 9), 0u);
    EXPECT_FALSE(HasLabel(m, u"1/2"));
}

TEST(RulerMarks, AboveAHundredPixelsPerInchHalfQuarterAndEighthTicks) {
    RulerUnits units;
    const RulerMarks m = MarksOf(5000, false, units);  // 5 inches: 120 pixels per inch
    EXPECT_EQ(units.pixelsPerUnitX, 120);
    // Each inch has one half, two quarter and four eighth marks that no longer tick covers, so
    // five inches give at least 5, 10 and 20.
    EXPECT_GE(CountLength(m, 9), 5u);
    EXPECT_GE(CountLength(m, 6), 10u);
    EXPECT_GE(CountLength(m, 3), 20u);
    EXPECT_TRUE(HasLabel(m, u"1/2"));
    // Ticks left of the plot are not drawn.
    EXPECT_TRUE(std::all_of(m.ticks.begin(), m.ticks.end(), [](const RulerTick& t) { return t.at >= 30; }));
    // Between 75 and 100 pixels: quarters, no eighths.
    const RulerMarks q = MarksOf(7000, false, units);
    // 600 / 7 is 85.7, cut to 85; the second call has overwritten `units`.
    EXPECT_EQ(units.pixelsPerUnitX, 85);
    EXPECT_GT(CountLength(q, 6), 0u);
    EXPECT_EQ(CountLength(q, 3), 0u);
}

TEST(RulerMarks, NoUnitsPerInchDrawsTheBandsOnly) {
    RulerUnits units;
    // Zero units per inch on either axis is refused, in inches and in metric alike.
    EXPECT_FALSE(ComputeRulerUnits(24000, 12000, 600, 300, 0, 1000, false, units));
    EXPECT_FALSE(ComputeRulerUnits(24000, 12000, 600, 300, 1000, 0, true, units));
    EXPECT_FALSE(ComputeRulerUnits(400, 200, 600, 300, 1000, 1000, false, units));  // no whole inch shown
}

TEST(RulerMarks, TheUnitsLabelTakesTheSpareRoom) {
    // The room at the left is counted from the 30-pixel band: left 130 leaves 100, 65 leaves 35
    // and 50 leaves 20, which is too little. Only the inch label has a separate narrow string;
    // metric expects 2008 in both places.
    const struct {
        const char* name;
        int32_t left, top, right;
        bool metric, shown;
        int32_t id;
        bool rightAligned;
    } cases[] = {
        {"room at the left, wide", 130, 30, 430, false, true, 2009, true},
        {"room at the left, under 40 pixels", 65, 30, 430, false, true, 2379, true},
        {"room at the left, metric", 65, 30, 430, true, true, 2008, true},
        {"too little room at the left", 50, 30, 430, false, false, 0, false},
        {"room above", 30, 180, 630, false, true, 2009, false},
        {"room above, metric", 30, 180, 630, true, true, 2008, false},
    };
    for (const auto& c : cases) {
        const UnitsLabel label = PlaceUnitsLabel(c.left, c.top, c.right, c.metric);
        EXPECT_EQ(label.shown, c.shown) << c.name;
        // For a label that is not shown, the id and alignment in the table are fillers and are not
        // compared.
        if (!c.shown) continue;
        EXPECT_EQ(label.stringId, c.id) << c.name;
        EXPECT_EQ(label.rightAligned, c.rightAligned) << c.name;
    }
}

}  // namespace
}  // namespace klv
