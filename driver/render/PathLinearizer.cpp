/*
 * Thins the cached paths in one pass. Each group is flattened into one run of points, the points
 * that add no shape are marked, and the rest are packed into fresh records held in a list. The
 * cache is only read while that list grows, and is cleared and refilled once every group has
 * succeeded. That order is what lets a failed allocation leave the page's paths intact.
 */
#include "driver/render/PathLinearizer.h"

#include <cstdlib>
#include <new>

#include "driver/render/PathCache.h"

namespace klv {
namespace {

// Returned in place of a distance so that the point compares as above the tolerance and is kept.
constexpr double kOutsideBox = 3.4e38;

// Both ends count as inside, and a and b may come in either order.
bool Between(int32_t v, int32_t a, int32_t b) { return a <= b ? a <= v && v <= b : b <= v && v <= a; }

// One rebuilt group, in the list the pass keeps until every group is done.
struct PathListNode {
    WorkArray<PathRecord> records;
    PathListNode* next = nullptr;
};

PathListNode* NewPathListNode() { return new (std::nothrow) PathListNode; }

void DeletePathList(PathListNode* list) {
    while (list) {
        PathListNode* next = list->next;
        delete list;
        list = next;
    }
}

// Owns the list for the length of the pass.
class PathList {
public:
    PathList() = default;
    ~PathList() { DeletePathList(head_); }
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;

    // Takes over the records' memory; the list frees it when the pass ends, whether it succeeded
    // or not.
    bool Append(WorkArray<PathRecord>&& records) {
        PathListNode* node = NewPathListNode();
        if (!node) return false;
        node->records = static_cast<WorkArray<PathRecord>&&>(records);
        *(tail_ ? &tail_->next : &head_) = node;
        tail_ = node;
        // Counts records, not groups, because the total becomes the cache's new cPaths.
        total_ += static_cast<int32_t>(node->records.size());
        return true;
    }
    int32_t Total() const { return total_; }
    const PathListNode* Head() const { return head_; }

private:
    PathListNode* head_ = nullptr;
    PathListNode* tail_ = nullptr;
    int32_t total_ = 0;
};

// The list's records into the cache from record 1 on.
void CopyPathListToArray(PDEV& p, const PathList& list) {
    // The copy needs no bounds check: a group never comes back with more records than it spanned,
    // since its points only get fewer and are packed 32 to a record.
    int32_t at = 1;
    for (const PathListNode* node = list.Head(); node; node = node->next) {
        for (size_t i = 0; i < node->records.size(); ++i) PathAt(p, at++) = node->records[i];
    }
}

}  // namespace

// `available` bounds the walk over linked records, so it must not reach past the last record in
// use. An empty first record succeeds with a count of 0.
bool GenerateCoordsFromPath(const PathRecord* first, int32_t available, WorkMemory& memory,
                            WorkArray<PathCoord>& coords, int32_t& count, int32_t& records) {
    count = records = 0;
    coords.Reset();
    if (available <= 0 || first->iPathCount <= 0) return true;
    records = 1;
    int32_t points = first->iPathCount;
    while (records < available && first[records].bLinkWithPrevious) points += first[records++].iPathCount;
    if (!coords.Allocate(memory, static_cast<size_t>(points))) return false;
    for (int32_t r = 0; r < records; ++r) {
        for (int32_t i = 0; i < first[r].iPathCount; ++i) coords[count++] = {first[r].X[i], first[r].Y[i], 0};
    }
    return true;
}

double PointLineDistance(const PathCoord& p, const PathCoord& a, const PathCoord& b) {
    // Keeps the turning point of a stroke that doubles back: from (0,0) to (10,0) and back to
    // (5,0), the middle point is on the line but outside the box.
    if (!Between(p.x, a.x, b.x) || !Between(p.y, a.y, b.y)) return kOutsideBox;
    const int64_t dx = int64_t{b.x} - a.x;
    // Avoids dividing by zero; the box test has already forced p.x to equal a.x here, so the
    // result is 0.
    if (dx == 0) return static_cast<double>(std::llabs(int64_t{p.x} - a.x));
    // |p.y - (a.y + (p.x - a.x) dy / dx)|, worked in integers up to one division.
    const int64_t off = (int64_t{p.y} - a.y) * dx - (int64_t{p.x} - a.x) * (int64_t{b.y} - a.y);
    // For a line from (0,0) to (10,20) and p at (5,12), off is 12 * 10 - 5 * 20 = 20, and 20 / 10
    // gives 2: the line passes Y 10 at that X.
    return static_cast<double>(std::llabs(off)) / static_cast<double>(std::llabs(dx));
}

// With tolerance 0, the path (0,0) (10,0) (20,0) (20,10) loses (10,0). The anchor stays at (0,0),
// from where (20,0) lies 10 off the line to (20,10), so it is kept as a corner.
void LinearizePath(double tolerance, PathCoord* c, int32_t count) {
    int32_t anchor = 0;
    for (int32_t i = 1; i + 1 < count; ++i) {
        // A point that lies on the way from its anchor to its successor adds
        // nothing to the shape; any other point (a corner) stays and anchors
        // the next test.
        if (PointLineDistance(c[i], c[anchor], c[i + 1]) <= tolerance) {
            c[i].removed = 1;
        } else {
            anchor = i;
        }
    }
}

bool GeneratePathFromCoords(const PathCoord* c, int32_t count, int32_t pen, WorkMemory& memory,
                            WorkArray<PathRecord>& records) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) kept += c[i].removed ? 0 : 1;
    // Rounds up: 32 kept points need one record, 33 need two.
    const int32_t needed = (kept + kPathRecordPoints - 1) / kPathRecordPoints;
    if (!records.Allocate(memory, static_cast<size_t>(needed))) return false;
    int32_t r = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (c[i].removed) continue;
        if (r < 0 || records[r].iPathCount == kPathRecordPoints) {
            PathRecord& next = records[++r];
            next.iPenIndex = pen;
            next.bLinkWithPrevious = r > 0 ? 1 : 0;
        }
        PathRecord& rec = records[r];
        rec.X[rec.iPathCount] = c[i].x;
        rec.Y[rec.iPathCount] = c[i].y;
        // Counts up from what the allocation holds, so new records must start out zeroed.
        ++rec.iPathCount;
    }
    return true;
}

int KLVPathLinearize(PDEV& p, WorkMemory& memory) {
    if (p.flAbort != 0 || !p.pKLVPath || p.cPaths <= 1) return 1;
    const double tolerance = p.DevMode.LinearDeviationSteps;
    PathList list;
    // The cache is walked once per pen, so the rebuilt paths are sorted by pen but keep their old
    // order within a pen.
    for (int32_t pen = kFirstPen; pen <= kLastPen; ++pen) {
        for (int32_t g = 1; g < p.cPaths; g = NextPathGroup(p, g)) {
            if (PathAt(p, g).iPenIndex != pen) continue;
            WorkArray<PathCoord> coords;
            WorkArray<PathRecord> records;
            int32_t count = 0, spanned = 0;
            // Running out for any group fails the pass before the cache is
            // touched: a page never loses paths to a shortage.
            if (!GenerateCoordsFromPath(&PathAt(p, g), p.cPaths - g, memory, coords, count, spanned))
                return 0;
            if (count == 0) continue;
            LinearizePath(tolerance, coords.data(), count);
            if (!GeneratePathFromCoords(coords.data(), count, pen, memory, records)) return 0;
            if (!list.Append(static_cast<WorkArray<PathRecord>&&>(records))) return 0;
        }
    }
    ClearPathCache(p);
    CopyPathListToArray(p, list);
    // One past the last record copied, which leaves an empty open record for the next path.
    p.cPaths = list.Total() + 1;
    return 1;
}

}  // namespace klv
