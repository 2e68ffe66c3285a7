/*
 * Replaces the cached paths with the same strokes chained and merged pen by pen. OptimizeVectors
 * copies the segments out of the cache into one array and has each pen's slice chained, then
 * merged into runs. The runs are replayed twice through the same code: a dry pass counts the path
 * records and, if they fit, a second pass writes them. The cache is only read until it is cleared
 * between the two, so a failure before that leaves the paths intact.
 */
#include "driver/render/VectorOptimizer.h"

#include <algorithm>
#include <cmath>

#include "driver/render/PathCache.h"
#include "driver/render/SegmentOptimizer.h"

namespace klv {
namespace {

constexpr int32_t kFixedJoinGeneration = 7;
constexpr double kFixedJoinTolerance = 32.0;  // two mils
constexpr double kLeastJoinTolerance = 32.0;
constexpr double kMostJoinTolerance = 256.0;  // sixteen mils
constexpr int32_t kFirstCuttingGeneration = 5;
constexpr int32_t kLastCuttingGeneration = 6;
// The rebuilt cache keeps an open record after its last path.
constexpr int32_t kMostRebuiltRecords = kLastPathRecord - 1;

// The record before must have a point, because its last one is read as the start of the joining
// segment.
bool ContinuesSamePen(const PDEV& p, int32_t r) {
    const PathRecord& rec = PathAt(p, r);
    if (!rec.bLinkWithPrevious || r < 2) return false;
    const PathRecord& before = PathAt(p, r - 1);
    return before.iPenIndex == rec.iPenIndex && before.iPathCount > 0;
}

bool IsPen(int32_t pen) { return pen >= kFirstPen && pen <= kLastPen; }

// The segments of one pen's records, in cache order.
int32_t CollectSegments(const PDEV& p, int32_t pen, Segment* out) {
    int32_t n = 0;
    for (int32_t r = 1; r < p.cPaths; ++r) {
        const PathRecord& rec = PathAt(p, r);
        if (rec.iPenIndex != pen || rec.iPathCount <= 0) continue;
        // The stroke between two linked records lies in neither of them, so it is added here: 3
        // points followed by a linked record of 2 give 2 + 1 + 1 = 4 segments.
        if (ContinuesSamePen(p, r)) {
            const PathRecord& before = PathAt(p, r - 1);
            const int32_t last = before.iPathCount - 1;
            out[n++] = {before.X[last], before.Y[last], rec.X[0], rec.Y[0]};
        }
        for (int32_t i = 1; i < rec.iPathCount; ++i)
            out[n++] = {rec.X[i - 1], rec.Y[i - 1], rec.X[i], rec.Y[i]};
    }
    return n;
}

// One pen's part of the shared arrays; its runs index segments from firstSegment, not from the
// start of the array.
struct PenRuns {
    int32_t firstSegment;
    int32_t firstRun;
    int32_t runs;
};

// Writes the optimised runs as path records from record 1 on, or only counts
// the records they need.
class CacheRebuild {
public:
    CacheRebuild(PDEV& p, bool write) : p_(p), write_(write) {}

    void Run(const Segment* s, const SegmentRun& run, int32_t pen, bool cutting) {
        const EngraverDevMode& dm = p_.DevMode;
        bool begun = false, lastLong = false;
        double piece = 0.0;  // length since the group began or was last cut
        for (int32_t k = run.first; k <= run.last; ++k) {
            if (IsDeleted(s[k])) continue;
            const double length =
                std::sqrt(static_cast<double>(SquaredDistance(s[k].x0, s[k].y0, s[k].x1, s[k].y1)));
            const bool isLong = length >= dm.OptLongSegment;
            if (!begun) {
                Begin(pen, false);
                Point(s[k].x0, s[k].y0);
                begun = true;
            } else if (cutting && (isLong != lastLong || piece + length >= dm.OptMaxRunLength)) {
                // Older engravers stop the run here and go on with the pen down.
                if (write_) PathAt(p_, used_).bPartialStopOnly = 1;
                // The flag belongs to the record being ended, so it is set before Begin moves
                // used_ on. With OptMaxRunLength 1000, a piece of 900 and a next length of 200
                // reach 1100 and cut here; the new piece then counts 200.
                Begin(pen, false);
                Point(s[k].x0, s[k].y0);
                piece = 0.0;
            }
            // Only the end is written, so any gap before this segment's start is bridged by a
            // straight stroke.
            Point(s[k].x1, s[k].y1);
            piece += length;
            lastLong = isLong;
        }
    }

    int32_t Used() const { return used_; }

private:
    void Begin(int32_t pen, bool linked) {
        ++used_;
        pen_ = pen;
        // The dry pass has to advance used_ and points_ just as the writing pass does, or its
        // count would not prove the fit.
        if (!write_) {
            points_ = 0;
            return;
        }
        PathRecord& r = PathAt(p_, used_);
        r.iPenIndex = pen;
        r.bLinkWithPrevious = linked ? 1 : 0;
        r.iPathCount = 0;
        points_ = 0;
    }
    void Point(int32_t x, int32_t y) {
        // A full record goes on in a linked one without repeating a point, the form
        // CollectSegments reads back.
        if (points_ == kPathRecordPoints) Begin(pen_, true);
        if (write_) {
            PathRecord& r = PathAt(p_, used_);
            r.X[points_] = x;
            r.Y[points_] = y;
            r.iPathCount = points_ + 1;
        }
        ++points_;
    }

    PDEV& p_;
    bool write_;
    int32_t used_ = 0;
    int32_t points_ = 0;
    int32_t pen_ = 0;
};

int32_t RebuildCache(PDEV& p, const Segment* s, const SegmentRun* runs, const PenRuns (&pens)[kLastPen + 1],
                     bool write) {
    const int32_t gen = Generation(p);
    const bool cutting = gen >= kFirstCuttingGeneration && gen <= kLastCuttingGeneration;
    CacheRebuild rebuild(p, write);
    for (int32_t pen = kFirstPen; pen <= kLastPen; ++pen) {
        const PenRuns& own = pens[pen];
        for (int32_t r = 0; r < own.runs; ++r) {
            rebuild.Run(s + own.firstSegment, runs[own.firstRun + r], pen, cutting);
            if (!write && rebuild.Used() > kMostRebuiltRecords) return rebuild.Used();
        }
    }
    return rebuild.Used();
}

}  // namespace

double GetJoinTolerance(int32_t pen, const PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    if (Generation(p) >= kFixedJoinGeneration) return kFixedJoinTolerance;
    const double maxSpeed = dm.Model.MaxSpeed;
    // The pen's share of the top speed blends the two tolerances: 32 slow and 256 fast at half
    // speed give 32 + 224 * 0.5 = 144. Without a valid pen or top speed the slow value is used.
    const double ratio = IsPen(pen) && maxSpeed > 0 ? dm.Pens[pen - 1].Speed / maxSpeed : 0.0;
    const double tolerance = dm.JoinToleranceSlow + (dm.JoinToleranceFast - dm.JoinToleranceSlow) * ratio;
    return std::clamp(tolerance, kLeastJoinTolerance, kMostJoinTolerance);
}

int OptimizeVectors(PDEV& p, WorkMemory& memory) {
    if (p.flAbort != 0 || !p.pKLVPath || p.cPaths <= 1) return 1;
    int64_t segments = 0;
    for (int32_t r = 1; r < p.cPaths; ++r) {
        const PathRecord& rec = PathAt(p, r);
        if (!IsPen(rec.iPenIndex) || rec.iPathCount <= 0) continue;
        // Has to match what CollectSegments writes, since that fills the array without checking
        // its size.
        segments += rec.iPathCount - 1 + (ContinuesSamePen(p, r) ? 1 : 0);
    }
    if (segments == 0) return 1;
    const int32_t records = p.cPaths - 1;
    WorkArray<Segment> s;
    WorkArray<SegmentRun> runs;
    if (!s.Allocate(memory, static_cast<size_t>(segments)) ||
        !runs.Allocate(memory, static_cast<size_t>(records)))
        return 0;

    const EngraverDevMode& dm = p.DevMode;
    OptimizerParameters q;
    q.x = dm.Model.FieldWidthMils * kSixteenths;
    q.y = Generation(p) >= kFixedJoinGeneration ? 0 : dm.Model.FieldHeightMils * kSixteenths;
    PenRuns pens[kLastPen + 1] = {};
    int32_t nextSegment = 0, nextRun = 0;
    for (int32_t pen = kFirstPen; pen <= kLastPen; ++pen) {
        Segment* own = s.data() + nextSegment;
        const int32_t count = CollectSegments(p, pen, own);
        q.joinTolerance = GetJoinTolerance(pen, p);
        if (!ChainSegments(own, count, q, memory)) return 0;
        // Pens share the run array, so each gets only the room the earlier ones left.
        const int32_t made = MergeSegments(own, count, q, runs.data() + nextRun, records - nextRun, memory);
        if (made < 0) return 0;
        pens[pen] = {nextSegment, nextRun, made};
        nextSegment += count;
        nextRun += made;
    }
    // Merged runs can need more records than the paths they came from; a
    // rebuild that would not fit leaves the page's paths as they were.
    if (RebuildCache(p, s.data(), runs.data(), pens, false) > kMostRebuiltRecords) return 0;
    // The segments hold copies of the points, so clearing loses nothing.
    ClearPathCache(p);
    p.cPaths = RebuildCache(p, s.data(), runs.data(), pens, true) + 1;
    return 1;
}

}  // namespace klv
