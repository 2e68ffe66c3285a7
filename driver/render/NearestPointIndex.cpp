/*
 * Orders the points as a k-d tree without links: the range [lo, hi) has its root at lo + (hi - lo)
 * / 2 and a subtree on either side. Arrange, Remove and the header's search each work out that
 * middle themselves, so the formula must stay the same in all three. Removing a point moves
 * nothing; it sets a flag and lowers counts.
 */
#include "driver/render/NearestPointIndex.h"

#include <algorithm>

namespace klv {

bool NearestPointIndex::Build(const IndexedPoint* points, int32_t count, WorkMemory& memory) {
    // Stays zero until the arrays are filled, so after a failed Build Remove and Nearest do
    // nothing.
    count_ = 0;
    const auto n = static_cast<size_t>(count > 0 ? count : 0);
    if (!points_.Allocate(memory, n) || !boxes_.Allocate(memory, n) || !alive_.Allocate(memory, n) ||
        !removed_.Allocate(memory, n) || !positionOf_.Allocate(memory, n)) {
        return false;
    }
    if (n == 0) return true;
    std::copy(points, points + n, points_.data());
    count_ = count;
    Arrange(0, count_, 0);
    // The ids index this array, so they must be distinct and below count.
    for (int32_t i = 0; i < count_; ++i) positionOf_[static_cast<size_t>(points_[i].id)] = i;
    return true;
}

void NearestPointIndex::Arrange(int32_t lo, int32_t hi, int32_t depth) {
    if (lo >= hi) return;
    const int32_t mid = lo + (hi - lo) / 2;
    IndexedPoint* first = points_.data() + lo;
    Box box{first->x, first->y, first->x, first->y};
    for (int32_t i = lo; i < hi; ++i) {
        box.minX = std::min(box.minX, points_[i].x);
        box.minY = std::min(box.minY, points_[i].y);
        box.maxX = std::max(box.maxX, points_[i].x);
        box.maxY = std::max(box.maxY, points_[i].y);
    }
    const bool onY = depth & 1;
    // Points equal on the split axis may land on either side; the search prunes by box, not by
    // split value.
    std::nth_element(
        first, points_.data() + mid, points_.data() + hi,
        [onY](const IndexedPoint& a, const IndexedPoint& b) { return onY ? a.y < b.y : a.x < b.x; });
    boxes_[mid] = box;
    alive_[mid] = hi - lo;
    Arrange(lo, mid, depth + 1);
    Arrange(mid + 1, hi, depth + 1);
}

void NearestPointIndex::Remove(int32_t id) {
    if (id < 0 || id >= count_) return;
    const int32_t at = positionOf_[static_cast<size_t>(id)];
    if (removed_[at]) return;
    removed_[at] = 1;
    // Every subtree holding the point loses one: with 7 points, position 5 lowers the counts at 3
    // and then 5.
    int32_t lo = 0, hi = count_;
    for (;;) {
        const int32_t mid = lo + (hi - lo) / 2;
        --alive_[mid];
        if (at == mid) return;
        if (at < mid)
            hi = mid;
        else
            lo = mid + 1;
    }
}

}  // namespace klv
