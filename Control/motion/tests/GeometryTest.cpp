/*
 * Checks the way from path points to motor steps. Points become vertices, compute_segment_geometry
 * gives them direction and length, path_positions turns them into unit-step positions, and
 * match_vertices_to_steps then finds the vertices again among those positions. Curve grouping is
 * tested apart from this, on directions set by hand.
 */
#include <gtest/gtest.h>

#include "Control/motion/PathGeometry.h"

namespace klv {
namespace {

// Fills in the coordinates only; direction, length and steps keep their defaults until the
// geometry functions set them.
std::vector<PathVertex> vertices_of(const std::vector<PlanPoint>& points) {
    std::vector<PathVertex> v;
    for (const PlanPoint& p : points) {
        PathVertex vertex;
        vertex.x = p.x;
        vertex.y = p.y;
        v.push_back(vertex);
    }
    return v;
}

TEST(PathGeometry, DirectionsWithYDownwards) {
    struct Case {
        PlanPoint to;
        double direction;
        double length;
    };
    // Angles run counterclockwise as seen on a page whose y grows downwards, so a move to y = 5
    // points to 270 degrees and one to y = -5 to 90.
    const Case cases[] = {{{5, 0}, 0, 5},
                          {{-5, 0}, 180, 5},
                          {{0, 5}, 270, 5},
                          {{0, -5}, 90, 5},
                          {{3, -3}, 45, 4.242640687119285},
                          {{-3, -3}, 135, 4.242640687119285},
                          {{-3, 3}, 225, 4.242640687119285},
                          {{3, 3}, 315, 4.242640687119285}};
    for (const Case& c : cases) {
        auto v = vertices_of({{0, 0}, c.to});
        compute_segment_geometry(v);
        EXPECT_NEAR(v[0].direction, c.direction, 1e-6) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(v[0].length, c.length, 1e-9);
    }
}

TEST(PathGeometry, CurveGroupsCloseAtThreeDegrees) {
    struct Case {
        double second, third;
        std::vector<int32_t> bounds;
    };
    // Bounds are first and last vertex pairs, and neighbouring groups share a vertex. A turn from
    // 10 to 13 degrees closes the group at vertex 2, while 12.99 stays below the limit and lets
    // the group run on to vertex 4.
    const Case cases[] = {
        {10, 13, {0, 1, 1, 2, 2, 4}},
        {10, 12.99, {0, 1, 1, 4}},
        {350, 10, {0, 1, 1, 2, 2, 4}},  // across 360 the turn is 20 degrees
    };
    for (const Case& c : cases) {
        std::vector<PathVertex> v(5);
        v[1].direction = c.second;
        v[2].direction = c.third;
        v[3].direction = c.third;
        std::vector<int32_t> bounds;
        for (const CurveGroup& g : group_curve_vertices(v)) {
            bounds.push_back(g.first);
            bounds.push_back(g.last);
        }
        EXPECT_EQ(bounds, c.bounds) << c.third;
    }
}

TEST(PathGeometry, LineBecomesUnitSteps) {
    auto v = vertices_of({{0, 0}, {5, 2}});
    compute_segment_geometry(v);
    std::vector<PlanPoint> positions;
    path_positions(v, positions);
    // The fraction of y is dropped and not rounded: at x = 2 the line is at 0.8 and y stays 0, at
    // x = 4 it is at 1.6 and y is 1. Six positions give five moves.
    const std::vector<PlanPoint> expected = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}};
    EXPECT_EQ(positions, expected);
    std::vector<int32_t> mx, my;
    positions_to_moves(positions, mx, my);
    EXPECT_EQ(mx, (std::vector<int32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(my, (std::vector<int32_t>{0, 0, 1, 0, 1}));
}

TEST(PathGeometry, FittedCurvesKeepPathOrderAndUnitSteps) {
    // A gentle curve traversed right to left, and a steep one along Y.
    const std::vector<std::vector<PlanPoint>> paths = {
        {{400, 0}, {300, 5}, {200, 8}, {100, 9}, {0, 8}},
        {{0, 0}, {3, 100}, {9, 200}, {18, 300}, {30, 400}},
        {{0, 0}, {50, 50}, {100, 100}},
    };
    for (const auto& path : paths) {
        std::vector<PathVertex> v = vertices_of(path);
        compute_segment_geometry(v);
        std::vector<PlanPoint> positions;
        path_positions(v, positions);
        ASSERT_FALSE(positions.empty());
        EXPECT_EQ(positions.front(), path.front());
        EXPECT_EQ(positions.back(), path.back());
        for (size_t k = 1; k < positions.size(); ++k) {
            // A step may move both axes at once, but never by more than one unit, and a repeated
            // position is a failure.
            const int32_t dx = positions[k].x - positions[k - 1].x, dy = positions[k].y - positions[k - 1].y;
            ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy)) << k;
        }
        EXPECT_EQ(match_vertices_to_steps(v, positions), int32_t(v.size()));
    }
}

TEST(PathGeometry, VerticesBesideThePathMatchWithinFourSteps) {
    auto v = vertices_of({{0, 0}, {10, 3}, {20, 0}});
    std::vector<PlanPoint> positions;
    for (int32_t x = 0; x <= 20; ++x) positions.push_back({x, 0});
    EXPECT_EQ(match_vertices_to_steps(v, positions), 3);
    EXPECT_EQ(v[1].steps, 6);  // the first position within reach
    // Steps count from the previous match: x = 16 is the first position within four of x = 20, and
    // 16 - 6 is 10.
    EXPECT_EQ(v[2].steps, 10);
    auto far = vertices_of({{0, 0}, {10, 9}, {20, 0}});
    // The middle vertex lies 9 off the line, so matching ends there and the last vertex is not
    // counted, although it lies on the line.
    EXPECT_EQ(match_vertices_to_steps(far, positions), 1);
}

}  // namespace
}  // namespace klv
