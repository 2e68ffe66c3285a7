/*
 * Checks the arithmetic behind the Advanced page: typed text or a scroll code goes in and a stored
 * integer comes out. Percentages are kept in tenths and scales in ten-thousandths, and a readable
 * number out of range is clamped rather than refused. Unreadable text counts as 0 for a percentage
 * but leaves a scale or rotary factor as it was. The rotary tests work on a whole settings record,
 * because a new factor also changes the overlap stored beside it.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/base/Utf16.h"
#include "driver/ui/tests/ShortTextOf.h"
#include "driver/ui/AdvancedSettings.h"
#include "driver/ui/PenLimits.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

TEST(AdvancedSettings, CalculateFollowsTheFirstPensPower) {
    const struct {
        int32_t power;
        int32_t definition, contrast, density;
    } cases[] = {
        {1000, 928, 1000, 352}, {0, 280, 0, 1000},
        {500, 577, 351, 542},   {1500, 928, 1000, 352},  // more than full power counts as full power
        {-20, 280, 0, 1000},
    };
    // The results do not follow a straight line between the ends: at 500 contrast is 351, not 500,
    // and density is 542, not 676. A linear interpolation would pass the other rows and fail this
    // one.
    for (const auto& c : cases) {
        const Enhancement e = CalculateEnhancement(c.power);
        EXPECT_EQ(e.definition, c.definition) << c.power;
        EXPECT_EQ(e.contrast, c.contrast) << c.power;
        EXPECT_EQ(e.density, c.density) << c.power;
    }
}

TEST(AdvancedSettings, PercentagesInTenths) {
    const struct {
        const char16_t* typed;
        int32_t stored;
        const char16_t* shown;
    } cases[] = {
        {u"100", 1000, u"100"}, {u"99.95", 1000, u"100"}, {u"35.2", 352, u"35.2"},
        {u"0.5", 5, u" 0.5"},   {u"-3", 0, u" 0.0"},      {u"word", 0, u" 0.0"},
        {u"", 0, u" 0.0"},      {u"1e300", 1000, u"100"}, {u"250", 1000, u"100"},
    };
    // Parsing rounds to the nearest tenth, so 99.95 gives 999.5 and is stored as 1000. The clamp
    // has to take effect before the conversion to an integer, since 1e300 does not fit in an
    // int32_t. Shown values below 10 % carry a leading blank, and 100 drops its decimal.
    for (const auto& c : cases) {
        const int32_t stored = ParsePercentTenths(c.typed);
        EXPECT_EQ(stored, c.stored) << ToUtf8(c.typed);
        EXPECT_EQ(Text(FormatPercentTenths(stored)), c.shown) << ToUtf8(c.typed);
    }
    EXPECT_EQ(Text(FormatPercentTenths(1200)), u"100") << "a stored value above 100 % shows 100";
}

TEST(AdvancedSettings, PercentBarCodes) {
    // A line step is 10 tenths and a page step 50, and both stop at the ends: 5 - 10 gives 0 and
    // 990 + 50 gives 1000. The thumb codes ignore the old value and take the thumb position,
    // clamped in the same way.
    const struct {
        int code;
        int32_t value, thumb, result;
    } cases[] = {
        {kScrollLineUp, 500, 0, 490},     {kScrollLineDown, 500, 0, 510},
        {kScrollPageUp, 500, 0, 450},     {kScrollPageDown, 500, 0, 550},
        {kScrollTop, 500, 0, 0},          {kScrollBottom, 500, 0, 1000},
        {kScrollThumbTrack, 5, 321, 321}, {kScrollThumbPosition, 5, 1200, 1000},
        {kScrollLineUp, 5, 0, 0},         {kScrollPageDown, 990, 0, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollPercentTenths(c.code, c.value, c.thumb), c.result) << c.code << " " << c.value;
}

TEST(AdvancedSettings, VectorScalesClampAndKeepTheOldValueOnNonsense) {
    const struct {
        const char16_t* typed;
        bool read;
        int32_t stored;
    } cases[] = {
        {u"1.0123", true, 10123}, {u"0.5", true, 9000}, {u"2", true, 11000},    {u"-1", true, 9000},
        {u"abc", false, 10050},   {u"", false, 10050},  {u"1e99", true, 11000},
    };
    for (const auto& c : cases) {
        // The start value lies inside 9000..11000 and equals neither limit, so a value left alone
        // can be told from a clamped one.
        int32_t value = 10050;
        EXPECT_EQ(ParseVectorScale(c.typed, value), c.read) << ToUtf8(c.typed);
        EXPECT_EQ(value, c.stored) << ToUtf8(c.typed);
    }
    // Line up raises the scale, whereas on the percentage bar it lowers the value. One step is
    // 0.0001.
    EXPECT_EQ(SpinVectorScale(kScrollLineUp, 10999), 11000);
    EXPECT_EQ(SpinVectorScale(kScrollLineUp, 11000), 11000);
    EXPECT_EQ(SpinVectorScale(kScrollLineDown, 9000), 9000);
    EXPECT_EQ(SpinVectorScale(kScrollLineDown, 10000), 9999);
    EXPECT_EQ(Text(FormatScale(10123)), u"1.0123");
    EXPECT_EQ(Text(FormatScale(9000)), u"0.9000");
}

TEST(AdvancedSettings, RotaryFactorStaysInTheModelsRange) {
    EngraverDevMode r = test::RecordFor(u"Model 12");
    ASSERT_EQ(r.Model.RotaryMin, 9500);
    ASSERT_EQ(r.Model.RotaryMax, 10000);
    ASSERT_EQ(r.Model.RotaryNominal, 9750);
    // The ends are the model's limits divided by its nominal: 9500 * 10000 / 9750 is 9743.6,
    // giving 9744, and 10000 * 10000 / 9750 is 10256.4, giving 10256.
    const RotaryRange range = RotaryFactorRange(r.Model);
    EXPECT_TRUE(range.exists);
    EXPECT_EQ(range.low, 9744);
    EXPECT_EQ(range.high, 10256);

    const struct {
        const char16_t* typed;
        int32_t factor, overlap;
    } cases[] = {
        {u"1.0000", 10000, 9750},
        {u"0.9", 9744, 9500},
        {u"1.2", 10256, 9999},
        {u"1.0100", 10100, 9847},
    };
    // The overlap is factor * nominal / 10000 with the fraction dropped: 10100 * 9750 / 10000 is
    // 9847.5, stored as 9847. The record is carried from row to row, so the last row leaves the
    // 10100 that the unreadable text must keep.
    for (const auto& c : cases) {
        EXPECT_TRUE(ParseRotaryFactor(r, c.typed)) << ToUtf8(c.typed);
        EXPECT_EQ(r.RotaryFactor, c.factor) << ToUtf8(c.typed);
        EXPECT_EQ(r.RotaryOverlap, c.overlap) << ToUtf8(c.typed);
    }
    EXPECT_FALSE(ParseRotaryFactor(r, u"none"));
    EXPECT_EQ(r.RotaryFactor, 10100) << "an unreadable text changes nothing";

    // The spin reads the edit first, then steps.
    EXPECT_TRUE(SpinRotaryFactor(r, u"1.0000", kScrollLineUp));
    // The typed 1.0000 replaces the stored 10100 before the step, hence 10001 and not 10101.
    EXPECT_EQ(r.RotaryFactor, 10001);
    EXPECT_TRUE(SpinRotaryFactor(r, u"1.0256", kScrollLineUp));
    // At the end of the range the step has no room, yet the call still returns true.
    EXPECT_EQ(r.RotaryFactor, 10256);
    EXPECT_TRUE(SpinRotaryFactor(r, u"0.9744", kScrollLineDown));
    EXPECT_EQ(r.RotaryFactor, 9744);
}

// Classes 3 and 4 have the Advanced page, and their rows have no rotary
// range: editing or spinning the factor there divided by zero.
TEST(AdvancedSettings, AModelWithoutARotaryRangeHasNoFactorToEdit) {
    for (const char16_t* model : {u"Model 03", u"Model 08"}) {
        EngraverDevMode r = test::RecordFor(model);
        ASSERT_EQ(r.Model.RotaryNominal, 0) << ToUtf8(model);
        ASSERT_GE(r.Model.UiClass, 3);
        // Taken before the calls, so that the refusals can be shown to leave both fields
        // unchanged.
        const int32_t factor = r.RotaryFactor, overlap = r.RotaryOverlap;
        EXPECT_FALSE(RotaryFactorRange(r.Model).exists);
        EXPECT_FALSE(ParseRotaryFactor(r, u"1.0000"));
        EXPECT_FALSE(SpinRotaryFactor(r, u"1.0000", kScrollLineUp));
        EXPECT_FALSE(SetRotaryFactor(r, 10000));
        EXPECT_EQ(r.RotaryFactor, factor);
        EXPECT_EQ(r.RotaryOverlap, overlap);
    }
}

TEST(AdvancedSettings, TuningBar) {
    const struct {
        int code;
        int32_t value, thumb, result;
    } cases[] = {
        {kScrollLineUp, 0, 0, -1},       {kScrollLineDown, 0, 0, 1},     {kScrollPageUp, 0, 0, -5},
        {kScrollPageDown, 0, 0, 5},      {kScrollTop, 3, 0, -15},        {kScrollBottom, 3, 0, 15},
        {kScrollLineUp, -15, 0, -15},    {kScrollPageDown, 12, 0, 15},   {kScrollThumbTrack, 0, 0xFFF9, -7},
        {kScrollThumbPosition, 0, 9, 9}, {kScrollThumbTrack, 0, 40, 15},
    };
    // The thumb position arrives as 16 bits, so 0xFFF9 has to be read as the signed value -7;
    // taken as 65529 it would clamp to 15. Steps are 1 and 5 within -15..15.
    for (const auto& c : cases)
        EXPECT_EQ(ScrollTuning(c.code, c.value, c.thumb), c.result) << c.code << " " << c.value;
    EXPECT_EQ(Text(FormatTuning(5)), u"+5");
    EXPECT_EQ(Text(FormatTuning(0)), u"0");
    EXPECT_EQ(Text(FormatTuning(-5)), u"-5");
}

TEST(AdvancedSettings, IconsOfDitherTypeAndPrintDirection) {
    // The icon numbers do not rise with the type, so they cannot be computed as a base plus the
    // type.
    EXPECT_EQ(DitherIconId(0), 4006);
    EXPECT_EQ(DitherIconId(1), 4002);
    EXPECT_EQ(DitherIconId(2), 4008);
    EXPECT_EQ(DitherIconId(3), 0) << "a stored value outside 0..2 changes no icon";
    EXPECT_EQ(DitherIconId(-1), 0);
    EXPECT_EQ(PrintDirIconId('U'), 4045);
    EXPECT_EQ(PrintDirIconId('D'), 4049);
    EXPECT_EQ(PrintDirIconId('X'), 4049) << "anything but up shows down";
}

}  // namespace
}  // namespace klv
