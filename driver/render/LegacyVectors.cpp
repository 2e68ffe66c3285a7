/*
 * Turns the cached paths of a page into plotter text. SpoolVectors drives both public senders: it
 * writes the prologue, then scans the whole cache once per pen and hands each matching path group
 * to a callback, which picks SpoolNormalPath or SpoolEnhancedPath. The enhanced route gathers a
 * group's points, has EnhancedPathSpeeds plan a speed for each, and falls back to the normal route
 * when no plan is possible. Both routes share the pen state in the PDEV, so the text between
 * points depends on whether the pen is already down.
 */
#include "driver/render/LegacyVectors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "driver/render/LegacyStream.h"
#include "driver/render/Pdev.h"
#include "driver/render/PenMapping.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/StructureWriters.h"

namespace klv {
namespace {

constexpr int32_t kEnhancedMinimumPoints = 6;  // shorter paths gain nothing from a profile
constexpr int32_t kSlowestSpeedCode = 7;
constexpr double kSpeedCodeScale = 2500.0;  // speed code of a pen at the model's maximum speed
constexpr int32_t kPointSpeedMax = 250;
constexpr int32_t kVelocityStartCode = 9;
constexpr int kPointText = 48;  // "-2147483648,-2147483648" and a speed, with room

int SpoolText(PDEV& p, const char* text) { return SpoolString(p, text); }

int SpoolPoint(PDEV& p, int32_t x, int32_t y) {
    char text[kPointText];
    std::snprintf(text, sizeof(text), "%lld,%lld", static_cast<long long>(LegacyMils(x)),
                  static_cast<long long>(LegacyMils(y)));
    return SpoolText(p, text);
}

// Speeds are held to 0 .. 250 here, so the planner's values may lie outside that range. The
// coordinates were widened from the cache's 32-bit values, so narrowing them again loses nothing.
int SpoolSpeedPoint(PDEV& p, int32_t speed, int64_t x, int64_t y) {
    char text[kPointText];
    std::snprintf(text, sizeof(text), "%d,%lld,%lld", static_cast<int>(std::clamp(speed, 0, kPointSpeedMax)),
                  static_cast<long long>(LegacyMils(static_cast<int32_t>(x))),
                  static_cast<long long>(LegacyMils(static_cast<int32_t>(y))));
    return SpoolText(p, text);
}

// The points of the records index .. next - 1.
int32_t PointsBetween(const PDEV& p, int32_t index, int32_t next) {
    int32_t n = 0;
    for (int32_t r = index; r < next; ++r) n += CachedPathAt(p, r).PointCount();
    return n;
}

// The counter passed to `visit` runs on across record boundaries: a group of two records with 32
// and 5 points is seen as one path with points 0 .. 36.
template <typename Visit>
void ForEachPoint(const PDEV& p, int32_t index, int32_t next, Visit visit) {
    int32_t k = 0;
    for (int32_t r = index; r < next; ++r) {
        const CachedPath record = CachedPathAt(p, r);
        for (int32_t i = 0; i < record.PointCount(); ++i) visit(k++, record.X(i), record.Y(i));
    }
}

// Drops the fraction. NaN gives 0, and the clamp comes before the cast because converting a double
// outside the integer's range is undefined.
int64_t Truncated(double v) {
    if (!(v == v)) return 0;
    return static_cast<int64_t>(std::trunc(std::clamp(v, -1e15, 1e15)));
}

// The speed a point may reach after its neighbour's: the clamp table's
// allowance for its length added to the neighbour's speed.
int64_t FromNeighbour(const EngraverDevMode& dm, double length, int64_t neighbour) {
    int64_t allowance = Truncated(InterpolateLine(length, dm.EnhSpeedLengthLow, dm.EnhClampLow,
                                                  dm.EnhSpeedLengthHigh, dm.EnhClampHigh));
    // Holds the allowance between the two table values, whichever is larger, so lengths outside
    // the table's span are not extrapolated. The sum below is 64-bit and cannot overflow on a
    // 32-bit neighbour.
    allowance = std::clamp<int64_t>(allowance, std::min(dm.EnhClampLow, dm.EnhClampHigh),
                                    std::max(dm.EnhClampLow, dm.EnhClampHigh));
    return allowance + neighbour;
}

// A write failure does not stop the loop; it only clears the result. Record 0 is skipped, a group
// belongs to the pen of its first record, and groups whose pen is outside 1 .. kPenCount are not
// sent.
template <typename Pens>
int SpoolVectors(PDEV& p, Pens pathOfPen) {
    if (p.flAbort) return 0;
    int ok = ForcePenUp(p);
    ok &= SpoolVectorPrologue(p);
    const int32_t count = CachedPathCount(p);
    for (int32_t pen = 1; pen <= kPenCount; ++pen) {
        bool first = true;
        for (int32_t r = 1; r < count;) {
            const int32_t next = NextPathGroup(p, r);
            if (CachedPathAt(p, r).Pen() == pen) {
                // Settings go out once per pen, just before its first group, so a pen without
                // paths sends none.
                if (first) {
                    if (Generation(p) <= 4) ok &= ForcePenUp(p);
                    ok &= SpoolPenSettings(p, pen);
                    first = false;
                }
                ok &= pathOfPen(pen, r);
            }
            r = next;
        }
    }
    ok &= ForcePenUp(p);
    return ok;
}

}  // namespace

int32_t CachedPath::PointCount() const { return std::clamp(r_.iPathCount, 0, kMaxPoints); }

int32_t CachedPathCount(const PDEV& p) {
    if (!p.pKLVPath) return 0;
    // The stored count is held to the cache's capacity, so loops over it stay inside the records.
    return std::clamp(p.cPaths, 0, static_cast<int32_t>(kPathRecords));
}

CachedPath CachedPathAt(const PDEV& p, int32_t index) { return CachedPath(PathAt(p, index)); }

// Looks at single records rather than groups and passes over those without points, so a pen with
// only empty records does not count.
int32_t LowestCachedPen(const PDEV& p) {
    int32_t lowest = 0;
    const int32_t count = CachedPathCount(p);
    for (int32_t r = 1; r < count; ++r) {
        const CachedPath record = CachedPathAt(p, r);
        const int32_t pen = record.Pen();
        if (record.PointCount() > 0 && pen >= 1 && pen <= kPenCount && (lowest == 0 || pen < lowest))
            lowest = pen;
    }
    return lowest;
}

// Adding 8 before the shift rounds to the nearest mil, with halves going up: 23 gives 1, 24 gives
// 2 and -24 gives -1. Widening first keeps the addition from overflowing near INT32_MAX.
int64_t LegacyMils(int32_t sixteenths) { return (int64_t{sixteenths} + 8) >> 4; }

int SpoolMoveTo(PDEV& p, int32_t x, int32_t y) {
    p.bVectorSent = 1;
    int ok = SpoolText(p, "PA");
    ok &= SpoolPoint(p, x, y);
    return ok;
}

int SpoolVelocityStart(PDEV& p, int32_t x, int32_t y) {
    p.bVectorSent = 1;
    char text[kPointText];
    std::snprintf(text, sizeof(text), "VA%d,", kVelocityStartCode);
    int ok = SpoolText(p, text);
    ok &= SpoolPoint(p, x, y);
    return ok;
}

int SpoolVectorPrologue(PDEV& p) {
    int ok = ForcePenUp(p);
    ok &= SpoolEscape(p, kLegacyVectorSection);
    if (p.DevMode.SuperMode) {
        // Vectors are cut with one beam: no deflection, both lasers at full level.
        ok &= SpoolDeflection(p, 0, true);
        ok &= SpoolLaserCalib(p, 'd', 'd');
    }
    ok &= SpoolLegacyResolution(p, false);
    return ok;
}

// An unlinked group of three points goes out as "PA" with the first point, pen down, the second
// point, a space, the third point, pen up. An empty group writes nothing and counts as success.
int SpoolNormalPath(PDEV& p, int32_t index, int32_t* next) {
    const int32_t after = NextPathGroup(p, index);
    if (next) *next = after;
    if (PointsBetween(p, index, after) == 0) return 1;
    int ok = CachedPathAt(p, index).LinkedToPrevious() ? PenDown(p) : PenUp(p);
    // Read after the pen has been set for the link and before the first point: a pen already down
    // needs only a separating space after that point.
    const bool wasUp = p.bPenUp != 0;
    ForEachPoint(p, index, after, [&](int32_t k, int32_t x, int32_t y) {
        if (k == 0) {
            ok &= SpoolMoveTo(p, x, y);
            ok &= wasUp ? PenDown(p) : SpoolText(p, " ");
            return;
        }
        // Point 1 needs no space of its own, since the pen-down command or the space after point 0
        // already separates it.
        if (k > 1) ok &= SpoolText(p, " ");
        ok &= SpoolPoint(p, x, y);
    });
    ok &= PenUp(p);
    return ok;
}

// Rounds to the nearest code: a pen at a quarter of the top speed gives 625. Profiling starts at
// code 51, about 2% of the top speed, where the limit is 6; code 2500 gives the limit 250. An
// unknown pen or a model without a top speed gets the slowest code, which also avoids a division
// by zero.
int32_t EnhancedSpeedCode(const EngraverDevMode& dm, int32_t pen) {
    if (pen < 1 || pen > kPenCount || dm.Model.MaxSpeed <= 0) return kSlowestSpeedCode;
    const double code = std::trunc(dm.Pens[pen - 1].Speed * kSpeedCodeScale / dm.Model.MaxSpeed + 0.5);
    return static_cast<int32_t>(std::clamp(code, double{kSlowestSpeedCode}, 1e9));
}

// Two passes shape the profile. With limit 100, start and end speed 10, an allowance of 20 per
// segment and no tighter length cap, seven points get 10, 30, 50, 70, 90, 100, 10 going forward;
// the backward pass lowers them to 10, 30, 50, 70, 50, 30, 10.
bool EnhancedPathSpeeds(const EngraverDevMode& dm, const int64_t* x, const int64_t* y, int32_t n,
                        int32_t limit, int32_t* speeds) {
    if (n < kEnhancedMinimumPoints) return false;
    auto length = [&](int32_t i) {
        // The last point has no segment after it, so its length is 0 and nothing is read past the
        // arrays.
        if (i >= n - 1) return 0.0;
        // A square root rounds one way in every build; hypot differs between runtimes.
        const double dx = static_cast<double>(x[i + 1] - x[i]);
        const double dy = static_cast<double>(y[i + 1] - y[i]);
        return std::sqrt(dx * dx + dy * dy);
    };
    if (length(0) >= dm.OptLongSegment) return false;
    for (int32_t i = 0; i < n; ++i) speeds[i] = limit;
    speeds[0] = std::min(limit, std::max(dm.EnhStartSpeed, 1));
    speeds[n - 1] = dm.EnhEndSpeed;
    const int64_t minimum = dm.EnhMinSpeed;
    for (int32_t i = 1; i < n - 1; ++i) {
        const double l = length(i);
        // The minimum speed lifts a small allowance, but the limit already stored in speeds[i]
        // still wins when it is lower.
        int64_t speed = std::min<int64_t>(speeds[i], std::max(FromNeighbour(dm, l, speeds[i - 1]), minimum));
        const int64_t atLength = Truncated(InterpolateLine(l, dm.EnhSpeedLengthLow, dm.EnhMinSpeed,
                                                           dm.EnhSpeedLengthHigh, dm.EnhSpeedAtHigh));
        speed = std::min(speed, std::max(minimum, atLength));
        speeds[i] = static_cast<int32_t>(std::clamp<int64_t>(speed, INT32_MIN, INT32_MAX));
    }
    // Must follow the forward pass, because it only lowers what that pass left. It works back from
    // the end speed so that the path slows down in time; the first and last speeds stay as set.
    for (int32_t i = n - 2; i >= 1; --i) {
        const int64_t speed =
            std::min<int64_t>(speeds[i], std::max(FromNeighbour(dm, length(i), speeds[i + 1]), minimum));
        speeds[i] = static_cast<int32_t>(std::clamp<int64_t>(speed, INT32_MIN, INT32_MAX));
    }
    return true;
}

// The first point is sent twice: as the target of "VA", then again with its own speed at the head
// of the list.
int SpoolEnhancedPath(PDEV& p, int32_t index, int32_t limit, int32_t* next) {
    const int32_t after = NextPathGroup(p, index);
    if (next) *next = after;
    const int32_t n = PointsBetween(p, index, after);
    if (n < kEnhancedMinimumPoints) return SpoolNormalPath(p, index, next);
    // Working room for one group; without it the group goes as a normal path.
    std::unique_ptr<int64_t[]> xs(new (std::nothrow) int64_t[static_cast<size_t>(n)]);
    std::unique_ptr<int64_t[]> ys(new (std::nothrow) int64_t[static_cast<size_t>(n)]);
    std::unique_ptr<int32_t[]> speeds(new (std::nothrow) int32_t[static_cast<size_t>(n)]);
    if (!xs || !ys || !speeds) return SpoolNormalPath(p, index, next);
    ForEachPoint(p, index, after, [&](int32_t k, int32_t x, int32_t y) {
        xs[k] = x;
        ys[k] = y;
    });
    if (!EnhancedPathSpeeds(p.DevMode, xs.get(), ys.get(), n, limit, speeds.get()))
        return SpoolNormalPath(p, index, next);

    int ok = SpoolVelocityStart(p, static_cast<int32_t>(xs[0]), static_cast<int32_t>(ys[0]));
    // The pen can still be down from a preceding partial-stop group; then a space takes the place
    // of the pen-down command.
    ok &= p.bPenUp ? PenDown(p) : SpoolText(p, " ");
    for (int32_t k = 0; k < n; ++k) {
        if (k > 0) ok &= SpoolText(p, " ");
        ok &= SpoolSpeedPoint(p, speeds[k], xs[k], ys[k]);
    }
    // A partial stop leaves the pen down so that the next group can carry on from here.
    if (!CachedPathAt(p, index).PartialStopOnly()) ok &= PenUp(p);
    ok &= SpoolText(p, "\r\n");
    return ok;
}

int SpoolNormalVectors(PDEV& p) {
    // No `next` is wanted, since SpoolVectors finds the following group itself.
    return SpoolVectors(p, [&](int32_t, int32_t r) { return SpoolNormalPath(p, r, nullptr); });
}

int SpoolEnhancedVectors(PDEV& p) {
    return SpoolVectors(p, [&](int32_t pen, int32_t r) {
        const int32_t code = EnhancedSpeedCode(p.DevMode, pen);
        if (code > kEnhancedSpeedCodeThreshold)
            return SpoolEnhancedPath(p, r, EnhancedSpeedLimit(code), nullptr);
        return SpoolNormalPath(p, r, nullptr);
    });
}

}  // namespace klv
