#pragma once
// The path linearizer (generations 7 and 8, when the job asks for it): every
// path group loses the points that lie on the line from the point before
// them to the point after them, within the job's tolerance, and the cache is
// rebuilt pen by pen from the points that remain.
#include <cstdint>

#include "driver/render/WorkMemory.h"

namespace klv {

struct PDEV;
struct PathRecord;

struct PathCoord {
    int32_t x;
    int32_t y;
    int32_t removed;
};

// A group's points, or none for an empty record; false when the memory is
// not there. `records` is the number of records the group spans.
bool GenerateCoordsFromPath(const PathRecord* first, int32_t available, WorkMemory& memory,
                            WorkArray<PathCoord>& coords, int32_t& count, int32_t& records);
// Marks the points that lie within `tolerance` of the line from the last
// kept point to the next point; the first and last always stay.
void LinearizePath(double tolerance, PathCoord* coords, int32_t count);
// How far p lies off the line from a to b, measured along Y (along X for an
// upright line); far beyond any tolerance when p lies outside their box.
double PointLineDistance(const PathCoord& p, const PathCoord& a, const PathCoord& b);
// The kept points as records of 32, every record after the first linked.
bool GeneratePathFromCoords(const PathCoord* coords, int32_t count, int32_t pen, WorkMemory& memory,
                            WorkArray<PathRecord>& records);

// The whole pass. 1 when done (or nothing to do); 0 when the memory ran out
// for some group: the cache is then exactly as it was.
int KLVPathLinearize(PDEV& pdev, WorkMemory& memory = HeapWorkMemory());

}  // namespace klv
