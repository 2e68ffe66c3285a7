#include "common/base/StableMath.h"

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
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
// atan(j/16) for j = 0..40.
constexpr Wide kAtanOfSixteenths[41] = {
    {0.0, 0.0},                                      // atan(0/16)
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},  // atan(1/16)
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},  // atan(2/16)
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},   // atan(3/16)
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},   // atan(4/16)
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},  // atan(5/16)
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},  // atan(6/16)
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},  // atan(7/16)
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},   // atan(8/16)
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},  // atan(9/16)
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},  // atan(10/16)
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},   // atan(11/16)
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},   // atan(12/16)
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},   // atan(13/16)
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},  // atan(14/16)
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},  // atan(15/16)
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},   // atan(16/16)
    {0x1.a1a25f2c82506p-1, -0x1.8b4c3611182fcp-57},  // atan(17/16)
    {0x1.b034f38649c88p-1, -0x1.be88d6936f833p-55},  // atan(18/16)
    {0x1.bde70ed439fe7p-1, -0x1.a2b56372c05efp-56},  // atan(19/16)
    {0x1.cac7c57846f9ep-1, 0x1.0dae13ad18a6bp-55},   // atan(20/16)
    {0x1.d6e57cf4f0acap-1, -0x1.763b9456ae66ep-55},  // atan(21/16)
    {0x1.e24dd44c855d1p-1, 0x1.f7ac612ab33d8p-55},   // atan(22/16)
    {0x1.ed0d97c9041c9p-1, -0x1.2629e3b5da490p-58},  // atan(23/16)
    {0x1.f730bd281f69bp-1, 0x1.007887af0cbbdp-56},   // atan(24/16)
    {0x1.006132e34d617p+0, 0x1.b343dfa868d93p-54},   // atan(25/16)
    {0x1.04e67277a01d7p+0, 0x1.7115496c13eb6p-57},   // atan(26/16)
    {0x1.092ce471853ccp+0, 0x1.269f9b3e200c2p-55},   // atan(27/16)
    {0x1.0d38f2c5ba09fp+0, -0x1.bd0dc231bfd70p-54},  // atan(28/16)
    {0x1.110eb007f39f7p+0, -0x1.12b2ff85e5500p-54},  // atan(29/16)
    {0x1.14b1dd5f90ce1p+0, -0x1.212d570a63fa2p-56},  // atan(30/16)
    {0x1.1825f074030d9p+0, -0x1.9523f0af0d3b5p-58},  // atan(31/16)
    {0x1.1b6e192ebbe44p+0, 0x1.b1b466a88828ep-54},   // atan(32/16)
    {0x1.1e8d473c5d5cap+0, 0x1.40b5b2505c143p-54},   // atan(33/16)
    {0x1.21862f3fade36p+0, 0x1.4887628d68748p-54},   // atan(34/16)
    {0x1.245b4faf23111p+0, -0x1.bcadba0fe318bp-54},  // atan(35/16)
    {0x1.270ef55a53a25p+0, -0x1.a66b1af5f84fbp-54},  // atan(36/16)
    {0x1.29a33f97bdbeap+0, 0x1.20768f82d028dp-54},   // atan(37/16)
    {0x1.2c1a241d66dc3p+0, 0x1.82b2d58b6a8e9p-54},   // atan(38/16)
    {0x1.2e75728833a54p+0, 0x1.16e3ef7326bdap-56},   // atan(39/16)
    {0x1.30b6d796a4da8p+0, 0x1.6254cb03bb199p-54},   // atan(40/16)
};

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

// n / d to about 106 bits: the quotient and the quotient of its remainder.
Wide Divide(Wide n, Wide d) {
    const double q = n.hi / d.hi;
    const Wide p = TwoProduct(q, d.hi);
    return FastTwoSum(q, ((((n.hi - p.hi) - p.lo) + n.lo) - q * d.lo) / d.hi);
}

Wide Negate(Wide a) { return {-a.hi, -a.lo}; }

// atan(x) for a wide 0 <= x < 81/32, wide. With c = j/16 the sixteenth
// nearest x, atan(x) = atan(c) + atan(u), u = (x - c) / (1 + cx), |u| <= 1/32,
// and atan(u) = u - u^3/3 + u^5/5 - ... takes 8 terms. x - c is exact
// (Sterbenz), and every step before the last sum keeps about 106 bits, so
// the result is the correctly rounded one but in the rarest cases.
Wide WideAtan(Wide x) {
    const int j = int(x.hi * 16.0 + 0.5);
    const double c = j / 16.0;
    const Wide numerator = TwoSum(x.hi - c, x.lo);
    const Wide cx = TwoProduct(c, x.hi);
    const Wide one = TwoSum(1.0, cx.hi);
    const Wide u = Divide(numerator, FastTwoSum(one.hi, one.lo + cx.lo + c * x.lo));
    const double u2 = u.hi * u.hi;
    double series = -1.0 / 15.0;
    series = 1.0 / 13.0 + u2 * series;
    series = -1.0 / 11.0 + u2 * series;
    series = 1.0 / 9.0 + u2 * series;
    series = -1.0 / 7.0 + u2 * series;
    series = 1.0 / 5.0 + u2 * series;
    series = -1.0 / 3.0 + u2 * series;
    const double tail = u.hi * u2 * series + u.lo * (1.0 - u2);  // d atan(u)/du = 1 / (1 + u^2)
    const Wide atanC = kAtanOfSixteenths[j];
    const Wide sum = TwoSum(atanC.hi, u.hi);
    return FastTwoSum(sum.hi, sum.lo + atanC.lo + tail);
}

// atan(x) for a wide x >= 0; past 81/32, pi/2 - atan(1/x).
Wide WideAtanOfAny(Wide x) {
    if (x.hi < 81.0 / 32.0) return WideAtan(x);
    return Add(kHalfPi, Negate(WideAtan(Divide({1.0, 0.0}, x))));
}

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
    // Beyond 2^60, atan(1/x) is far below half a unit of pi/2 (and the exact
    // products would overflow near the top of the range).
    if (x >= 0x1p60) return kHalfPi.hi;
    return WideAtanOfAny({x, 0.0}).hi;
}

double StableAsin(double x) {
    if (x != x || x > 1.0 || x < -1.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;
    if (x < 0.0) return -StableAsin(-x);
    if (x == 1.0) return kHalfPi.hi;
    // asin x = atan(x / sqrt(1 - x^2)). 1 - x^2 is exact as a wide value (x^2
    // exactly, then 1 - x^2.hi exactly where it cancels), and so is its root
    // to about 106 bits; near 1, pi/2 - atan(sqrt(1 - x^2) / x) instead.
    const Wide square = TwoProduct(x, x);
    const Wide rest = TwoSum(1.0, -square.hi);
    const Wide w = FastTwoSum(rest.hi, rest.lo - square.lo);
    const double root = std::sqrt(w.hi);  // one IEEE rounding, as + - * /
    const Wide rootSquared = TwoProduct(root, root);
    const Wide cosine = FastTwoSum(root, (((w.hi - rootSquared.hi) - rootSquared.lo) + w.lo) / (2.0 * root));
    if (x <= 0.9) return WideAtan(Divide({x, 0.0}, cosine)).hi;
    return Add(kHalfPi, Negate(WideAtan(Divide(cosine, {x, 0.0})))).hi;
}

}  // namespace klv
