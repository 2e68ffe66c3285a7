#include "StableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace klv {
namespace {

// A value carried as an unevaluated sum hi + lo with |lo| <= ulp(hi) / 2:
// about 106 bits, enough that rounding the final sum is the only rounding
// that shows.
struct Wide {
    double hi;
    double lo;
};

// hi + lo == a + b exactly (Knuth).
Wide TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The same for |a| >= |b| (Dekker).
Wide FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// hi + lo == a exactly, each half with at most 26 significant bits
// (Veltkamp); 2^27 + 1 splits a double's 53 bits.
Wide Split(double a) {
    constexpr double kSplitter = 134217729.0;
    const double c = kSplitter * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// hi + lo == a * b exactly (Dekker), for products far from overflow.
Wide TwoProduct(double a, double b) {
    const double p = a * b;
    const Wide x = Split(a), y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Wide Add(Wide a, Wide b) {
    Wide s = TwoSum(a.hi, b.hi);
    return FastTwoSum(s.hi, s.lo + a.lo + b.lo);
}

double Bits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

uint64_t BitsOf(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// 2^k for -1022 <= k <= 1023, made from its bits.
double PowerOfTwo(int k) { return Bits(uint64_t(k + 1023) << 52); }

// Correctly rounded constants, split in two: hi is the double nearest the
// value and lo the double nearest the rest.
constexpr Wide kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr Wide kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr Wide kAtanHalf = {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56};         // atan(1/2)
constexpr Wide kAtanOne = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};          // atan(1)
constexpr Wide kAtanThreeHalves = {0x1.f730bd281f69bp-1, 0x1.007887af0cbbdp-56};  // atan(3/2)
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;

// Natural logarithm of a positive, finite, normal or subnormal x, as a wide
// value. x = m * 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s) with
// s = (m - 1) / (m + 1), |s| <= 0.172, whose odd series needs 12 terms.
Wide WideLog(double x) {
    int e = 0;
    if (x < 0x1p-1022) {  // subnormal: scale into the normal range first
        x *= 0x1p54;
        e = -54;
    }
    const uint64_t bits = BitsOf(x);
    e += int((bits >> 52) & 0x7FF) - 1023;
    double m = Bits((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);  // [1, 2)
    constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
    if (m >= kSqrt2) {
        m *= 0.5;  // exact
        e += 1;
    }
    const double f = m - 1.0;  // exact (Sterbenz)
    const Wide d = TwoSum(2.0, f);
    // s = f / (2 + f) to about 106 bits: the quotient and its remainder.
    const double sHi = f / d.hi;
    const Wide p = TwoProduct(sHi, d.hi);
    const double sLo = (((f - p.hi) - p.lo) - sHi * d.lo) / d.hi;
    // 2 atanh(s) = 2s + 2s^3 (1/3 + s^2/5 + s^4/7 + ...)
    const double s2 = sHi * sHi;
    double series = 1.0 / 25.0;
    for (int n = 23; n >= 3; n -= 2) series = 1.0 / n + s2 * series;
    const double tail = 2.0 * sHi * s2 * series;
    const Wide lnM = FastTwoSum(2.0 * sHi, 2.0 * sLo + tail);
    const Wide eLn2 = TwoProduct(double(e), kLn2.hi);
    return Add(Add(eLn2, {double(e) * kLn2.lo, 0.0}), lnM);
}

// e^(t.hi + t.lo) for |t.hi| up to about 745. t = k ln 2 + r with |r| <=
// ln 2 / 2; e^r by its Taylor series (17 terms reach 2^-60 on that range),
// then scaled by 2^k.
double WideExp(Wide t) {
    if (t.hi > 709.8) return std::numeric_limits<double>::infinity();
    if (t.hi < -745.2) return 0.0;
    const double kd = t.hi * kInverseLn2;
    const int k = int(kd >= 0 ? kd + 0.5 : kd - 0.5);  // the nearest integer
    const Wide kLn2Hi = TwoProduct(double(k), kLn2.hi);
    Wide r = TwoSum(t.hi, -kLn2Hi.hi);
    r = TwoSum(r.hi, r.lo - kLn2Hi.lo + t.lo - double(k) * kLn2.lo);
    // e^r = 1 + r + r^2 (1/2! + r/3! + r^2/4! + ... + r^15/17!)
    double series = 1.0;
    for (int n = 17; n >= 3; --n) series = 1.0 + r.hi * series / n;
    const double quadratic = r.hi * r.hi * series / 2.0;
    const Wide one = FastTwoSum(1.0, r.hi);
    const double eR = one.hi + (one.lo + r.lo + r.lo * r.hi + quadratic);
    // 2^k in two steps where one power of two would leave the normal range.
    if (k > 1023) return eR * PowerOfTwo(1023) * PowerOfTwo(k - 1023);
    if (k < -1022) return eR * PowerOfTwo(k + 600) * PowerOfTwo(-600);
    return eR * PowerOfTwo(k);
}

// atan(u) for |u| < 7/16 by its odd Taylor series: u^2 < 0.192, and 24 terms
// take the rest below 2^-60.
double SmallAtan(double u) {
    const double u2 = u * u;
    double series = 0.0;
    for (int n = 47; n >= 3; n -= 2) series = (n % 4 == 1 ? 1.0 : -1.0) / n + u2 * series;
    return u + u * u2 * series;
}

// atan(c) + atan(u) with c's arc tangent known wide.
double AtanFrom(Wide atanC, double u) { return atanC.hi + (SmallAtan(u) + atanC.lo); }

}  // namespace

double StablePow(double x, double y) {
    if (x != x || y != y) return std::numeric_limits<double>::quiet_NaN();
    if (y == 0.0 || x == 1.0) return 1.0;
    if (x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return y > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    if (x == std::numeric_limits<double>::infinity()) return y > 0.0 ? x : 0.0;
    const Wide lnX = WideLog(x);
    // Far outside the double range (this also keeps the exact product below
    // clear of overflow, and covers an infinite y).
    const double rough = y * lnX.hi;
    if (rough > 800.0) return std::numeric_limits<double>::infinity();
    if (rough < -800.0) return 0.0;
    const Wide t = TwoProduct(y, lnX.hi);
    return WideExp(FastTwoSum(t.hi, t.lo + y * lnX.lo));
}

double StableAtan(double x) {
    if (x != x || x == 0.0) return x;  // NaN, and zero with its sign
    if (x < 0.0) return -StableAtan(-x);
    // Reduce x to a small argument around the nearest of 0, 1/2, 1 and 3/2,
    // or past 39/16 use atan(x) = pi/2 - atan(1/x). Each x - c is exact.
    if (x < 7.0 / 16.0) return SmallAtan(x);
    if (x < 11.0 / 16.0) return AtanFrom(kAtanHalf, (x - 0.5) / (1.0 + 0.5 * x));
    if (x < 19.0 / 16.0) return AtanFrom(kAtanOne, (x - 1.0) / (x + 1.0));
    if (x < 39.0 / 16.0) return AtanFrom(kAtanThreeHalves, (x - 1.5) / (1.0 + 1.5 * x));
    if (x == std::numeric_limits<double>::infinity()) return kHalfPi.hi;
    return kHalfPi.hi + (kHalfPi.lo - StableAtan(1.0 / x));
}

double StableAsin(double x) {
    if (x != x || x > 1.0 || x < -1.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 1.0) return kHalfPi.hi;
    if (x == -1.0) return -kHalfPi.hi;
    // asin x = atan(x / sqrt(1 - x^2)); (1 - |x|)(1 + |x|) keeps 1 - x^2
    // accurate near |x| = 1, where 1 - |x| is exact.
    const double a = x < 0.0 ? -x : x;
    const double r = a / std::sqrt((1.0 - a) * (1.0 + a));  // one IEEE rounding, as +-*/
    const double result = StableAtan(r);
    return x < 0.0 ? -result : result;
}

}  // namespace klv
