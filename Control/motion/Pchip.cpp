/*
 * Estimates a slope at each data point and evaluates the cubic curve that those slopes and the
 * data define. The slopes SPLINE_PCHIP_SET writes to d are input to SPLINE_PCHIP_VAL and
 * SPLINE_PCHIP_VAL_STEPS, so it runs first. Both check their arguments, then walk the intervals,
 * turning each one they need into a HermitePiece that gives the values. Bad arguments are printed
 * and returned as a negative code before any output is written.
 */
#include "Control/motion/Pchip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace klv {
namespace {

// Sign of a * b without forming the product.
double pchst(double a, double b) {
    if (a == 0 || b == 0) return 0;
    // Comparing signs avoids underflow: 1e-200 * 1e-200 would round to 0 and pass for a flat
    // slope.
    return (a > 0) == (b > 0) ? 1 : -1;
}

// Zero widths would divide by zero; the planner takes them as 2.
double nonzero_width(double h) { return h == 0 ? 2.0 : h; }

void report(const char* routine, const char* detail) {
    std::printf("%s - Fatal error!\n%s", routine, detail);
}

}  // namespace

int SPLINE_PCHIP_SET(int n, const double* x, const double* f, double* d) {
    if (n < 2) {
        report("SPLINE_PCHIP_SET", "  Number of data points less than 2.\n");
        return -1;
    }
    double h1 = x[1] - x[0];
    double del1 = (f[1] - f[0]) / h1;
    if (n == 2) {
        d[0] = d[1] = del1;
        return 0;
    }
    double h2 = nonzero_width(x[2] - x[1]);
    double del2 = (f[2] - f[1]) / h2;
    double hsum = h1 + h2;
    // The end slope is a three-point estimate that extends the trend of the first two secants.
    // With equal widths the weights are 1.5 and -0.5, so secants 2 and 1 give 2.5.
    double w1 = (h1 + hsum) / hsum;
    double w2 = -h1 / hsum;
    d[0] = w1 * del1 + w2 * del2;
    // An end slope against the first secant would make the curve overshoot, so it becomes 0. Where
    // the data turns at the next point, it is held to three times the secant: with equal widths,
    // secants 1 and -5 give 4, cut to 3.
    if (pchst(d[0], del1) <= 0) {
        d[0] = 0;
    } else if (pchst(del1, del2) < 0) {
        const double dmax = 3 * del1;
        if (std::fabs(d[0]) > std::fabs(dmax)) d[0] = dmax;
    }
    for (int i = 1; i < n - 1; ++i) {
        // The first inner point uses the widths and secants computed above; later ones shift them
        // along by one interval. After the loop they describe the last two intervals, which the
        // end slope below relies on.
        if (i > 1) {
            h1 = h2;
            h2 = nonzero_width(x[i + 1] - x[i]);
            hsum = h1 + h2;
            del1 = del2;
            del2 = (f[i + 1] - f[i]) / h2;
        }
        // Zero where the slopes change sign or one of them is flat.
        d[i] = 0;
        if (pchst(del1, del2) > 0) {
            // Weighted harmonic mean of the two secants, which leans towards the flatter one. With
            // equal widths both weights are 0.5, and secants 1 and 3 give 1 / (0.5/3 + 0.5) = 1.5.
            // Dividing by dmax keeps the ratios within 1 and carries the sign, as dmin is
            // positive.
            const double hsumt3 = 3 * hsum;
            w1 = (hsum + h1) / hsumt3;
            w2 = (hsum + h2) / hsumt3;
            const double dmax = std::max(std::fabs(del1), std::fabs(del2));
            const double dmin = std::min(std::fabs(del1), std::fabs(del2));
            const double drat1 = del1 / dmax, drat2 = del2 / dmax;
            d[i] = dmin / (w1 * drat1 + w2 * drat2);
        }
    }
    // Mirror image of the start: the last secant now has the larger weight and sets the sign and
    // the cap.
    w1 = -h2 / hsum;
    w2 = (h2 + hsum) / hsum;
    d[n - 1] = w1 * del1 + w2 * del2;
    if (pchst(d[n - 1], del2) <= 0) {
        d[n - 1] = 0;
    } else if (pchst(del1, del2) < 0) {
        const double dmax = 3 * del2;
        if (std::fabs(d[n - 1]) > std::fabs(dmax)) d[n - 1] = dmax;
    }
    return 0;
}

HermitePiece::HermitePiece(double x1, double x2, double f1, double f2, double d1, double d2)
    : left(x1)
    , value(f1)
    , slope(d1)
    , width(nonzero_width(x2 - x1)) {
    // Coefficients are for powers of the distance from x1. From (0, 0) to (1, 1) with flat ends,
    // delta is 1, both differences are -1, c2 is 3 and c3 is -2: 3t^2 - 2t^3, which reaches 1 at t
    // = 1.
    const double delta = (f2 - f1) / width;
    const double del1 = (d1 - delta) / width;
    const double del2 = (d2 - delta) / width;
    c2 = -(del1 + del1 + del2);
    c3 = (del1 + del2) / width;
}

int CHFEV(double x1, double x2, double f1, double f2, double d1, double d2, int ne, const double* xe,
          double* fe, int next[2]) {
    if (ne < 1) {
        report("CHFEV", "  Number of evaluation points is less than 1.\n");
        std::printf("  NE = %d\n", ne);
        return -1;
    }
    const HermitePiece piece(x1, x2, f1, f2, d1, d2);
    next[0] = next[1] = 0;
    // With x2 below x1 the width is negative, so the bounds are ordered here: x1 = 5 and x2 = 3
    // give -2 to 0. Points on a bound count as inside.
    const double xmi = std::min(0.0, piece.width), xma = std::max(0.0, piece.width);
    for (int i = 0; i < ne; ++i) {
        fe[i] = piece.At(xe[i]);
        const double t = xe[i] - x1;
        if (t < xmi) ++next[0];
        if (t > xma) ++next[1];
    }
    return 0;
}

namespace {

// Evaluates at point(j), j = 0..ne-1, each point on the interval that holds
// it: the first whose right end lies beyond it, the end intervals
// extrapolating. Each interval's piece is made when a point first falls in it.
template <typename Point>
void evaluate(int n, const double* x, const double* f, const double* d, int ne, Point point, double* fe) {
    // Index of the interval's right end, from 1 to n - 1. Stopping at n - 1 makes the last
    // interval take the points beyond it.
    int ir = 1;
    int made = 1;  // the interval `piece` belongs to
    HermitePiece piece(x[0], x[1], f[0], f[1], d[0], d[1]);
    for (int j = 0; j < ne; ++j) {
        const double at = point(j);
        // Points may come in any order: one left of the current interval restarts the search at
        // the first, others only move it forward.
        if (ir > 1 && at < x[ir - 1]) ir = 1;
        while (ir < n - 1 && at >= x[ir]) ++ir;
        if (ir != made) {
            piece = HermitePiece(x[ir - 1], x[ir], f[ir - 1], f[ir], d[ir - 1], d[ir]);
            made = ir;
        }
        fe[j] = piece.At(at);
    }
}

// The argument checks of both evaluations: 0, or the error code they return.
int argument_error(int n, int ne) {
    if (n < 2) {
        report("SPLINE_PCHIP_VAL", "  Number of data points less than 2.\n");
        return -1;
    }
    if (ne < 1) {
        report("SPLINE_PCHIP_VAL", "  Number of evaluation points less than 1.\n");
        return -2;
    }
    return 0;
}

}  // namespace

bool pchip_abscissae_rise(int n, const double* x) {
    for (int i = 1; i < n; ++i)
        if (!(x[i] >= x[i - 1])) return false;  // NaN too
    return true;
}

int SPLINE_PCHIP_VAL(int n, const double* x, const double* f, const double* d, int ne, const double* xe,
                     double* fe) {
    if (const int error = argument_error(n, ne)) return error;
    evaluate(
        n, x, f, d, ne, [xe](int j) { return xe[j]; }, fe);
    return 0;
}

int SPLINE_PCHIP_VAL_STEPS(int n, const double* x, const double* f, const double* d, int ne, double first,
                           bool rising, double* fe) {
    // This has to come first, as both ways of evaluating read x[0] and x[1].
    if (const int error = argument_error(n, ne)) return error;
    // Only rising points over abscissae that never fall allow a single forward pass; otherwise the
    // general search is used.
    if (rising && pchip_abscissae_rise(n, x))
        pchip_rising_steps(n, x, f, d, 0, ne, first, [fe](int j, double value) { fe[j] = value; });
    else if (rising)
        evaluate(
            n, x, f, d, ne, [first](int j) { return first + j; }, fe);
    else
        evaluate(
            n, x, f, d, ne, [first](int j) { return first - j; }, fe);
    return 0;
}

}  // namespace klv
