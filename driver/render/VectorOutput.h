#pragma once
// The path cache into the job stream of generations 7 and 8: one polyline
// record per path group, pen by pen, each pen's settings before its first
// path; and the rotary fixture's scaling of the cached Y values before that.
#include <cstdint>

namespace klv {

struct PDEV;

// Writes the group that starts at `index` as one polyline record (nothing
// when the index is past the cache or the job is aborted); the index after
// the group. `ok` is cleared when a write failed.
int32_t SpoolPolylineRecord(PDEV& pdev, int32_t index, int& ok);
// Every pen 1..8 that has paths; 1, or 0 when a write failed.
int SpoolPolylineVectors(PDEV& pdev);
// Mark-and-cut jobs: the marking pen (5) first, then the cutting pen (2);
// other pens are not written.
int SpoolMarkCutVectors(PDEV& pdev);

// Lays the cached Y values on the rotary object as the raster lines are laid
// (rotary fixture only); without artwork bounds or a rotor size they stay.
void ScaleVectorsForRotary(PDEV& pdev);

}  // namespace klv
