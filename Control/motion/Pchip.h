#pragma once
// Piecewise cubic Hermite interpolation with shape-preserving derivatives
// (Fritsch and Carlson): monotone data gives a monotone curve.
#include <cstdint>

namespace klv {

// Derivative estimates d[0..n-1] at the points (x, f). 0 on success, negative
// on bad arguments (fewer than two points).
int SPLINE_PCHIP_SET(int n, const double* x, const double* f, double* d);

// Values fe[0..ne-1] of the spline at xe[0..ne-1]. 0 on success, negative on
// bad arguments.
int SPLINE_PCHIP_VAL(int n, const double* x, const double* f, const double* d, int ne, const double* xe,
                     double* fe);

// One cubic Hermite piece between (x1, f1, d1) and (x2, f2, d2): its
// coefficients take four divisions, made once for all the points on it.
struct HermitePiece {
    HermitePiece(double x1, double x2, double f1, double f2, double d1, double d2);
    double At(double x) const {
        const double t = x - left;
        return value + t * (slope + t * (c2 + t * c3));
    }

    double left, value, slope;  // x1, f1, d1
    double width;               // x2 - x1, 2 where that is 0
    double c2, c3;
};

// Values fe[0..ne-1] of the spline at the ne whole numbers from `first`, one
// apart, rising when `rising`, else falling: SPLINE_PCHIP_VAL at those points,
// without their table. Same arguments and results as it.
int SPLINE_PCHIP_VAL_STEPS(int n, const double* x, const double* f, const double* d, int ne, double first,
                           bool rising, double* fe);

// Whether the abscissae x[0..n-1] never fall (NaN counts as falling).
bool pchip_abscissae_rise(int n, const double* x);

// SPLINE_PCHIP_VAL_STEPS for rising points over abscissae that never fall,
// each value from j = begin on handed to use(j, value) in order of j instead
// of stored: the points of each interval are a run, evaluated without
// looking for their interval point by point. The same intervals and the same
// values. Requires n >= 2 and pchip_abscissae_rise(n, x).
template <typename Use>
void pchip_rising_steps(int n, const double* x, const double* f, const double* d, int begin, int ne,
                        double first, Use&& use) {
    int j = begin;
    for (int ir = 1; ir < n - 1 && j < ne; ++ir) {
        const double right = x[ir];
        if (!(first + j < right)) continue;  // no point in it
        const HermitePiece piece(x[ir - 1], right, f[ir - 1], f[ir], d[ir - 1], d[ir]);
        for (; j < ne; ++j) {
            const double at = first + j;
            if (!(at < right)) break;
            use(j, piece.At(at));
        }
    }
    if (j >= ne) return;
    // The last interval takes the rest, extrapolating past its end.
    const HermitePiece piece(x[n - 2], x[n - 1], f[n - 2], f[n - 1], d[n - 2], d[n - 1]);
    for (; j < ne; ++j) use(j, piece.At(first + j));
}

// One cubic Hermite piece between (x1, f1, d1) and (x2, f2, d2), evaluated at
// ne points; next[0] and next[1] count the points left and right of the interval.
int CHFEV(double x1, double x2, double f1, double f2, double d1, double d2, int ne, const double* xe,
          double* fe, int next[2]);

}  // namespace klv
