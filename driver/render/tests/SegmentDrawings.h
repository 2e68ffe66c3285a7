#pragma once
// Segment sets for the optimiser's tests and benchmark, drawn from a seeded
// generator (the same sets in every build).
#include <cstdint>
#include <random>
#include <vector>

#include "driver/render/SegmentOptimizer.h"

namespace klv::test {

// Segments as an application leaves them: polylines and closed boxes cut up,
// shuffled, some reversed, some ends moved a little off their neighbour.
// Points lie on a grid of `cells` x `cells` steps of `grid`, so that equal
// distances, and with them the tie rules, come up often.
std::vector<Segment> ShuffledDrawing(std::mt19937& random, int32_t count, int32_t grid, int32_t cells = 200);

// Segments with both ends anywhere on a 24 x 12 inch field.
std::vector<Segment> ScatteredSegments(std::mt19937& random, int32_t count);

}  // namespace klv::test
