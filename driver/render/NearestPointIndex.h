#pragma once
// Which of a fixed set of points lies nearest to a place: a k-d tree over the
// points, built once, from which points are only ever removed. The vector
// optimiser asks it where the plain rules would compare every candidate with
// every other; it finds the same point because it never gives up a subtree
// that could hold one at the same distance, and lets the caller break ties.
#include <cstdint>

#include "driver/render/WorkMemory.h"

namespace klv {

struct IndexedPoint {
    int32_t x;
    int32_t y;
    int32_t id;  // the caller's name for the point, 0..count - 1
};

class NearestPointIndex {
public:
    // Takes a copy of the points; false when the memory is not there.
    bool Build(const IndexedPoint* points, int32_t count, WorkMemory& memory);
    void Remove(int32_t id);

    // The point, not removed, nearest to (x, y) with a squared distance of
    // at most `limit`; at the same distance the one for which `better(a, b)`
    // says a beats b. -1 when there is none.
    template <typename Better>
    int32_t Nearest(int32_t x, int32_t y, int64_t limit, Better better) const {
        Search<Better> search{*this, x, y, limit, better, -1, INT64_MAX};
        search.Visit(0, count_, 0);
        return search.bestId;
    }

private:
    struct Box {
        int32_t minX, minY, maxX, maxY;
    };

    static int64_t Square(int64_t v) { return v * v; }
    static int64_t BoxDistance(const Box& b, int32_t x, int32_t y) {
        const int64_t dx = x < b.minX ? int64_t{b.minX} - x : (x > b.maxX ? int64_t{x} - b.maxX : 0);
        const int64_t dy = y < b.minY ? int64_t{b.minY} - y : (y > b.maxY ? int64_t{y} - b.maxY : 0);
        return dx * dx + dy * dy;
    }

    template <typename Better>
    struct Search {
        const NearestPointIndex& index;
        int32_t x, y;
        int64_t limit;
        Better& better;
        int32_t bestId;
        int64_t bestDistance;

        // The subtree of positions [lo, hi) split at its middle on X (even
        // depth) or Y (odd depth).
        void Visit(int32_t lo, int32_t hi, int32_t depth) {
            if (lo >= hi) return;
            const int32_t mid = lo + (hi - lo) / 2;
            if (index.alive_[mid] == 0) return;
            const int64_t reach = BoxDistance(index.boxes_[mid], x, y);
            if (reach > limit || reach > bestDistance) return;
            const IndexedPoint& p = index.points_[mid];
            if (!index.removed_[mid]) {
                const int64_t d = Square(int64_t{p.x} - x) + Square(int64_t{p.y} - y);
                if (d <= limit && (d < bestDistance || (d == bestDistance && better(p.id, bestId)))) {
                    bestDistance = d;
                    bestId = p.id;
                }
            }
            const bool lowerFirst = (depth & 1) ? y <= p.y : x <= p.x;
            if (lowerFirst) {
                Visit(lo, mid, depth + 1);
                Visit(mid + 1, hi, depth + 1);
            } else {
                Visit(mid + 1, hi, depth + 1);
                Visit(lo, mid, depth + 1);
            }
        }
    };

    void Arrange(int32_t lo, int32_t hi, int32_t depth);

    int32_t count_ = 0;
    WorkArray<IndexedPoint> points_;  // in tree order: each subtree's middle is its root
    WorkArray<Box> boxes_;            // the bounds of the subtree rooted at each position
    WorkArray<int32_t> alive_;        // points of that subtree not removed
    WorkArray<uint8_t> removed_;
    WorkArray<int32_t> positionOf_;  // by id
};

}  // namespace klv
