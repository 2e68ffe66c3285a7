#pragma once
// The geometric stages of the path planner: directions and lengths, curve
// groups, spline fitting, unit steps and the matching of vertices to steps.
// Coordinates are motor steps.
#include <cstdint>
#include <vector>

#include "Control/motion/PlanTypes.h"

namespace klv {

struct PathVertex {
    int32_t x = 0;
    int32_t y = 0;
    double direction = 0;  // degrees, of the edge to the next vertex; Y grows downwards
    double length = 0;
    int32_t steps = 0;  // unit steps from the previous matched vertex
};

struct CurveGroup {
    int32_t first;
    int32_t last;
};

void compute_segment_geometry(std::vector<PathVertex>& vertices);

// Groups of vertices whose turns add up to less than 3 degrees; the move from
// the start to the first point is always a group of its own.
std::vector<CurveGroup> group_curve_vertices(const std::vector<PathVertex>& vertices);

// One position per motor step along the spline-fitted groups, consecutive
// positions one step apart, into positions (its storage is reused). Both ends
// of every group are its exact vertices, so consecutive groups meet.
void path_positions(const std::vector<PathVertex>& vertices, std::vector<PlanPoint>& positions);

// Fills moveX/moveY (sized positions - 1) from consecutive positions.
void positions_to_moves(const std::vector<PlanPoint>& positions, std::vector<int32_t>& moveX,
                        std::vector<int32_t>& moveY);

// Sets the steps of each vertex from the previous matched one; returns how
// many vertices, from the first, were matched.
int32_t match_vertices_to_steps(std::vector<PathVertex>& vertices, const std::vector<PlanPoint>& positions);

}  // namespace klv
