/*
 * Checks the reduction width, a count of mils from 0 to 25, along its way from typed inches to
 * mils, back to display text, through scroll bar moves and into the preview bars.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/settings/ReductionWidth.h"

namespace klv {
namespace {

TEST(ReductionWidth, TypedInchesAreCutToWholeMilsAndOutOfRangeIsTheWidest) {
    // Fractions of a mil are dropped, not rounded: 0.0109 is 10.9 mils and gives 10. That is also
    // why -0.0004 gives 0, while -0.005, a whole five mils below zero, counts as out of range and
    // gives 25. Text without a number gives 0.
    const struct {
        const char16_t* text;
        uint32_t mils;
    } cases[] = {
        {u"0.0106", 10},  {u"0.0109", 10}, {u"0.025", 25}, {u"0.026", 25}, {u"-0.005", 25}, {u"-0.0004", 0},
        {u"0.010\"", 10}, {u"", 0},        {u"abc", 0},    {u"1e30", 25},  {u"nan", 25},    {u"  0.003", 3},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.text;
        EXPECT_EQ(ParseReductionInches(c.text), c.mils) << std::string(text.begin(), text.end());
    }
}

TEST(ReductionWidth, ShownInInchesWithThreeDecimals) {
    EXPECT_EQ(ReductionInchText(10), u"0.010\"");
    EXPECT_EQ(ReductionInchText(0), u"0.000\"");
    EXPECT_EQ(ReductionInchText(25), u"0.025\"");
    // Whole inches drop out of the text, so 1010 mils reads like 10.
    EXPECT_EQ(ReductionInchText(1010), u"0.010\"");
    // Shown again, the text reads back as the same width.
    for (uint32_t mils = 0; mils <= kMaxReductionMils; ++mils)
        EXPECT_EQ(ParseReductionInches(ReductionInchText(mils).c_str()), mils);
}

TEST(ReductionWidth, ScrollStepsAndClamps) {
    // A line step is 1 and a page step 5, held within 0 to 25: 23 + 5 = 28 becomes 25. The thumb
    // value counts for the two thumb codes alone.
    const struct {
        ScrollMove code;
        uint32_t from;
        int thumb;
        uint32_t to;
    } cases[] = {
        {ScrollMove::LineUp, 10, 0, 9},       {ScrollMove::LineDown, 10, 0, 11},
        {ScrollMove::PageUp, 10, 0, 5},       {ScrollMove::PageDown, 10, 0, 15},
        {ScrollMove::ThumbTrack, 10, 20, 20}, {ScrollMove::ThumbPosition, 10, 40, 25},
        {ScrollMove::LineUp, 0, 0, 0},        {ScrollMove::PageDown, 23, 0, 25},
        {ScrollMove::Top, 10, 0, 10},         {ScrollMove::EndScroll, 10, 0, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(ScrollReductionWidth(c.from, c.code, c.thumb), c.to);
}

TEST(ReductionWidth, PreviewBars) {
    // Bars stand 60 apart. At 25 mils a bar shrinks from 30 to 5 and moves right by 25 / 2 = 12,
    // which keeps it centred.
    const int widest[] = {32, 92, 152, 212};
    const int none[] = {20, 80, 140, 200};
    for (int i = 0; i < kReductionPreviewBars; ++i) {
        EXPECT_EQ(ReductionPreviewBar(i, 25).left, widest[i]);
        EXPECT_EQ(ReductionPreviewBar(i, 25).width, 5);
        EXPECT_EQ(ReductionPreviewBar(i, 0).left, none[i]);
        EXPECT_EQ(ReductionPreviewBar(i, 0).width, 30);
    }
}

}  // namespace
}  // namespace klv
