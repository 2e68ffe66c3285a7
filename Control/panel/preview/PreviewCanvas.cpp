/*
 * Clips, fills and draws lines on a canvas whose pixels belong to the caller. Filling and line
 * drawing both pass their rectangle through ClipToCanvas first, which is what keeps their writes
 * within the canvas width and height. Lines are cut in floating point and then walked in whole
 * pixels.
 */
#include "Control/panel/preview/PreviewCanvas.h"

#include <algorithm>
#include <cmath>

namespace klv {

JobRect ClipToCanvas(const PreviewCanvas& canvas, const JobRect& rect) {
    JobRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, canvas.width),
              std::min(rect.bottom, canvas.height)};
    // A rectangle wholly outside would come out reversed; it collapses to zero size instead, so
    // the loops over it do nothing.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void FillCanvasRect(const PreviewCanvas& canvas, const JobRect& rect, uint32_t color) {
    const JobRect r = ClipToCanvas(canvas, rect);
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::fill(canvas.Row(y) + r.left, canvas.Row(y) + r.right, color);
}

void DrawCanvasLine(const PreviewCanvas& canvas, const JobRect& clip, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1, uint32_t color) {
    const JobRect c = ClipToCanvas(canvas, clip);
    if (c.left >= c.right || c.top >= c.bottom) return;
    // Cut the segment to the clip first (Liang-Barsky), so that a line far
    // outside costs nothing and the walk below stays short.
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    // Narrows the visible part t0..t1 of the segment against one edge and returns false once
    // nothing is left. Negative p means the line enters across that edge, positive that it leaves,
    // and zero that it runs parallel, where only the side it lies on counts.
    const auto cut = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    // The edges lie half a pixel out, so that a pixel whose centre is just inside is kept.
    if (!cut(-dx, x0 - (c.left - 0.5)) || !cut(dx, (c.right - 0.5) - x0) || !cut(-dy, y0 - (c.top - 0.5)) ||
        !cut(dy, (c.bottom - 0.5) - y0))
        return;
    int64_t ax = std::llround(x0 + t0 * dx), ay = std::llround(y0 + t0 * dy);
    const int64_t bx = std::llround(x0 + t1 * dx), by = std::llround(y0 + t1 * dy);
    const int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const int64_t ddx = bx > ax ? bx - ax : ax - bx, ddy = by > ay ? by - ay : ay - by;
    int64_t err = ddx - ddy;
    for (;;) {
        // Still needed after the cut: with c.right 10 the segment may end at 9.5, which rounds to
        // column 10.
        if (ax >= c.left && ax < c.right && ay >= c.top && ay < c.bottom)
            canvas.Row(static_cast<int32_t>(ay))[ax] = color;
        // Tested after the pixel is set, so the last point is drawn and a line of one point still
        // shows.
        if (ax == bx && ay == by) break;
        const int64_t e2 = 2 * err;
        if (e2 > -ddy) {
            err -= ddy;
            ax += sx;
        }
        if (e2 < ddx) {
            err += ddx;
            ay += sy;
        }
    }
}

}  // namespace klv
