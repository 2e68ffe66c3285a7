/*
 * Covers the 3D power curve as the driver and the settings library each handle it: which curve is
 * shown, how typed entries and scroll moves become point values, and how points are printed. Both
 * hold power in tenths of a percent from 0 to 1000. They differ in step sizes and in typed values
 * out of range, which the driver refuses and the library clamps.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/settings/PowerCurve3D.h"

namespace klv {
namespace {

TEST(PowerCurve3D, DriverShowsTheDefaultCurveWhenTheRecordDoesNotEndAtFullPower) {
    int32_t record[kCurvePoints] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 1000};
    EXPECT_EQ(DriverCurveToShow(record)[1], 10);
    // The last point must be exactly 1000; at 995 the whole curve is replaced for display, not
    // just that point.
    record[kLastCurvePoint] = 995;
    EXPECT_EQ(DriverCurveToShow(record), kDefault3DCurve);
    EXPECT_EQ(record[1], 10);  // only shown
}

TEST(PowerCurve3D, LibraryShowsTheDefaultCurveOnlyWhenTheBlockEndsAtZero) {
    uint32_t block[kCurvePoints] = {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 995};
    EXPECT_EQ(LibraryCurveToShow(block)[kLastCurvePoint], 995u);  // point 15 may move there
    EXPECT_EQ(LibraryCurveToShow(block)[1], 5u);
    block[kLastCurvePoint] = 0;
    const auto shown = LibraryCurveToShow(block);
    for (int i = 0; i < kCurvePoints; ++i)
        EXPECT_EQ(shown[i], static_cast<uint32_t>(kDefault3DCurve[i])) << i;
}

TEST(PowerCurve3D, DriverEntriesOutsideTheRangeAreRefused) {
    // The leading number counts and what follows it is ignored, so "12x" gives 12, while text
    // without a leading number gives no value.
    const struct {
        const char16_t* text;
        std::optional<int32_t> value;
    } cases[] = {
        {u"533", 533},
        {u" 0", 0},
        {u"1000", 1000},
        {u"1200", std::nullopt},
        {u"-5", std::nullopt},
        {u"abc", std::nullopt},
        {u"", std::nullopt},
        {u"12x", 12},
        {u"+7", 7},
        {u"99999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDriverCurveEntry(c.text), c.value) << std::u16string(c.text).size();
}

TEST(PowerCurve3D, LibraryEntriesArePercentagesToTenthsAndANegativeOneIsZero) {
    // Entries are rounded to the nearest tenth and then held in range: 53.26 is 532.6 tenths and
    // becomes 533, and 150 becomes 1000.
    const struct {
        const char16_t* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {u"53.26", 533u},       {u"-5", 0u},         {u"-0.04", 0u},       {u"150", 1000u},  {u"100", 1000u},
        {u"0.05", 1u},          {u" 7", 70u},        {u".5", 5u},          {u"1e99", 1000u}, {u"-1e99", 0u},
        {u"abc", std::nullopt}, {u"", std::nullopt}, {u"-", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.text;
        EXPECT_EQ(ParseLibraryCurveEntry(c.text), c.value) << std::string(text.begin(), text.end());
    }
}

TEST(PowerCurve3D, DriverScrollCodesStepByTenAndAHundred) {
    // The thumb counts down from the top, so 300 means 1000 - 300 = 700. Steps stop at the ends:
    // 995 plus 10 gives 1000, and 50 minus 100 gives 0.
    const struct {
        ScrollMove code;
        int32_t from;
        int thumb;
        std::optional<int32_t> to;
    } cases[] = {
        {ScrollMove::LineUp, 500, 0, 510},
        {ScrollMove::LineDown, 500, 0, 490},
        {ScrollMove::PageUp, 500, 0, 600},
        {ScrollMove::PageDown, 500, 0, 400},
        {ScrollMove::Top, 500, 0, 1000},
        {ScrollMove::Bottom, 500, 0, 0},
        {ScrollMove::ThumbPosition, 500, 300, 700},
        {ScrollMove::ThumbTrack, 500, 1000, 0},
        {ScrollMove::EndScroll, 500, 0, std::nullopt},
        {ScrollMove::LineUp, 995, 0, 1000},
        {ScrollMove::PageDown, 50, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollDriverCurvePoint(c.from, c.code, c.thumb), c.to) << static_cast<int>(c.code);
}

TEST(PowerCurve3D, LibrarySliderStepsByOneAndFifty) {
    // The input here is a slider position, not a power, and the result is a power. Position 990
    // stands for 10, so a page down of 50 ends at 0.
    const struct {
        ScrollMove code;
        int position;
        uint32_t to;
    } cases[] = {
        {ScrollMove::LineUp, 500, 501},   {ScrollMove::LineDown, 500, 499},   {ScrollMove::PageUp, 500, 550},
        {ScrollMove::PageDown, 500, 450}, {ScrollMove::ThumbTrack, 467, 533}, {ScrollMove::Top, 0, 1000},
        {ScrollMove::LineUp, 0, 1000},    {ScrollMove::PageDown, 990, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ScrollLibraryCurvePoint(c.position, c.code), c.to);
    EXPECT_EQ(CurveScrollPosition(533), 467);
}

TEST(PowerCurve3D, PointTexts) {
    EXPECT_EQ(DriverCurveText(67), u"  67");
    EXPECT_EQ(DriverCurveText(1000), u"1000");
    EXPECT_EQ(LibraryCurveText(4, 533), u"53.3%");
    EXPECT_EQ(LibraryCurveText(1, 7), u"0.7%");
    EXPECT_EQ(LibraryCurveText(15, 1000), u"100%");
    // A stored value above the range prints as full power.
    EXPECT_EQ(LibraryCurveText(15, 4000), u"100%");
    EXPECT_EQ(LibraryCurveText(0, 500), u"0%");  // point 0 is fixed
}

}  // namespace
}  // namespace klv
