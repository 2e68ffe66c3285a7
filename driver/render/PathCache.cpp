#include "driver/render/PathCache.h"

#include <cstring>

namespace klv {
namespace {

PathRecord& Open(PDEV& p) { return PathAt(p, p.cPaths); }

void StorePoint(PathRecord& r, int32_t pen, int32_t x, int32_t y) {
    if (r.iPathCount == 0) r.iPenIndex = pen;
    r.X[r.iPathCount] = x;
    r.Y[r.iPathCount] = y;
    ++r.iPathCount;
}

// The open record is full: the path goes on in a new record linked to it.
bool ContinueInNewRecord(PDEV& p) {
    if (!NewPath(p)) return false;
    Open(p).bLinkWithPrevious = 1;
    return true;
}

}  // namespace

void ClearPathCache(PDEV& p) {
    if (!p.pKLVPath) return;
    std::memset(p.pKLVPath, 0, sizeof(PathRecord) * kPathRecords);
    p.cPaths = 1;
    p.bPathsDropped = 0;
}

int NewPath(PDEV& p) {
    if (!p.pKLVPath || p.cPaths < 1) return 0;
    PathRecord& open = Open(p);
    if (open.iPathCount == 0) {
        open.bLinkWithPrevious = 0;
        return 1;
    }
    if (p.cPaths >= kLastPathRecord) {
        // Nothing more fits this page; the vector band fails the page rather
        // than engrave part of its vectors.
        p.bPathsDropped = 1;
        return 0;
    }
    p.cPaths += 1;
    PathRecord& next = Open(p);
    next.iPathCount = 0;
    next.bLinkWithPrevious = 0;
    return 1;
}

// Once a path has been refused the page is lost; later points are refused
// too rather than joined to whatever path is still open.
bool Refuses(const PDEV& p) { return !p.pKLVPath || p.cPaths < 1 || p.bPathsDropped; }

int AppendPathVertex(PDEV& p, int32_t pen, int32_t x, int32_t y) {
    if (Refuses(p)) return 0;
    if (Open(p).iPathCount >= kPathRecordPoints && !ContinueInNewRecord(p)) return 0;
    StorePoint(Open(p), pen, x, y);
    return 1;
}

int ResumePreviousPath(PDEV& p, int32_t pen, int32_t x, int32_t y) {
    if (!p.pKLVPath || p.cPaths < 2) return 0;
    const PathRecord& open = Open(p);
    if (open.iPathCount != 0 || open.bLinkWithPrevious) return 0;
    const PathRecord& previous = PathAt(p, p.cPaths - 1);
    const int32_t last = previous.iPathCount - 1;
    if (last < 0 || previous.iPenIndex != pen || previous.X[last] != x || previous.Y[last] != y) return 0;
    p.cPaths -= 1;
    return 1;
}

int AddPathVertex(PDEV& p, int32_t pen, int32_t x, int32_t y) {
    if (Refuses(p)) return 0;
    if (ResumePreviousPath(p, pen, x, y)) return 1;
    const PathRecord& open = Open(p);
    if (open.iPathCount > 0 && open.iPenIndex != pen && p.cPaths > 1) {
        // The colour changed inside the path: the new pen's path starts
        // where the old pen's ended.
        const int32_t lastX = open.X[open.iPathCount - 1];
        const int32_t lastY = open.Y[open.iPathCount - 1];
        if (!NewPath(p)) return 0;
        StorePoint(Open(p), pen, lastX, lastY);
    } else if (open.iPathCount >= kPathRecordPoints && !ContinueInNewRecord(p)) {
        return 0;
    }
    return AppendPathVertex(p, pen, x, y);
}

int ClosePath(PDEV& p, int32_t pen) {
    if (!p.pKLVPath || p.cPaths < 1) return 0;
    int32_t last = p.cPaths;
    while (last > 1 && PathAt(p, last).iPathCount == 0 && PathAt(p, last).bLinkWithPrevious) --last;
    const PathRecord& end = PathAt(p, last);
    if (end.iPathCount == 0) return 0;
    int32_t first = last;
    while (first > 1 && PathAt(p, first).bLinkWithPrevious) --first;
    const PathRecord& start = PathAt(p, first);
    const int32_t x = start.X[0], y = start.Y[0];
    if (x != end.X[end.iPathCount - 1] || y != end.Y[end.iPathCount - 1]) AddPathVertex(p, pen, x, y);
    NewPath(p);
    return 1;
}

int32_t NextPathGroup(const PDEV& p, int32_t index) {
    ++index;
    while (index < p.cPaths && PathAt(p, index).bLinkWithPrevious) ++index;
    return index < p.cPaths ? index : p.cPaths;
}

int32_t GroupPointCount(const PDEV& p, int32_t index) {
    if (index >= p.cPaths) return 0;
    int32_t n = PathAt(p, index).iPathCount;
    for (int32_t i = index + 1; i < p.cPaths && PathAt(p, i).bLinkWithPrevious; ++i)
        n += PathAt(p, i).iPathCount;
    return n;
}

}  // namespace klv
