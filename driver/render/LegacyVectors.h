#pragma once
// The vectors of the legacy command stream: the page's cached paths sent pen
// by pen as plotter text ("PA", "PD", "PU" with points in mils), or, for fast
// pens, as velocity-profiled paths ("VA") whose every point carries a speed.
#include <cstdint>

#include "driver/render/PathCache.h"

namespace klv {

// One record of the path cache as the legacy stream reads it: pen, link and
// partial-stop flags, the point count (kept to 0..32 whatever the record
// holds) and the points in 1/16 mil.
class CachedPath {
public:
    static constexpr int32_t kMaxPoints = kPathRecordPoints;
    explicit CachedPath(const PathRecord& record) : r_(record) {}
    int32_t Pen() const { return r_.iPenIndex; }
    bool LinkedToPrevious() const { return r_.bLinkWithPrevious != 0; }
    bool PartialStopOnly() const { return r_.bPartialStopOnly != 0; }
    int32_t PointCount() const;
    int32_t X(int32_t i) const { return r_.X[i]; }
    int32_t Y(int32_t i) const { return r_.Y[i]; }

private:
    const PathRecord& r_;
};

// Records 1 .. cPaths - 1 of the device's cache; none without a cache.
int32_t CachedPathCount(const PDEV& pdev);  // cPaths, 0 when there is nothing to read
CachedPath CachedPathAt(const PDEV& pdev, int32_t index);
// The lowest pen 1..8 with a cached path; 0 when none.
int32_t LowestCachedPen(const PDEV& pdev);

// A point of the cache in the stream's mils: (v + 8) >> 4.
int64_t LegacyMils(int32_t sixteenths);

// "PA" with a point; "VA" and "9," with a point. Both mark a vector sent.
int SpoolMoveTo(PDEV& pdev, int32_t x, int32_t y);
int SpoolVelocityStart(PDEV& pdev, int32_t x, int32_t y);

// Pen up, ESC U, the two-beam reset and ESC r with the DPI step divisor.
int SpoolVectorPrologue(PDEV& pdev);
// Every pen's path groups as plotter paths; 0 (nothing) once the job is aborted.
int SpoolNormalVectors(PDEV& pdev);
// As SpoolNormalVectors, but the groups of fast pens as velocity-profiled paths.
int SpoolEnhancedVectors(PDEV& pdev);
// One group starting at `index`; `next` gets the record after it.
int SpoolNormalPath(PDEV& pdev, int32_t index, int32_t* next);
int SpoolEnhancedPath(PDEV& pdev, int32_t index, int32_t limit, int32_t* next);

// The speed code of a pen's vectors, and the speed limit of its enhanced paths.
int32_t EnhancedSpeedCode(const EngraverDevMode& dm, int32_t pen);
constexpr int32_t kEnhancedSpeedCodeThreshold = 50;  // codes above this are profiled
constexpr int32_t EnhancedSpeedLimit(int32_t code) { return (code + 9) / 10; }

// The speeds of a profiled path of n points (coordinates in 1/16 mil), into
// `speeds`; false when the path goes as a normal path instead (fewer than six
// points, or a first segment at least OptLongSegment long).
bool EnhancedPathSpeeds(const EngraverDevMode& dm, const int64_t* x, const int64_t* y, int32_t n,
                        int32_t limit, int32_t* speeds);

}  // namespace klv
