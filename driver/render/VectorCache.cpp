/*
 * Copies a path into the PDEV's path cache, piece by piece. VectorCache sets up one transform and
 * feeds each piece to a FigureWriter, which turns its points into cache coordinates, adds them
 * under the given pen, and closes and ends figures as the piece's flags say.
 */
#include "driver/render/VectorCache.h"

#include "driver/render/PathCache.h"
#include "driver/render/PathTransform.h"
#include "driver/render/VectorPathSource.h"

namespace klv {
namespace {

// Walks back from the newest record, passing over empty ones only while they link to the one
// before, so the comparison stays within the same path group.
bool LastPointIs(const PDEV& p, PathPoint q) {
    for (int32_t i = p.cPaths; i >= 1; --i) {
        const PathRecord& r = PathAt(p, i);
        if (r.iPathCount > 0) return r.X[r.iPathCount - 1] == q.x && r.Y[r.iPathCount - 1] == q.y;
        if (!r.bLinkWithPrevious) return false;
    }
    return false;
}

// One subpath as it is enumerated piece by piece.
class FigureWriter {
public:
    FigureWriter(PDEV& p, int32_t pen) : p_(p), pen_(pen) {}

    void Piece(const PathTransform& t, const FixPoint* points, uint32_t count, uint32_t flags) {
        if (points && count > 0) {
            const PathPoint first = TransformPathPoint(t, points[0].x, points[0].y);
            if (flags & kPathBeginsFigure) {
                NewPath(p_);
                start_ = first;
                // A figure that starts where the pen's previous path ended
                // carries that path on.
                const int32_t open = p_.cPaths;
                AddPathVertex(p_, pen_, first.x, first.y);
                // Joining the earlier path lowers the count: if cPaths is 5 before the vertex and
                // 4 after it, the figure was resumed.
                resumed_ = p_.cPaths < open;
            } else {
                AddPathVertex(p_, pen_, first.x, first.y);
            }
            for (uint32_t i = 1; i < count; ++i) {
                const PathPoint q = TransformPathPoint(t, points[i].x, points[i].y);
                AppendPathVertex(p_, pen_, q.x, q.y);
            }
        }
        // Tested outside the point check, so a piece without points can still end its figure.
        if (flags & kPathEndsFigure) End((flags & kPathClosesFigure) != 0);
    }

private:
    void End(bool closed) {
        if (closed && resumed_) {
            // The path group began before this figure: close the figure on
            // its own first point, not on the group's.
            if (!LastPointIs(p_, start_)) AddPathVertex(p_, pen_, start_.x, start_.y);
        } else if (closed) {
            ClosePath(p_, pen_);
        }
        NewPath(p_);
        resumed_ = false;
    }

    PDEV& p_;
    int32_t pen_;
    PathPoint start_{};
    bool resumed_ = false;
};

}  // namespace

int VectorCache(PDEV& p, VectorPathSource& path, int32_t pen) {
    if (!p.pKLVPath || p.cPaths < 1) return 0;
    const PathTransform t = SetupPathTransform(p);
    FigureWriter figure(p, pen);
    path.Restart();
    bool more = true;
    while (more) {
        const FixPoint* points = nullptr;
        uint32_t count = 0, flags = 0;
        // The last piece arrives together with a false result, so it is handled before the loop
        // ends.
        more = path.NextPiece(points, count, flags);
        figure.Piece(t, points, count, flags);
    }
    return 1;
}

}  // namespace klv
