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
    std::vector<PlanPoint> points;  // a steep group's points in path order
};

// How a group's spline runs: along X or Y, from `first` over n + 1 steps.
struct GroupFit {
    bool alongX = true;
    bool reversed = false;  // the spline runs against the path
    bool rising = true;     // the steps count up from `first`
    bool fitted = false;    // the spline could be made (else: straight)
    bool runs = false;      // its values come run by run, straight to the points
    int n = 0;
    double first = 0;
};

// The point the spline puts at step k of n when it gives none (NaN), and
// every point when it cannot be used: straight between the group's ends.
double linear_value(double firstValue, double lastValue, int k, int n) {
    return n == 0 ? firstValue : firstValue + (lastValue - firstValue) * double(k) / double(n);
}

// Writes the group's points into scratch.points in path order (a reversed
// group back to front) as their values across come, for steps k < n of n
// (the last, step n, is the group's end), and notes whether neighbours lie
// more than a step apart across.
template <bool AlongX, bool Reversed>
class GroupPoints {
public:
    GroupPoints(PlanPoint* points, int n, int32_t from, int32_t step, double firstValue, double lastValue)
        : points_(points)
        , n_(n)
        , from_(from)
        , step_(step)
        , firstValue_(firstValue)
        , lastValue_(lastValue)
        , across_(static_cast<int32_t>(n == 0 ? lastValue : firstValue)) {}

    // The spline's value at step 0 < k < n; a gap (NaN) is filled straight
    // between the ends.
    void operator()(int k, double v) {
        if (std::isnan(v)) v = linear_value(firstValue_, lastValue_, k, n_);
        Put(k, v);
    }

    // Both ends exact, so that groups join and the path ends where it should.
    void PutStart() {
        if (n_ > 0) Put(0, firstValue_);
    }
    void PutEnd() { Put(n_, lastValue_); }

    bool Steep() const { return steep_; }

private:
    void Put(int k, double v) {
        const int32_t a = from_ + step_ * k;
        const int32_t b = static_cast<int32_t>(v);
        // |b - across| > 1, without a branch: -1, 0 and 1 map to 0..2.
        steep_ |= static_cast<uint32_t>(b) - static_cast<uint32_t>(across_) + 1u > 2u;
        across_ = b;
        points_[Reversed ? n_ - k : k] = AlongX ? PlanPoint{a, b} : PlanPoint{b, a};
    }

    PlanPoint* const points_;
    const int n_;
    const int32_t from_, step_;
    const double firstValue_, lastValue_;
    int32_t across_;  // the last point's coordinate across the group
    bool steep_ = false;
};

// The group's n + 1 points, one per step along its longer axis, to `points`
// in path order; true when some of them lie more than a step apart across.
template <bool AlongX, bool Reversed>
bool write_group_points(const FitScratch& scratch, const GroupFit& fit, PlanPoint* points) {
    const std::vector<double>& dom = scratch.dom;
    const std::vector<double>& val = scratch.val;
    const int count = static_cast<int>(dom.size());
    const int n = fit.n;
    // `first` is a vertex coordinate: the abscissa of step k is a whole number.
    GroupPoints<AlongX, Reversed> out(points, n, static_cast<int32_t>(fit.first), fit.rising ? 1 : -1,
                                      val.front(), val.back());
    out.PutStart();
    if (fit.runs) {
        // The common case: each value goes straight to its point.
        pchip_rising_steps(count, dom.data(), val.data(), scratch.slopes.data(), 1, n, fit.first, out);
    } else {
        const double* fe = scratch.values.data();
        for (int k = 1; k < n; ++k) out(k, fit.fitted ? fe[k] : linear_value(val.front(), val.back(), k, n));
    }
    out.PutEnd();
    return out.Steep();
}

bool write_group(const FitScratch& scratch, const GroupFit& fit, PlanPoint* points) {
    if (fit.alongX)
        return fit.reversed ? write_group_points<true, true>(scratch, fit, points)
                            : write_group_points<true, false>(scratch, fit, points);
    return fit.reversed ? write_group_points<false, true>(scratch, fit, points)
                        : write_group_points<false, false>(scratch, fit, points);
}

// The group's first point in path order: a vertex, exact.
PlanPoint group_start(const FitScratch& scratch, const GroupFit& fit) {
    // Step 0 of the spline is the first vertex's (the last's when n is 0);
    // reversed, the path starts at step n, the last vertex.
    const bool atEnd = fit.reversed || fit.n == 0;
    const int32_t a = static_cast<int32_t>(fit.first) + (fit.rising ? 1 : -1) * (atEnd ? fit.n : 0);
    const int32_t b = static_cast<int32_t>(atEnd ? scratch.val.back() : scratch.val.front());
    return fit.alongX ? PlanPoint{a, b} : PlanPoint{b, a};
}

// Fits the group's spline into scratch.
GroupFit fit_group(const std::vector<PathVertex>& vertices, const CurveGroup& g, FitScratch& scratch) {
    GroupFit fit;
    const PathVertex& s = vertices[g.first];
    const PathVertex& e = vertices[g.last];
    const bool alongX = std::abs(s.y - e.y) <= std::abs(s.x - e.x);
    fit.alongX = alongX;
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
    scratch.slopes.resize(count);
    bool fitted = SPLINE_PCHIP_SET(count, dom.data(), val.data(), scratch.slopes.data()) == 0;
    // Rising over abscissae that never fall, the spline's values go straight
    // to the points; otherwise through the table of values first.
    const bool runs = fitted && rising && count >= 2 && pchip_abscissae_rise(count, dom.data());
    if (fitted && !runs) {
        scratch.values.resize(size_t(n) + 1);
        fitted = SPLINE_PCHIP_VAL_STEPS(count, dom.data(), val.data(), scratch.slopes.data(), n + 1, first,
                                        rising, scratch.values.data()) == 0;
    }
    fit.reversed = reversed;
    fit.rising = rising;
    fit.fitted = fitted;
    fit.runs = runs;
    fit.n = n;
    fit.first = first;
    return fit;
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
        const GroupFit fit = fit_group(vertices, g, scratch);
        const PlanPoint start = group_start(scratch, fit);
        size_t at = positions.size();
        if (!positions.empty()) {
            // Consecutive groups share their boundary point: it is written
            // again, not repeated.
            const PlanPoint p = positions.back();
            if (p == start) {
                --at;
            } else if (std::abs(start.x - p.x) > 1 || std::abs(start.y - p.y) > 1) {
                fill_gap(p, start, positions);
                at = positions.size();
            }
        }
        // The group's points go straight to their places; a vector grows
        // as a vector grows.
        const size_t count = size_t(fit.n) + 1;
        positions.resize(at + count);
        if (!write_group(scratch, fit, positions.data() + at)) continue;
        // Within a group each point is one step on along its longer axis;
        // only a steep stretch leaves a gap across it, filled here.
        std::vector<PlanPoint>& points = scratch.points;
        points.assign(positions.begin() + ptrdiff_t(at), positions.end());
        positions.resize(at + 1);
        for (size_t i = 1; i < count; ++i) {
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
