/*
 * Checks the stable functions in three ways: near the runtime's own results over a sweep of
 * arguments, at the edges of their domains, and bit for bit against stored values. The sweep
 * allows a small distance because runtimes differ among themselves; the stored values allow none,
 * so a change to the arithmetic that moves even a last bit shows up there.
 */
#include "common/base/StableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace klv {
namespace {

// Distance in representable doubles between two finite values.
int64_t UnitsApart(double a, double b) {
    int64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    // Negative doubles have the sign bit set and grow in magnitude as their bits count up, so they
    // are mirrored to run downwards from zero. -0.0 has the bits of min and maps to 0, the same as
    // +0.0; the smallest negative subnormal maps to -1.
    if (x < 0) x = std::numeric_limits<int64_t>::min() - x;
    if (y < 0) y = std::numeric_limits<int64_t>::min() - y;
    return x > y ? x - y : y - x;
}

// The C runtime's functions are close to the true value (a unit or two in
// the last place, depending on the runtime); the stable ones must be too.
constexpr int64_t kCloseToTheRuntime = 2;

TEST(StableMath, CloseToTheRuntimeFunctions) {
    for (int i = 0; i <= 2000; ++i) {
        const double t = i / 2000.0;
        // The exponent cycles through -30..30 while the mantissa creeps from 1 to 2, so large and
        // small bases are mixed. Even cubed, these stay finite, as UnitsApart needs.
        const double x = std::ldexp(1.0 + t, i % 61 - 30);  // 2^-30 .. 2^31
        for (double y : {-1.0277, -0.718, 0.5, 1.5, 2.0, 3.0}) {
            EXPECT_LE(UnitsApart(StablePow(x, y), std::pow(x, y)), kCloseToTheRuntime) << x << "^" << y;
        }
        const double slope = std::ldexp(t, i % 41 - 20);
        EXPECT_LE(UnitsApart(StableAtan(slope), std::atan(slope)), kCloseToTheRuntime) << slope;
        EXPECT_LE(UnitsApart(StableAtan(-slope), std::atan(-slope)), kCloseToTheRuntime) << -slope;
        // Steps evenly from -1 to 1, both ends included.
        const double sine = 2.0 * t - 1.0;
        EXPECT_LE(UnitsApart(StableAsin(sine), std::asin(sine)), kCloseToTheRuntime) << sine;
    }
}

TEST(StableMath, EdgesOfTheDomain) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(StablePow(0.0, 2.0), 0.0);
    EXPECT_EQ(StablePow(0.0, -1.0), inf);
    EXPECT_EQ(StablePow(5.0, 0.0), 1.0);
    EXPECT_EQ(StablePow(1.0, 1e300), 1.0);
    // The logarithm times y is far past 800 here, so StablePow answers before it forms the exact
    // product.
    EXPECT_EQ(StablePow(3.0, 1e300), inf);
    EXPECT_EQ(StablePow(0.5, 1e300), 0.0);
    EXPECT_EQ(StablePow(2.0, inf), inf);
    EXPECT_EQ(StablePow(inf, -1.0), 0.0);
    EXPECT_TRUE(std::isnan(StablePow(-2.0, 2.0)));
    EXPECT_EQ(StablePow(2.0, 10.0), 1024.0);
    // The scale 2^-1074 lies below the normal range, so WideExp applies it as 2^-474 and then
    // 2^-600.
    EXPECT_EQ(StablePow(2.0, -1074.0), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(StableAtan(inf), StableAtan(1e300));
    EXPECT_EQ(StableAtan(-0.0), 0.0);
    // The comparison above takes -0.0 and 0.0 as equal; only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(StableAtan(-0.0)));
    EXPECT_EQ(StableAsin(1.0), -StableAsin(-1.0));
    EXPECT_TRUE(std::isnan(StableAsin(1.0000001)));
}

// The same inputs give these very bits in the native, win32 and win64
// builds; a runtime function would not promise that.
TEST(StableMath, SameBitsInEveryBuild) {
    struct PowCase {
        double x, y, expected;
    };
    // The base 0x1p-1060 is subnormal and takes the rescaling step in WideLog.
    const PowCase pows[] = {
        {2.5, -1.0277, 0x1.8f55ac7e5bdb2p-2},
        {45, -1.0277, 0x1.47a707e94b94cp-6},
        {179.9, -1.0277, 0x1.3b7d37cb60daap-8},
        {0.75, -0.718, 0x1.3abc55769def6p+0},
        {12, -0.718, 0x1.57efa71e7ed9cp-3},
        {2500, -0.718, 0x1.dc33171a330e7p-9},
        {400000, 2.0, 0x1.2a05f2p+37},
        {123456, 1.5, 0x1.4af26af93e17p+25},
        {7, 3, 0x1.57p+8},
        {1e-3, 0.5, 0x1.030dc4ea03a72p-5},
        {0x1p-1060, 0.25, 0x1p-265},
        {1.0000001, 1e6, 0x1.1aec7b1e2b426p+0},
    };
    // No expected value here is zero or NaN, so equality means identical bits.
    for (const PowCase& c : pows) EXPECT_EQ(StablePow(c.x, c.y), c.expected) << c.x << "^" << c.y;

    struct Case {
        double x, expected;
    };
    // 2.0 and 3.0 lie on either side of 81/32, where the code turns to the reciprocal.
    const Case atans[] = {
        {0.1, 0x1.983e282e2cc4dp-4},    {0.45, 0x1.b1009e9ee79bcp-2}, {0.6, 0x1.14b1dd5f90ce1p-1},
        {1.0, 0x1.921fb54442d18p-1},    {1.3, 0x1.d488143ad8c44p-1},  {2.0, 0x1.1b6e192ebbe44p+0},
        {3.0, 0x1.3fc176b7a856p+0},     {3.75, 0x1.4f68dea672617p+0}, {1e3, 0x1.91de2c0e658bdp+0},
        {-0.75, -0x1.4978fa3269ee1p-1},
    };
    for (const Case& c : atans) EXPECT_EQ(StableAtan(c.x), c.expected) << c.x;
    // 0.7071 and 0.99 likewise lie on either side of the 0.9 switch.
    const Case asins[] = {
        {0.2, 0x1.9c618aa4ae23dp-3},  {-0.5, -0x1.0c152382d7366p-1},    {0.7071, 0x1.921e737ac9cbdp-1},
        {0.99, 0x1.6de3c6f33d51dp+0}, {0.999999, 0x1.91c306b2c13adp+0}, {-1.0, -0x1.921fb54442d18p+0},
    };
    for (const Case& c : asins) EXPECT_EQ(StableAsin(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace klv
