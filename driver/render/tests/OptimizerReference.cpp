/*
 * ReferenceOptimizePen chains a pen's segments end to start, has the driver's FormRuns cut them
 * into runs, orders first the open and then the closed runs, and sorts the runs by the numbers
 * given. The parameters carry the head position and the next order number from one step to the
 * next, so the order of the steps is part of the result. A run's state tells open from closed
 * until the run is ordered, then holds its order number. Closed runs wait for the runs inside
 * them, so containment must be linked before they are ordered.
 */
#include "driver/render/tests/OptimizerReference.h"

namespace klv::test {
namespace {

constexpr int64_t kFar = INT64_MAX;

// A child still in state kClosedRun has no order number yet; numbering it replaces that state.
bool HasUnorderedChild(const SegmentRun* runs, const SegmentRun& r) {
    for (int32_t c = r.child; c != kNoRun; c = runs[c].sibling)
        if (runs[c].state == kClosedRun) return true;
    return false;
}

// The first entry counts whatever its steepness. Later ones count up to the first that is missing
// or not steep enough, even if a steep one follows.
int CandidateCount(const SegmentRun& r) {
    int k = r.entry[0] == kNoSegment ? 0 : 1;
    while (k < kEntryCandidates && r.entry[k] != kNoSegment && r.steepness[k] >= kSteepEntry) ++k;
    return k;
}

}  // namespace

void ReferenceChainSegments(Segment* s, int32_t count, const OptimizerParameters& q) {
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t x = s[i].x1, y = s[i].y1;
        int32_t best = -1;
        int64_t bestDistance = kFar;
        bool bestIsEnd = false;
        for (int32_t j = i + 1; j < count; ++j) {
            // A start exactly on the point ends the search, and beats an end at distance 0 found
            // earlier.
            if (s[j].x0 == x && s[j].y0 == y) {
                best = j;
                bestDistance = 0;
                bestIsEnd = false;
                break;
            }
            const int64_t ds = SquaredDistance(s[j].x0, s[j].y0, x, y);
            if (ds < bestDistance) {
                best = j;
                bestDistance = ds;
                bestIsEnd = false;
            }
            const int64_t de = SquaredDistance(s[j].x1, s[j].y1, x, y);
            if (de < bestDistance) {
                best = j;
                bestDistance = de;
                bestIsEnd = true;
            }
        }
        // Nothing is near enough: s[i + 1] stays where it is and begins a new chain.
        if (best < 0 || bestDistance > q.snapDistance2) continue;
        // Reversing first makes the near end the start, which is then moved onto the point to
        // close the gap.
        if (bestIsEnd) ReverseSegment(s[best]);
        s[best].x0 = x;
        s[best].y0 = y;
        SwapSegments(s[i + 1], s[best]);
    }
}

void ReferenceOrderOpenRuns(Segment* s, SegmentRun* runs, int32_t count, OptimizerParameters& q) {
    for (;;) {
        int32_t best = -1;
        int64_t bestDistance = kFar;
        bool bestIsEnd = false;
        for (int32_t r = 0; r < count; ++r) {
            if (runs[r].state != kOpenRun) continue;
            const Segment& first = s[runs[r].first];
            const Segment& last = s[runs[r].last];
            const int64_t ds = SquaredDistance(first.x0, first.y0, q.x, q.y);
            // On equal distance a start beats an end, even one of an earlier run, which saves a
            // reversal; between two starts the earlier run stays.
            if (ds < bestDistance || (ds == bestDistance && bestIsEnd)) {
                best = r;
                bestDistance = ds;
                bestIsEnd = false;
            }
            const int64_t de = SquaredDistance(last.x1, last.y1, q.x, q.y);
            if (de < bestDistance) {
                best = r;
                bestDistance = de;
                bestIsEnd = true;
            }
        }
        if (best < 0) return;
        if (bestIsEnd) ReverseRun(s, runs[best]);
        runs[best].state = q.order++;
        q.x = s[runs[best].last].x1;
        q.y = s[runs[best].last].y1;
    }
}

void ReferenceOrderClosedRuns(Segment* s, SegmentRun* runs, int32_t count, OptimizerParameters& q) {
    // A run whose last inner run has just been ordered; it must come next, however far away it is.
    int32_t forced = kNoRun;
    for (;;) {
        int32_t best = kNoRun, bestCandidate = 0;
        int64_t bestDistance = kFar;
        bool bestIsEnd = false;
        for (int32_t r = 0; r < count; ++r) {
            if (runs[r].state != kClosedRun) continue;
            if (forced != kNoRun ? r != forced : HasUnorderedChild(runs, runs[r])) continue;
            for (int k = 0; k < CandidateCount(runs[r]); ++k) {
                const Segment& c = s[runs[r].entry[k]];
                const int64_t ds = SquaredDistance(c.x0, c.y0, q.x, q.y);
                if (ds < bestDistance || (ds == bestDistance && bestIsEnd)) {
                    best = r;
                    bestCandidate = k;
                    bestDistance = ds;
                    bestIsEnd = false;
                }
                const int64_t de = SquaredDistance(c.x1, c.y1, q.x, q.y);
                if (de < bestDistance) {
                    best = r;
                    bestCandidate = k;
                    bestDistance = de;
                    bestIsEnd = true;
                }
            }
        }
        if (best == kNoRun) return;
        SegmentRun& run = runs[best];
        const Segment& entry = s[run.entry[bestCandidate]];
        // Read before EnterClosedRun gets the segments to rearrange, since entry refers into that
        // array. The head ends where it entered, because the run is closed.
        q.x = bestIsEnd ? entry.x1 : entry.x0;
        q.y = bestIsEnd ? entry.y1 : entry.y0;
        EnterClosedRun(s, run, run.entry[bestCandidate], bestIsEnd);
        run.state = q.order++;
        forced = kNoRun;
        if (run.parent != kNoRun && !HasUnorderedChild(runs, runs[run.parent])) {
            runs[run.parent].child = kNoRun;
            forced = run.parent;
        }
    }
}

int32_t ReferenceOptimizePen(Segment* s, int32_t count, OptimizerParameters& q, SegmentRun* runs,
                             int32_t limit) {
    ReferenceChainSegments(s, count, q);
    const int32_t n = FormRuns(s, count, q, runs, limit);
    // FormRuns gave no usable runs; the segments stay chained.
    if (n < 0) return -1;
    ReferenceOrderOpenRuns(s, runs, n, q);
    LinkContainedRuns(runs, n);
    ReferenceOrderClosedRuns(s, runs, n, q);
    SortRunsByOrder(runs, n);
    return n;
}

}  // namespace klv::test
