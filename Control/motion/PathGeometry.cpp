#include "Control/motion/PathGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Control/motion/Pchip.h"
#include "common/base/StableMath.h"

namespace klv {
namespace {

constexpr double kDegreesPerRadian = 57.29577957855229;
constexpr double kGroupTurn = 3.0;
constexpr int32_t kMatchTolerance = 4;

int32_t sign(int32_t v) { return (v > 0) - (v < 0); }

// A group's spline data, kept from group to group: a path of short edges
// has a group for nearly every edge.
struct FitScratch {
    std::vector<double> dom, val, slopes, values;
    std::vector<PlanPoint> points;  // the group's points in path order
    bool steep = false;             // some of them lie more than a step apart across
};

// The point the spline puts at step k of n when it gives none (NaN), and
// every point when it cannot be used: straight between the group's ends.
double linear_value(double firstValue, double lastValue, int k, int n) {
    return n == 0 ? firstValue : firstValue + (lastValue - firstValue) * double(k) / double(n);
}

// The group's points, one per step along its longer axis, into scratch.points
// in path order.
void fit_group(const std::vector<PathVertex>& vertices, const CurveGroup& g, FitScratch& scratch) {
    const PathVertex& s = vertices[g.first];
    const PathVertex& e = vertices[g.last];
    const bool alongX = std::abs(s.y - e.y) <= std::abs(s.x - e.x);
    const int count = g.last - g.first + 1;
    std::vector<double>& dom = scratch.dom;
    std::vector<double>& val = scratch.val;
    dom.resize(count);
    val.resize(count);
    for (int i = 0; i < count; ++i) {
        const PathVertex& v = vertices[g.first + i];
        dom[i] = alongX ? v.x : v.y;
        val[i] = alongX ? v.y : v.x;
    }
    bool reversed = false;
    for (int i = 1; i < count; ++i)
        if (dom[i] < dom[i - 1]) {
            reversed = true;
            break;
        }
    if (reversed) {
        std::reverse(dom.begin(), dom.end());
        std::reverse(val.begin(), val.end());
    }
    const double first = dom.front(), last = dom.back();
    const int n = static_cast<int>(std::trunc(std::fabs(first - last)));
    // The spline is evaluated on the whole numbers from `first` towards `last`.
    const bool rising = !(last <= first);
    std::vector<double>& fe = scratch.values;
    fe.resize(size_t(n) + 1);
    scratch.slopes.resize(count);
    const bool fitted = SPLINE_PCHIP_SET(count, dom.data(), val.data(), scratch.slopes.data()) == 0 &&
                        SPLINE_PCHIP_VAL_STEPS(count, dom.data(), val.data(), scratch.slopes.data(), n + 1,
                                               first, rising, fe.data()) == 0;
    const double firstValue = val.front(), lastValue = val.back();
    if (!fitted)
        for (int k = 0; k <= n; ++k) fe[k] = linear_value(firstValue, lastValue, k, n);
    // Both ends exact, so that groups join and the path ends where it should.
    fe[0] = firstValue;
    fe[n] = lastValue;
    // `first` is a vertex coordinate: the abscissa of step k is a whole number.
    const int32_t from = static_cast<int32_t>(first);
    const int32_t step = rising ? 1 : -1;
    // A reversed group is written back to front: it runs in path order.
    scratch.points.resize(size_t(n) + 1);
    PlanPoint* const points = scratch.points.data();
    int32_t across = 0;  // the last point's coordinate across the group
    int32_t widest = 0;  // the largest move across between neighbours
    for (int k = 0; k <= n; ++k) {
        double v = fe[k];
        if (std::isnan(v)) v = linear_value(firstValue, lastValue, k, n);
        const int32_t a = from + step * k;
        const int32_t b = static_cast<int32_t>(v);
        if (k > 0) widest = std::max(widest, std::abs(b - across));
        across = b;
        points[reversed ? n - k : k] = alongX ? PlanPoint{a, b} : PlanPoint{b, a};
    }
    scratch.steep = widest > 1;
}

void fill_gap(PlanPoint p, PlanPoint q, std::vector<PlanPoint>& out) {
    const int32_t c = std::abs(q.x - p.x), d = std::abs(q.y - p.y);
    const int32_t sx = sign(q.x - p.x), sy = sign(q.y - p.y);
    const int32_t longest = c > d ? c : d;
    for (int32_t k = 1; k < longest; ++k) {
        if (k < c) p.x += sx;
        if (k < d) p.y += sy;
        out.push_back(p);
    }
}

template <typename Same>
int32_t match_pass(std::vector<PathVertex>& vertices, const std::vector<PlanPoint>& positions, Same same) {
    size_t j = 0;
    size_t previous = 0;
    int32_t matched = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (i > 0 && j == 0) j = 1;
        while (j < positions.size() && !same(positions[j], vertices[i])) ++j;
        if (j == positions.size()) break;
        vertices[i].steps = static_cast<int32_t>(j - previous);
        previous = j;
        ++matched;
    }
    return matched;
}

}  // namespace

void compute_segment_geometry(std::vector<PathVertex>& vertices) {
    for (size_t k = 0; k + 1 < vertices.size(); ++k) {
        PathVertex& v = vertices[k];
        const PathVertex& w = vertices[k + 1];
        const double dx = double(w.x) - v.x, dy = double(w.y) - v.y;
        if (dy == 0) {
            v.direction = v.x < w.x ? 0 : 180;
            v.length = std::fabs(dx);
        } else if (dx == 0) {
            v.direction = v.y < w.y ? 270 : 90;
            v.length = std::fabs(dy);
        } else {
            const double u = StableAtan(std::fabs(dy) / std::fabs(dx)) * kDegreesPerRadian;
            if (dx > 0 && dy < 0)
                v.direction = u;
            else if (dx < 0 && dy < 0)
                v.direction = 180 - u;
            else if (dx < 0)
                v.direction = 180 + u;
            else
                v.direction = 360 - u;
            v.length = std::sqrt(dx * dx + dy * dy);
        }
    }
}

std::vector<CurveGroup> group_curve_vertices(const std::vector<PathVertex>& vertices) {
    const int32_t n = static_cast<int32_t>(vertices.size());
    std::vector<CurveGroup> groups;
    if (n < 2) return groups;
    groups.push_back({0, 1});
    if (n > 2) {
        int32_t start = 1;
        double sum = 0;
        for (int32_t k = 2; k <= n - 2; ++k) {
            double t = std::fabs(vertices[k - 1].direction - vertices[k].direction);
            if (t > 270) t = std::fabs(360 - t);
            sum += t;
            if (sum >= kGroupTurn) {
                groups.push_back({start, k});
                start = k;
                sum = 0;
            }
        }
        groups.push_back({start, n - 1});
    }
    std::vector<CurveGroup> kept;
    for (const CurveGroup& g : groups)
        if (g.first != g.last) kept.push_back(g);
    return kept;
}

void path_positions(const std::vector<PathVertex>& vertices, std::vector<PlanPoint>& positions) {
    positions.clear();
    FitScratch scratch;
    for (const CurveGroup& g : group_curve_vertices(vertices)) {
        fit_group(vertices, g, scratch);
        const std::vector<PlanPoint>& points = scratch.points;
        // Room for the group at once, growing as a vector grows.
        const size_t needed = positions.size() + points.size();
        if (needed > positions.capacity()) positions.reserve(std::max(needed, 2 * positions.capacity()));
        size_t i = 0;
        if (!positions.empty()) {
            // Consecutive groups share their boundary point: it is not repeated.
            const PlanPoint p = positions.back();
            if (p == points[0]) {
                i = 1;
            } else if (std::abs(points[0].x - p.x) > 1 || std::abs(points[0].y - p.y) > 1) {
                fill_gap(p, points[0], positions);
            }
        }
        if (i == 0) {
            positions.push_back(points[0]);
            i = 1;
        }
        // Within a group each point is one step on along its longer axis;
        // only a steep stretch leaves a gap across it.
        if (!scratch.steep) {
            positions.insert(positions.end(), points.begin() + ptrdiff_t(i), points.end());
            continue;
        }
        for (; i < points.size(); ++i) {
            const PlanPoint p = points[i - 1], q = points[i];
            if (std::abs(q.x - p.x) > 1 || std::abs(q.y - p.y) > 1) fill_gap(p, q, positions);
            positions.push_back(q);
        }
    }
}

void positions_to_moves(const std::vector<PlanPoint>& positions, std::vector<int32_t>& moveX,
                        std::vector<int32_t>& moveY) {
    const size_t m = positions.empty() ? 0 : positions.size() - 1;
    // Every move is written below: storage a plan hands back is not cleared
    // first.
    moveX.resize(m);
    moveY.resize(m);
    int32_t* const x = moveX.data();
    int32_t* const y = moveY.data();
    const PlanPoint* const at = positions.data();
    for (size_t k = 1; k <= m; ++k) {
        x[k - 1] = at[k].x - at[k - 1].x;
        y[k - 1] = at[k].y - at[k - 1].y;
    }
}

int32_t match_vertices_to_steps(std::vector<PathVertex>& vertices, const std::vector<PlanPoint>& positions) {
    const int32_t n = static_cast<int32_t>(vertices.size());
    for (PathVertex& v : vertices) v.steps = 0;
    if (n == 0) return 0;
    const int32_t exact = match_pass(vertices, positions, [](const PlanPoint& p, const PathVertex& v) {
        return p.x == v.x && p.y == v.y;
    });
    if (exact == n) return n;
    if (n <= 2) {
        vertices[0].steps = static_cast<int32_t>(positions.size());
        return n;
    }
    for (PathVertex& v : vertices) v.steps = 0;
    return match_pass(vertices, positions, [](const PlanPoint& p, const PathVertex& v) {
        return std::abs(p.x - v.x) <= kMatchTolerance && std::abs(p.y - v.y) <= kMatchTolerance;
    });
}

}  // namespace klv
