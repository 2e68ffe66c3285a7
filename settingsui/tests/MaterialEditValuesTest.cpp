// The material editor's boxes: typed entries to stored values and back.
#include <gtest/gtest.h>

#include "settingsui/core/MaterialEditValues.h"

namespace klv::zrvgui {
namespace {

TEST(MaterialEditValues, PercentagesAreHundredthsClampedToTheRange) {
    // Stored values are hundredths of a percent, but one decimal is shown and the rest is cut off:
    // 55.55 is stored as 5555 and shown as 55.5%. The top of the range is shown without a decimal,
    // as 100%, while zero keeps its decimal.
    const struct {
        const char16_t* typed;
        int32_t stored;
        const char16_t* shown;
    } cases[] = {
        {u"55.55", 5555, u"55.5%"}, {u"150", 10000, u"100%"},
        {u"0", 0, u"0.0%"},         {u"-5", 0, u"0.0%"},  // below the range, not its top
        {u"7", 700, u"7.0%"},       {u".5", 50, u"0.5%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        int32_t value = 1234;
        ASSERT_TRUE(ParseScaled(c.typed, kPercentScale, kPercentLimit, value));
        EXPECT_EQ(value, c.stored);
        EXPECT_EQ(ShowPercent(value), c.shown);
    }
    // Text without a digit is refused and the caller's value must survive, so a bad entry cannot
    // overwrite the stored setting.
    int32_t value = 1234;
    for (const char16_t* notANumber : {u"", u"x", u"-", u"."})
        EXPECT_FALSE(ParseScaled(notANumber, 100, 10000, value));
    EXPECT_EQ(value, 1234);
}

// The same parser serves both kinds of box; the scale and limit passed in make 42.5 into 425 here.
// Negative entries are raised to 0 rather than refused.
TEST(MaterialEditValues, EnhancedValuesAreTenthsWithoutAPercentSign) {
    int32_t value = 0;
    ASSERT_TRUE(ParseScaled(u"100", kTenthsScale, kTenthsLimit, value));
    EXPECT_EQ(value, 1000);
    EXPECT_EQ(ShowTenths(value), u"100");
    ASSERT_TRUE(ParseScaled(u"42.5", kTenthsScale, kTenthsLimit, value));
    EXPECT_EQ(value, 425);
    EXPECT_EQ(ShowTenths(value), u"42.5");
    ASSERT_TRUE(ParseScaled(u"-1", kTenthsScale, kTenthsLimit, value));
    EXPECT_EQ(value, 0);
}

TEST(MaterialEditValues, TuningAndPpiAreClampedWholeNumbers) {
    // Entries out of range are moved to the nearest limit, even one too large for 32 bits:
    // 99999999999 gives 30. Positive tuning values are shown with a plus sign, zero without a
    // sign.
    const struct {
        const char16_t* typed;
        int32_t minimum, maximum, stored;
        const char16_t* shown;
    } cases[] = {
        {u"5", kTuningMin, kTuningMax, 5, u"+5"},   {u"-31", kTuningMin, kTuningMax, -30, u"-30"},
        {u"0", kTuningMin, kTuningMax, 0, u"0"},    {u"99999999999", kTuningMin, kTuningMax, 30, u"+30"},
        {u"5", kPpiMin, kPpiMax, 10, u"10"},        {u"-5", kPpiMin, kPpiMax, 10, u"10"},
        {u"2000", kPpiMin, kPpiMax, 1000, u"1000"},
    };
    for (const auto& c : cases) {
        int32_t value = 7;
        ASSERT_TRUE(ParseClamped(c.typed, c.minimum, c.maximum, value));
        EXPECT_EQ(value, c.stored);
        // The rows carry no kind of their own, so the maximum tells PPI rows from tuning rows.
        // This works while the two maximums differ.
        EXPECT_EQ(c.maximum == kPpiMax ? ShowPpi(value) : ShowTuning(value), c.shown);
    }
    int32_t value = 7;
    EXPECT_FALSE(ParseClamped(u"x", kTuningMin, kTuningMax, value));
    EXPECT_EQ(value, 7);
}

TEST(MaterialEditValues, DepthsInMillimetresAndInchesAndNegativesRefused) {
    // Depths are stored in micrometres whatever unit is typed: 0.125 inch * 25400 = 3175.
    // Millimetres are shown with one decimal and inches with three.
    const struct {
        const char16_t* typed;
        bool metric;
        int32_t stored;
        const char16_t* shown;
    } cases[] = {
        {u"3.2", true, 3200, u"3.2 mm"}, {u"0.125", false, 3175, u"0.125 \""},
        {u"6.4", true, 6400, u"6.4 mm"}, {u"0.25", false, 6350, u"0.250 \""},
        {u"0", true, 0, u"0.0 mm"},
    };
    for (const auto& c : cases) {
        int32_t value = 99;
        ASSERT_TRUE(ParseDepth(c.typed, c.metric, value));
        EXPECT_EQ(value, c.stored);
        EXPECT_EQ(ShowDepth(value, c.metric), c.shown);
    }
    // Unlike percentages, negative depths are not raised to zero. They are refused in both units,
    // and the previous value of 99 stays.
    for (const char16_t* refused : {u"-5", u"-0.1", u"x", u""}) {
        int32_t value = 99;
        EXPECT_FALSE(ParseDepth(refused, true, value));
        EXPECT_FALSE(ParseDepth(refused, false, value));
        EXPECT_EQ(value, 99);
    }
}

TEST(MaterialEditValues, The3DBoxShowsSixteenValuesInOrder) {
    int32_t values[27] = {};
    // The values are tenths of a percent, so they run from 100, shown as 10%, to 850 in slot 15,
    // shown as 85%. The expected text keeps the separator after the last value.
    for (int i = 0; i < kCurveValues; ++i) values[i] = 100 + 50 * i;
    values[16] = 999;  // beyond the sixteen: never shown
    EXPECT_EQ(Show3DCurve(values),
              u"10%, 15%, 20%, 25%, 30%, 35%, 40%, 45%, 50%, 55%, 60%, 65%, 70%, 75%, 80%, 85%, ");
}

}  // namespace
}  // namespace klv::zrvgui
