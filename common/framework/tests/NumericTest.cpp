/*
 * Checks rounding, text conversion and interpolation at their edges: halves, values beyond the
 * int32 or double range, NaN, text without a number and a line of no width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/framework/Numeric.h"

namespace klv {
namespace {

TEST(RoundToInt, RoundsHalfAwayFromZero) {
    const struct {
        double x;
        int32_t expected;
    } cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {-2.4999, -2},
        {-0.4, 0},
        {0.5, 1},
        {-0.5, -1},
        {0.0, 0},
        {1e12, INT32_MAX},
        {-1e12, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

// Text without a number counts as success with 0; just a value too large for a double reports
// false, and it still stores an infinity of the right sign.
TEST(ParseDouble, ReportsOnlyRangeErrors) {
    const struct {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"12.5", true, 12.5},       {u"  -3e2xyz", true, -300.0},  {u"abc", true, 0.0}, {u"", true, 0.0},
        {u"7\u00e9", true, 7.0},  // a non-ASCII character ends the number
        {u"1e999", false, HUGE_VAL}, {u"-1e999", false, -HUGE_VAL},
    };
    for (const auto& c : cases) {
        // No case expects 42, so a call that stored nothing would show up.
        double value = 42.0;
        EXPECT_EQ(ParseDouble(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

TEST(Interpolate, FollowsTheLineAndSurvivesAPoint) {
    EXPECT_DOUBLE_EQ(Interpolate(5, 0, 10, 100, 200), 150);
    EXPECT_DOUBLE_EQ(Interpolate(20, 0, 10, 100, 200), 300);  // extrapolates
    // With x0 equal to x1 the slope would divide by zero, so y0 is the answer.
    EXPECT_DOUBLE_EQ(Interpolate(123, 4, 4, 7, 99), 7);
}

}  // namespace
}  // namespace klv
