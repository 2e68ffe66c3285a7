/*
 * Checks monotone cubic interpolation in two stages: SPLINE_PCHIP_SET derives a slope at each
 * point, then SPLINE_PCHIP_VAL takes the same points with those slopes and evaluates the curve.
 * One test compares both stages with fixed numbers, one looks for overshoot, and one covers
 * refused arguments, which return a negative code where success returns 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Control/motion/Pchip.h"

namespace klv {
namespace {

struct PchipCase {
    // d is the expected slope at each x, values the expected curve at each entry of at. In the
    // first case the intervals 1 and 2 have slopes 2 and 0.5, so x = 1 gets (5 + 4) / (5 / 2 + 4 /
    // 0.5) = 0.857.
    std::vector<double> x, f, d, at, values;
};

TEST(Pchip, MatchesReferenceValues) {
    // Reference values from an independent evaluation of the Fritsch-Carlson
    // interpolant in Hermite basis form.
    const PchipCase cases[] = {
        {{0, 1, 3, 4, 7},
         {0, 2, 3, 7, 8},
         {2.5, 0.8571428571428571, 0.972972972972973, 0.7164179104477612, 0.0},
         {0.5, 2, 3.5, 5, 6.5},
         {1.2053571428571428, 2.471042471042471, 5.032069382815652, 7.577667219458265, 7.97567716970702}},
        {{0, 2, 3, 5, 8},
         {1, 4, 2, 2, 6},
         {3.8333333333333335, 0, 0, 0, 2.1333333333333333},
         {1, 2.5, 4, 6, 7.5},
         {3.4583333333333335, 3.0, 2.0, 2.562962962962963, 4.962962962962964}},
        {{2, 6}, {1, 3}, {0.5, 0.5}, {2, 4, 7}, {1, 2, 3.5}},
    };
    for (const PchipCase& c : cases) {
        const int n = int(c.x.size());
        std::vector<double> d(n), values(c.at.size());
        ASSERT_EQ(SPLINE_PCHIP_SET(n, c.x.data(), c.f.data(), d.data()), 0);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(d[i], c.d[i], 1e-12) << i;
        // Positions past the last point are extrapolated and still return 0: the two-point case
        // ends at x = 6, so 7 gives 3 + 0.5 * 1 = 3.5.
        ASSERT_EQ(SPLINE_PCHIP_VAL(n, c.x.data(), c.f.data(), d.data(), int(c.at.size()), c.at.data(),
                                   values.data()),
                  0);
        for (size_t i = 0; i < c.at.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-12) << c.at[i];
    }
}

TEST(Pchip, MonotoneDataStaysMonotone) {
    const std::vector<double> x = {0, 1, 2, 10, 11, 30}, f = {0, 0.1, 5, 5.2, 20, 21};
    std::vector<double> d(x.size());
    ASSERT_EQ(SPLINE_PCHIP_SET(int(x.size()), x.data(), f.data(), d.data()), 0);
    std::vector<double> at, values;
    for (int i = 0; i <= 600; ++i) at.push_back(i * 0.05);
    values.resize(at.size());
    ASSERT_EQ(SPLINE_PCHIP_VAL(int(x.size()), x.data(), f.data(), d.data(), int(at.size()), at.data(),
                               values.data()),
              0);
    // The slack admits rounding only; a real overshoot near the steep intervals would show as a
    // falling sample.
    for (size_t i = 1; i < values.size(); ++i) ASSERT_GE(values[i], values[i - 1] - 1e-12) << at[i];
    EXPECT_NEAR(values.back(), 21, 1e-9);
}

TEST(Pchip, BadArgumentsAreRefused) {
    const double x[2] = {0, 1}, f[2] = {0, 1};
    double d[2] = {}, fe[1] = {};
    int next[2];
    EXPECT_LT(SPLINE_PCHIP_SET(1, x, f, d), 0);
    EXPECT_LT(SPLINE_PCHIP_VAL(2, x, f, d, 0, x, fe), 0);
    EXPECT_EQ(CHFEV(0, 1, 0, 1, 1, 1, 0, x, fe, next), -1);
}

}  // namespace
}  // namespace klv
