/*
 * Exercises the conversions between the stored numbers of a settings page and what its boxes and
 * sliders show. Lengths are held in mils: ShowLength turns them into text, ParseLength turns text
 * back and clamps it, and StepLength moves a value by one click before the box parses it again.
 * The slider tests check steps and labels, and the last test compares a thickness in mils with a
 * cutting depth in micrometres. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settingsui/core/PageRules.h"

namespace klv::zrvgui {
namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(PageLengths, ShowInBothUnits) {
    EXPECT_EQ(Narrow(ShowLength(125, false)), "0.125 \"");
    EXPECT_EQ(Narrow(ShowLength(12345, false)), "12.345 \"");
    EXPECT_EQ(Narrow(ShowLength(125, true)), "3.2 mm");
    EXPECT_EQ(Narrow(ShowLength(0, true)), "0.0 mm");
}

// The return value says whether the entry was in range, while the value is clamped either way:
// 0.05 inch is 50 mils, so 102 is stored and false returned. Text without a number counts as in
// range because nothing changes.
TEST(PageLengths, ParseClampsToTheRangeAndANegativeEntryIsBelowIt) {
    const struct {
        const char16_t* text;
        bool metric;
        uint32_t minimum, maximum;
        uint32_t value;
        bool inRange;
    } cases[] = {
        {u"0.05", false, 102, 9000, 102, false},  // a rotary diameter under the smallest
        {u"0.5", false, 102, 9000, 500, true},
        {u"12.7", true, 0, 8000, 500, true},
        {u"-1", false, 102, 9000, 102, false},  // the lower end, never the upper
        {u"-1", true, 0, 8000, 0, false},
        {u"9.5", false, 0, 8000, 8000, false},
        {u"abc", false, 0, 8000, 77, true},  // not a number: unchanged
        {u"", true, 0, 8000, 77, true},
        {u"0.1250000001", false, 0, 8000, 125, true},  // 7 characters read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // 77 is a marker that no valid entry in the table produces, so finding it afterwards
        // proves the target was left alone.
        uint32_t target = 77;
        EXPECT_EQ(ParseLength(c.text, c.metric, c.minimum, c.maximum, target), c.inRange);
        EXPECT_EQ(target, c.value);
    }
}

TEST(PageLengths, TheRoomUnderTheMaximumNeverWraps) {
    EXPECT_EQ(LengthRoom(8000, 125), 7875u);
    // A plain unsigned subtraction would give a huge number here; with a room of 0 the parse below
    // clamps an entry of 1 inch to 0.
    EXPECT_EQ(LengthRoom(8000, 9000), 0u);  // a loaded value above MaxZMils
    uint32_t height = 77;
    EXPECT_FALSE(ParseLength(u"1", false, 0, LengthRoom(8000, 9000), height));
    EXPECT_EQ(height, 0u);
}

TEST(PageLengths, SpinningUpInMillimetresShowsEachTenthOnce) {
    uint32_t value = 4;  // shows 0.1 mm
    ASSERT_EQ(Narrow(ShowLength(value, true)), "0.1 mm");
    std::set<std::u16string> shown = {ShowLength(value, true)};
    // A tenth of a millimetre is about 3.94 mils, so steps of a fixed whole number of mils would
    // sooner or later repeat or skip a shown tenth. 300 clicks from 0.1 mm must end at 30.1 mm.
    for (int click = 0; click < 300; ++click) {
        const uint32_t next = StepLength(0, value, 0, 8000, true);
        ASSERT_GT(next, value);
        const std::u16string text = ShowLength(next, true);
        ASSERT_TRUE(shown.insert(text).second) << Narrow(text);
        value = next;
    }
    EXPECT_EQ(Narrow(ShowLength(value, true)), "30.1 mm");
}

// The base is the multiple of five at or below the value: 123 counts as 120, so up gives 125 and
// down gives 115. Down stops at the minimum, up does not stop at the maximum.
TEST(PageLengths, InchClicksMoveByFiveMilsFromTheMultipleBelow) {
    EXPECT_EQ(StepLength(0, 123, 0, 8000, false), 125u);
    EXPECT_EQ(StepLength(1, 123, 0, 8000, false), 115u);
    EXPECT_EQ(StepLength(1, 3, 0, 8000, false), 0u);
    EXPECT_EQ(StepLength(1, 0, 0, 8000, true), 0u);
    EXPECT_EQ(StepLength(0, 8000, 0, 8000, false), 8005u);  // the box's parse clamps it
}

// Codes 0 and 1 move by 1; codes 2 and 3 go to the next multiple of 10 in their direction, so -15
// becomes -20 or -10. Results stay within -50 to 50, and other codes change nothing.
TEST(PageSliders, IntensityStepsAndLabels) {
    const struct {
        int code;
        int32_t from, to;
    } cases[] = {
        {2, -15, -20}, {3, 15, 20}, {2, 20, 10}, {3, 20, 30},   {2, 0, -10}, {3, -15, -10},
        {0, 0, -1},    {1, 0, 1},   {1, 50, 50}, {2, -45, -50}, {5, 12, 12}, {8, 12, 12},
    };
    for (const auto& c : cases) EXPECT_EQ(StepIntensity(c.code, c.from), c.to) << c.code << " " << c.from;
    EXPECT_EQ(Narrow(ShowIntensity(10)), "+10%");
    EXPECT_EQ(Narrow(ShowIntensity(0)), "0%");
    EXPECT_EQ(Narrow(ShowIntensity(-5)), "-5%");
}

// The field keeps the kind in its upper 16 bits and the flow in the lower 16, where position 3 is
// stored as 750.
TEST(PageSliders, AirPositionsAndTheirField) {
    EXPECT_EQ(StepAirSlider(3, 4), 4);
    EXPECT_EQ(StepAirSlider(2, 0), 0);
    EXPECT_EQ(StepAirSlider(1, 2), 3);
    EXPECT_EQ(StepAirSlider(5, 2), 2);
    EXPECT_EQ(AirAssistField(2, 3), (2 << 16) + 750);
    EXPECT_EQ(AirKindOf((2 << 16) + 750), 2);
    EXPECT_EQ(AirPositionOf((2 << 16) + 750), 3);
}

// 25 micrometres of tolerance are allowed, compared after conversion at 25.4 micrometres per mil
// with the fraction cut off.
TEST(PageThickness, TheWarningStartsAboveTheToleranceOverTheCutDepth) {
    EXPECT_FALSE(ThicknessExceedsCutDepth(250, 6350));  // 6350 um: not above 6350 + 25
    EXPECT_FALSE(ThicknessExceedsCutDepth(251, 6350));  // 6375.4 truncated: 6375
    EXPECT_TRUE(ThicknessExceedsCutDepth(252, 6350));   // 6400 um
    EXPECT_FALSE(ThicknessExceedsCutDepth(9000, 0));    // no maximum
    EXPECT_FALSE(ThicknessExceedsCutDepthMicrons(6375, 6350));
    EXPECT_TRUE(ThicknessExceedsCutDepthMicrons(6376, 6350));
    EXPECT_EQ(ThicknessAtCutDepth(6350), 250u);
}

}  // namespace
}  // namespace klv::zrvgui
