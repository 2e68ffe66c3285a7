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

// The spline could not be used: straight between the group's ends.
void fit_linearly(const std::vector<double>& abscissa, double firstValue, double lastValue,
                  std::vector<double>& values) {
    const size_t n = abscissa.size() - 1;
    for (size_t k = 0; k <= n; ++k)
        values[k] = n == 0 ? firstValue : firstValue + (lastValue - firstValue) * double(k) / double(n);
}

void fit_group(const std::vector<PathVertex>& vertices, const CurveGroup& g, std::vector<PlanPoint>& out) {
    const PathVertex& s = vertices[g.first];
    const PathVertex& e = vertices[g.last];
    const bool alongX = std::abs(s.y - e.y) <= std::abs(s.x - e.x);
    const int count = g.last - g.first + 1;
    std::vector<double> dom(count), val(count);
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
    std::vector<double> xe(n + 1), fe(n + 1);
    for (int k = 0; k <= n; ++k) xe[k] = last <= first ? first - k : first + k;
    std::vector<double> d(count);
    if (SPLINE_PCHIP_SET(count, dom.data(), val.data(), d.data()) != 0 ||
        SPLINE_PCHIP_VAL(count, dom.data(), val.data(), d.data(), n + 1, xe.data(), fe.data()) != 0)
        fit_linearly(xe, val.front(), val.back(), fe);
    for (int k = 0; k <= n; ++k)
        if (std::isnan(fe[k]))
            fe[k] = n == 0 ? val.front() : val.front() + (val.back() - val.front()) * double(k) / double(n);
    // Both ends exact, so that groups join and the path ends where it should.
    fe[0] = val.front();
    fe[n] = val.back();
    const size_t at = out.size();
    for (int k = 0; k <= n; ++k) {
        const int32_t a = static_cast<int32_t>(xe[k]);
        const int32_t b = static_cast<int32_t>(std::trunc(fe[k]));
        out.push_back(alongX ? PlanPoint{a, b} : PlanPoint{b, a});
    }
    if (reversed) std::reverse(out.begin() + at, out.end());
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

void fit_curves(const std::vector<PathVertex>& vertices, const std::vector<CurveGroup>& groups,
                std::vector<PlanPoint>& fitted) {
    fitted.clear();
    for (const CurveGroup& g : groups) fit_group(vertices, g, fitted);
}

void rasterise_fitted_path(const std::vector<PlanPoint>& fitted, std::vector<PlanPoint>& positions) {
    // Sized once: every gap p -> q adds at most its longer axis difference.
    size_t capacity = 1;
    for (size_t k = 1; k < fitted.size(); ++k)
        capacity += size_t(
            std::max(std::abs(fitted[k].x - fitted[k - 1].x), std::abs(fitted[k].y - fitted[k - 1].y)));
    positions.clear();
    positions.reserve(capacity);
    for (const PlanPoint& q : fitted) {
        // Consecutive groups share their boundary point; repeated positions
        // are dropped as they come.
        if (!positions.empty()) {
            if (positions.back() == q) continue;
            fill_gap(positions.back(), q, positions);
        }
        positions.push_back(q);
    }
}

void path_positions(const std::vector<PathVertex>& vertices, std::vector<PlanPoint>& fitted,
                    std::vector<PlanPoint>& positions) {
    fit_curves(vertices, group_curve_vertices(vertices), fitted);
    rasterise_fitted_path(fitted, positions);
}

void positions_to_moves(const std::vector<PlanPoint>& positions, std::vector<int32_t>& moveX,
                        std::vector<int32_t>& moveY) {
    const size_t m = positions.empty() ? 0 : positions.size() - 1;
    moveX.assign(m, 0);
    moveY.assign(m, 0);
    for (size_t k = 1; k <= m; ++k) {
        moveX[k - 1] = positions[k].x - positions[k - 1].x;
        moveY[k - 1] = positions[k].y - positions[k - 1].y;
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
