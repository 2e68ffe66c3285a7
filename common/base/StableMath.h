#pragma once
// Elementary functions that give the same bits in every build. The C runtimes
// differ in the last bits of pow, atan and asin (glibc, the mingw-w64 runtime,
// and the msvcrt.dll of each Windows version), and a motion plan turns such a
// bit into another step count or dwell. These are made of additions,
// multiplications, divisions and square roots alone, which IEEE double
// arithmetic rounds exactly one way, so native, win32 and win64 builds agree.
// pow is within one unit in the last place of the true value; atan and asin
// keep about 106 bits until the last rounding, so they round correctly but in
// the rarest cases.
#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double (SSE2, not x87)");

namespace klv {

// x to the power y for x > 0 (and 0 for x == 0 with y > 0); NaN for a negative
// or NaN x. Results beyond the double range become infinity or 0.
double StablePow(double x, double y);

// The arc tangent in radians, in [-pi/2, pi/2].
double StableAtan(double x);

// The arc sine in radians for -1 <= x <= 1; NaN outside.
double StableAsin(double x);

}  // namespace klv
