/*
 * Rearranges one pen's segments in place so that the head travels less between them. ChainSegments
 * is a pass of its own that brings connecting segments next to each other; MergeSegments relies on
 * that, because a run is a stretch of neighbours whose ends coincide exactly. Runs name their
 * segments by index, and merging, reversing and rotating stay within a run's first..last, so the
 * runs can be sorted without touching the segments. The parameters carry the head position and the
 * next order number from the open runs on to the closed ones.
 */
#include "driver/render/SegmentOptimizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "driver/render/NearestPointIndex.h"

namespace klv {
namespace {

constexpr int64_t kAnyDistance = INT64_MAX;
constexpr int32_t kPointsPerSegment = 2;  // a segment's start and end in the point index
constexpr double kNoSteepness = -1.0;     // an empty entry slot: any segment is steeper

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

double Length(const Segment& s) {
    return std::sqrt(static_cast<double>(SquaredDistance(s.x0, s.y0, s.x1, s.y1)));
}

SegmentRun NewRun(int32_t first) {
    SegmentRun r{};
    r.first = r.last = first;
    for (int k = 0; k < kEntryCandidates; ++k) {
        r.entry[k] = kNoSegment;
        r.steepness[k] = kNoSteepness;
    }
    r.state = kOpenRun;
    r.parent = r.child = r.sibling = kNoRun;
    return r;
}

// How many entry candidates of a closed run are looked at: the steepest
// always, the others only while they are steep.
int EntryCount(const SegmentRun& r) {
    // Candidates stand steepest first, so the count can stop at the first shallow one: 9, 5, 2, 1
    // gives 2, and 3, 2, 1 still gives 1.
    int k = r.entry[0] == kNoSegment ? 0 : 1;
    while (k < kEntryCandidates && r.entry[k] != kNoSegment && r.steepness[k] >= kSteepEntry) ++k;
    return k;
}

bool Contains(const SegmentRun& outer, const SegmentRun& inner) {
    // Touching edges count as inside, so two runs with equal bounds contain each other.
    // LinkContainedRuns avoids a cycle by looking only at later runs.
    return outer.minX <= inner.minX && outer.minY <= inner.minY && inner.maxX <= outer.maxX &&
           inner.maxY <= outer.maxY;
}

// A point of an index over starts and ends: its segment (or run) x 2, + 1
// for the end.
int32_t OwnerOf(int32_t point) { return point / kPointsPerSegment; }
bool IsEnd(int32_t point) { return (point % kPointsPerSegment) != 0; }

// A candidate point of a closed run's entry: which run, which candidate, which end.
struct EntryPoint {
    int32_t run;
    // Index into the run's entry array, not a segment index.
    int32_t candidate;
    int32_t end;  // 0 start, 1 end
};

// Takes closed run `r` into the order, entered on candidate `k`.
void OrderClosed(Segment* s, SegmentRun& r, int k, bool fromEnd, OptimizerParameters& q) {
    // The entry point must be read before EnterClosedRun moves the segments, since this reference
    // would then show whichever segment landed in the slot. A closed run ends where it was
    // entered, so the same point is also the head's position afterwards.
    const Segment& entry = s[r.entry[k]];
    q.x = fromEnd ? entry.x1 : entry.x0;
    q.y = fromEnd ? entry.y1 : entry.y0;
    EnterClosedRun(s, r, r.entry[k], fromEnd);
    r.state = q.order++;
}

int32_t SplitRuns(const Segment* s, int32_t count, SegmentRun* runs, int32_t limit) {
    int32_t n = 0;
    for (int32_t k = 0; k < count; ++k) {
        // Checked before the write, so `runs` is never filled past `limit`. No segment has been
        // changed at this point.
        if (n >= limit) return -1;
        SegmentRun& r = runs[n++];
        r = NewRun(k);
        while (k + 1 < count && s[k + 1].x0 == s[k].x1 && s[k + 1].y0 == s[k].y1) ++k;
        r.last = k;
    }
    return n;
}

// Grows each stretch from its first segment as long as the whole of it still passes IsStraightRun,
// then starts the next stretch after it.
void MergeStraightStretches(Segment* s, const SegmentRun& r, const OptimizerParameters& q) {
    for (int32_t i = r.first; i <= r.last;) {
        int32_t j = i;
        while (j < r.last && IsStraightRun(&s[i], &s[j + 1], q)) ++j;
        if (j > i) {
            const int32_t x = s[i].x0, y = s[i].y0;
            // The merged segments shrink to points at the stretch's start and the last one takes
            // over the full length: (0,0)-(10,0) and (10,0)-(20,0) become (0,0)-(0,0) and
            // (0,0)-(20,0). The number of segments stays the same, so run indices remain valid and
            // neighbouring ends still meet.
            for (int32_t k = i; k < j; ++k) s[k] = {x, y, x, y};
            s[j].x0 = x;
            s[j].y0 = y;
        }
        i = j + 1;
    }
}

// Compares each remaining segment with the next one that is not deleted. A joined segment goes on
// as the left one with its new length: sides of 12 and 16 at a right angle (28 together) become
// one of 20, which can still take a neighbour of 12, as 32 is within the default tolerance.
void MergeShortSegments(Segment* s, const SegmentRun& r, const OptimizerParameters& q) {
    int32_t a = r.first;
    while (a <= r.last && IsDeleted(s[a])) ++a;
    while (a <= r.last) {
        int32_t b = a + 1;
        while (b <= r.last && IsDeleted(s[b])) ++b;
        if (b > r.last) return;
        if (Length(s[a]) + Length(s[b]) <= q.joinTolerance) {
            const int32_t x = s[a].x0, y = s[a].y0;
            // Deleted segments between the two move to the same point, which keeps the run
            // connected.
            for (int32_t k = a; k < b; ++k) s[k] = {x, y, x, y};
            s[b].x0 = x;
            s[b].y0 = y;
        }
        a = b;
    }
}

void CloseRun(Segment* s, SegmentRun& r, const OptimizerParameters& q) {
    const Segment& start = s[r.first];
    Segment& end = s[r.last];
    // A gap of exactly the snap distance still closes: 16 units square to 256. Beyond it the run
    // stays open and gets no entry candidates.
    if (SquaredDistance(end.x1, end.y1, start.x0, start.y0) > q.snapDistance2) return;
    end.x1 = start.x0;
    end.y1 = start.y0;
    r.state = kClosedRun;
    // Ranked only after the end has moved, because closing can change the last segment's
    // steepness. On equal steepness the earlier segment keeps its slot.
    for (int32_t k = r.first; k <= r.last; ++k) {
        const double steepness = Steepness(s[k]);
        int m = 0;
        while (m < kEntryCandidates && r.entry[m] != kNoSegment && !(steepness > r.steepness[m])) ++m;
        if (m == kEntryCandidates) continue;
        // Shifts from the back so that nothing is overwritten before it is copied: 5, 3 with a new
        // 4 becomes 5, 4, 3. With all slots taken, the least steep drops out.
        for (int t = kEntryCandidates - 1; t > m; --t) {
            r.entry[t] = r.entry[t - 1];
            r.steepness[t] = r.steepness[t - 1];
        }
        r.entry[m] = k;
        r.steepness[m] = steepness;
    }
}

void MeasureClosedRun(const Segment* s, SegmentRun& r) {
    r.minX = r.maxX = s[r.first].x0;
    r.minY = r.maxY = s[r.first].y0;
    for (int32_t k = r.first; k <= r.last; ++k) {
        r.minX = std::min({r.minX, s[k].x0, s[k].x1});
        r.minY = std::min({r.minY, s[k].y0, s[k].y1});
        r.maxX = std::max({r.maxX, s[k].x0, s[k].x1});
        r.maxY = std::max({r.maxY, s[k].y0, s[k].y1});
    }
    // A run whose bounds hold another's is never smaller by this measure, so after sorting by size
    // a container of different size stands later. LinkContainedRuns depends on that.
    r.size = (r.maxX - r.minX) + (r.maxY - r.minY);
}

// Open runs are not measured and all have size 0, so the stable sort leaves them in the order they
// were chained.
void SortRuns(SegmentRun* runs, int32_t count) { std::stable_sort(runs, runs + count, CompareRuns); }

}  // namespace

double Steepness(const Segment& s) {
    // Widened before subtracting, as the difference of two 32-bit coordinates may not fit 32 bits.
    // A segment from (0,0) to (10,40) gives 4.0, a deleted one 0.
    const int64_t dx = Abs(int64_t{s.x1} - s.x0), dy = Abs(int64_t{s.y1} - s.y0);
    if (dx == 0) return dy == 0 ? 0.0 : kVerticalSteepness;
    return static_cast<double>(dy) / static_cast<double>(dx);
}

int64_t SquaredDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    // 64 bits are needed well within the coordinate range: 50000 units already square to
    // 2500000000.
    const int64_t dx = int64_t{ax} - bx, dy = int64_t{ay} - by;
    return dx * dx + dy * dy;
}

bool IsDeleted(const Segment& s) { return s.x0 == s.x1 && s.y0 == s.y1; }

void ReverseSegment(Segment& s) {
    std::swap(s.x0, s.x1);
    std::swap(s.y0, s.y1);
}

void SwapSegments(Segment& a, Segment& b) { std::swap(a, b); }

int ChainSegments(Segment* s, int32_t count, const OptimizerParameters& q, WorkMemory& memory) {
    if (count < 2) return 1;
    // Segments move as they are chained; the index knows them by their first
    // place. Their ends do not change while they wait to be chained.
    WorkArray<IndexedPoint> points;
    // `placeOf` tells where an original segment stands now and `idAt` which original stands at a
    // place. They must stay inverse to each other, so a swap of segments updates both.
    WorkArray<int32_t> placeOf, idAt;
    NearestPointIndex index;
    if (!points.Allocate(memory, size_t(count) * kPointsPerSegment) || !placeOf.Allocate(memory, count) ||
        !idAt.Allocate(memory, count)) {
        return 0;
    }
    for (int32_t k = 0; k < count; ++k) {
        // Segment 3 gets points 6 (start) and 7 (end); OwnerOf and IsEnd undo this numbering.
        points[2 * k] = {s[k].x0, s[k].y0, 2 * k};
        points[2 * k + 1] = {s[k].x1, s[k].y1, 2 * k + 1};
        placeOf[k] = idAt[k] = k;
    }
    if (!index.Build(points.data(), count * kPointsPerSegment, memory)) return 0;
    // At the same distance the earlier segment wins, and of one segment its start.
    const auto earlier = [&](int32_t a, int32_t b) {
        const int32_t pa = placeOf[OwnerOf(a)], pb = placeOf[OwnerOf(b)];
        return pa != pb ? pa < pb : !IsEnd(a) && IsEnd(b);
    };
    // A segment that starts exactly there is taken at once, the earliest of them.
    const auto startFirst = [&](int32_t a, int32_t b) {
        if (IsEnd(a) != IsEnd(b)) return !IsEnd(a);
        return placeOf[OwnerOf(a)] < placeOf[OwnerOf(b)];
    };
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t id = idAt[i];
        // Taking out both ends keeps a segment from following itself. Earlier places were taken
        // out in their own turn, so whatever is found stands after `i`.
        index.Remove(2 * id);
        index.Remove(2 * id + 1);
        const int32_t x = s[i].x1, y = s[i].y1;
        int32_t found = index.Nearest(x, y, 0, startFirst);
        // An end found at distance 0 means that no start lies there, so the wider search decides,
        // with place in the array breaking ties.
        if (found < 0 || IsEnd(found)) found = index.Nearest(x, y, q.snapDistance2, earlier);
        // With nothing in reach the segment already at i + 1 stays there, and the gap before it
        // later starts a new run.
        if (found < 0) continue;
        const int32_t j = placeOf[OwnerOf(found)];
        Segment& next = s[j];
        // Must come before the snapping, which moves the start. The index still holds the old
        // coordinates, but the next round removes these two points before it searches.
        if (IsEnd(found)) ReverseSegment(next);
        next.x0 = x;
        next.y0 = y;
        if (j != i + 1) {
            SwapSegments(s[i + 1], s[j]);
            std::swap(idAt[i + 1], idAt[j]);
            placeOf[idAt[i + 1]] = i + 1;
            placeOf[idAt[j]] = j;
        }
    }
    return 1;
}

bool IsStraightRun(const Segment* first, const Segment* last, const OptimizerParameters& q) {
    const int32_t x0 = first->x0, y0 = first->y0, xe = last->x1, ye = last->y1;
    const int64_t dx = int64_t{xe} - x0, dy = int64_t{ye} - y0;
    const double chord = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const int64_t direct = Abs(dx) + Abs(dy);
    for (const Segment* s = first + 1; s <= last; ++s) {
        const int64_t x = s->x0, y = s->y0;
        // A stretch that comes back to its start has no direction to measure against, so its inner
        // points must then lie within the snap distance of that start.
        if (chord > 0.0) {
            // The cross product is the distance from the line times the chord, which saves a
            // division: on a chord from (0,0) to (100,0) the point (50,9) gives 900, more than 100
            // x 8, and is refused, while (50,8) passes.
            const int64_t off = Abs(dy * (x - x0) - dx * (y - y0));
            if (static_cast<double>(off) > chord * q.straightTolerance) return false;
            // Catches points that lie on the line but beyond the chord's ends, which the test
            // above cannot see. Inside the chord's box the sum is 0; on a chord from (0,0) to
            // (100,0) the point (110,0) gives 110 + 10 - 100 = 20 and is refused.
            const int64_t detour = Abs(x - x0) + Abs(ye - y) + Abs(xe - x) + Abs(y - y0) - direct;
            if (static_cast<double>(detour) > q.detourTolerance) return false;
        } else if (SquaredDistance(s->x0, s->y0, x0, y0) > q.snapDistance2) {
            return false;
        }
    }
    return true;
}

bool CompareRuns(const SegmentRun& a, const SegmentRun& b) {
    return a.state != b.state ? a.state < b.state : a.size < b.size;
}

void ReverseRun(Segment* s, const SegmentRun& r) {
    std::reverse(s + r.first, s + r.last + 1);
    for (int32_t k = r.first; k <= r.last; ++k) ReverseSegment(s[k]);
}

void EnterClosedRun(Segment* s, const SegmentRun& r, int32_t segment, bool fromEnd) {
    if (fromEnd) {
        ReverseRun(s, r);
        // Reversal mirrors the position within the run: in a run from 10 to 14, segment 11 moves
        // to 13.
        segment = r.first + r.last - segment;
    }
    // Only a closed run stays connected through this, as its last end meets its first start. The
    // run's entry indices no longer fit the moved segments afterwards.
    std::rotate(s + r.first, s + segment, s + r.last + 1);
}

int OrderOpenRuns(Segment* s, SegmentRun* runs, int32_t count, OptimizerParameters& q, WorkMemory& memory) {
    // Needs the runs sorted by CompareRuns, with the open ones in front.
    int32_t open = 0;
    while (open < count && runs[open].state == kOpenRun) ++open;
    if (open == 0) return 1;
    WorkArray<IndexedPoint> points;
    NearestPointIndex index;
    if (!points.Allocate(memory, size_t(open) * kPointsPerSegment)) return 0;
    for (int32_t r = 0; r < open; ++r) {
        points[2 * r] = {s[runs[r].first].x0, s[runs[r].first].y0, 2 * r};
        points[2 * r + 1] = {s[runs[r].last].x1, s[runs[r].last].y1, 2 * r + 1};
    }
    if (!index.Build(points.data(), open * kPointsPerSegment, memory)) return 0;
    // At the same distance a start beats an end, then the earlier run wins.
    const auto better = [](int32_t a, int32_t b) {
        if (IsEnd(a) != IsEnd(b)) return !IsEnd(a);
        return a < b;
    };
    for (int32_t n = 0; n < open; ++n) {
        const int32_t found = index.Nearest(q.x, q.y, kAnyDistance, better);
        if (found < 0) break;
        SegmentRun& r = runs[OwnerOf(found)];
        index.Remove(OwnerOf(found) * 2);
        index.Remove(OwnerOf(found) * 2 + 1);
        // Reversed first, so that the last segment's end read below is where the head really
        // stops.
        if (IsEnd(found)) ReverseRun(s, r);
        r.state = q.order++;
        q.x = s[r.last].x1;
        q.y = s[r.last].y1;
    }
    return 1;
}

void LinkContainedRuns(SegmentRun* runs, int32_t count) {
    for (int32_t i = 0; i < count; ++i) runs[i].parent = runs[i].child = runs[i].sibling = kNoRun;
    for (int32_t i = 0; i < count; ++i) {
        if (runs[i].state != kClosedRun) continue;
        // Runs are sorted by size, so the first later one that holds this run is also the
        // smallest. Bounds alone are compared, not the outlines themselves.
        for (int32_t j = i + 1; j < count; ++j) {
            if (runs[j].state != kClosedRun || !Contains(runs[j], runs[i])) continue;
            runs[i].parent = j;
            runs[i].sibling = runs[j].child;
            runs[j].child = i;
            break;
        }
    }
}

int OrderClosedRuns(Segment* s, SegmentRun* runs, int32_t count, OptimizerParameters& q, WorkMemory& memory) {
    WorkArray<int32_t> waiting;  // children not yet ordered, by run
    if (!waiting.Allocate(memory, size_t(count))) return 0;
    int32_t candidates = 0;
    for (int32_t r = 0; r < count; ++r) {
        if (runs[r].state != kClosedRun) continue;
        if (runs[r].parent != kNoRun) ++waiting[runs[r].parent];
    }
    for (int32_t r = 0; r < count; ++r) {
        // Must select the same runs as the filling loop below, since the arrays are sized from
        // this count, two points for each candidate.
        if (runs[r].state == kClosedRun && waiting[r] == 0) candidates += EntryCount(runs[r]);
    }
    // Runs that hold no other run wait in the index until they are ordered;
    // a run that holds others is ordered right after the last of them.
    WorkArray<IndexedPoint> points;
    WorkArray<EntryPoint> entries;
    NearestPointIndex index;
    if (!points.Allocate(memory, size_t(candidates) * 2) ||
        !entries.Allocate(memory, size_t(candidates) * 2)) {
        return 0;
    }
    int32_t n = 0;
    WorkArray<int32_t> firstPoint;
    if (!firstPoint.Allocate(memory, size_t(count))) return 0;
    for (int32_t r = 0; r < count; ++r) {
        if (runs[r].state != kClosedRun || waiting[r] != 0) continue;
        // A run's points are numbered without gaps, so this and EntryCount are enough to remove
        // them all.
        firstPoint[r] = n;
        for (int k = 0; k < EntryCount(runs[r]); ++k) {
            const Segment& c = s[runs[r].entry[k]];
            for (int32_t end = 0; end < 2; ++end) {
                entries[n] = {r, k, end};
                points[n] = {end ? c.x1 : c.x0, end ? c.y1 : c.y0, n};
                ++n;
            }
        }
    }
    if (!index.Build(points.data(), n, memory)) return 0;
    // At the same distance a start beats an end, then the earlier run, then
    // the steeper candidate.
    const auto better = [&](int32_t a, int32_t b) {
        if (entries[a].end != entries[b].end) return entries[a].end < entries[b].end;
        // Points were numbered by run, then by candidate from the steepest, so the lower number
        // settles both remaining ties.
        return a < b;
    };
    int32_t forced = kNoRun;
    for (;;) {
        int32_t r = kNoRun, k = 0;
        bool fromEnd = false;
        if (forced != kNoRun) {
            // A run that held others was never put in the index, so its own candidates are
            // searched here, with the tie rules of `better`: a start replaces an equally near end,
            // but not the other way round.
            r = forced;
            int64_t best = kAnyDistance;
            for (int m = 0; m < EntryCount(runs[r]); ++m) {
                const Segment& c = s[runs[r].entry[m]];
                const int64_t ds = SquaredDistance(c.x0, c.y0, q.x, q.y);
                const int64_t de = SquaredDistance(c.x1, c.y1, q.x, q.y);
                if (ds < best || (ds == best && fromEnd)) {
                    best = ds;
                    k = m;
                    fromEnd = false;
                }
                if (de < best) {
                    best = de;
                    k = m;
                    fromEnd = true;
                }
            }
        } else {
            const int32_t found = index.Nearest(q.x, q.y, kAnyDistance, better);
            if (found < 0) break;
            r = entries[found].run;
            k = entries[found].candidate;
            fromEnd = entries[found].end != 0;
            const int32_t runPoints = 2 * EntryCount(runs[r]);
            // Every candidate has to go, or the run would be found again through another one and
            // ordered twice.
            for (int32_t m = 0; m < runPoints; ++m) index.Remove(firstPoint[r] + m);
        }
        OrderClosed(s, runs[r], k, fromEnd, q);
        forced = kNoRun;
        const int32_t parent = runs[r].parent;
        // The last contained run releases its container, which is taken next wherever the head is.
        // With A inside B inside C, ordering A forces B, and B then forces C.
        if (parent != kNoRun && --waiting[parent] == 0) {
            runs[parent].child = kNoRun;
            forced = parent;
        }
    }
    return 1;
}

void SortRunsByOrder(SegmentRun* runs, int32_t count) {
    std::stable_sort(runs, runs + count,
                     [](const SegmentRun& a, const SegmentRun& b) { return a.state < b.state; });
}

int32_t FormRuns(Segment* s, int32_t count, const OptimizerParameters& q, SegmentRun* runs, int32_t limit) {
    const int32_t n = SplitRuns(s, count, runs, limit);
    if (n < 0) return -1;
    // Closing works on the merged segments and may move the last end, so the bounds are measured
    // only after it.
    for (int32_t r = 0; r < n; ++r) {
        MergeStraightStretches(s, runs[r], q);
        MergeShortSegments(s, runs[r], q);
        CloseRun(s, runs[r], q);
        if (runs[r].state == kClosedRun) MeasureClosedRun(s, runs[r]);
    }
    SortRuns(runs, n);
    return n;
}

int32_t MergeSegments(Segment* s, int32_t count, OptimizerParameters& q, SegmentRun* runs, int32_t limit,
                      WorkMemory& memory) {
    // Linking and ordering use positions in `runs`, so the final sort must come last; parent,
    // child and sibling no longer point to the right runs after it. When memory runs out, the
    // segments may already be merged and partly reordered.
    const int32_t n = FormRuns(s, count, q, runs, limit);
    if (n < 0 || !OrderOpenRuns(s, runs, n, q, memory)) return -1;
    LinkContainedRuns(runs, n);
    if (!OrderClosedRuns(s, runs, n, q, memory)) return -1;
    SortRunsByOrder(runs, n);
    return n;
}

}  // namespace klv
