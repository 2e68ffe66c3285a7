#include "Control/motion/VectorPathSplitter.h"

#include <cmath>
#include <new>

#include "Control/motion/VectorVelocityPlanner.h"

namespace klv {
namespace {

struct Break {
    int32_t first;
    int32_t last;
    double length;
    double startVelocity;
};

}  // namespace

bool VectorPathSplitter::Analyse(int32_t startX, int32_t startY, const PlanPoint* points,
                                 int32_t pointCount) {
    try {
        return AnalyseWalk(startX, startY, points, pointCount);
    } catch (const std::bad_alloc&) {
        ClearPieces();
        splitLength = baseSplitLength;
        return false;
    }
}

bool VectorPathSplitter::AnalyseWalk(int32_t startX, int32_t startY, const PlanPoint* points,
                                     int32_t pointCount) {
    ClearPieces();
    splitLength = baseSplitLength;
    if (!points || pointCount < 1) return false;
    const int32_t n = pointCount + 1;
    std::vector<int32_t> xs(n), ys(n);
    xs[0] = static_cast<int32_t>(startX * 0.0625 * 8);
    ys[0] = static_cast<int32_t>(startY * 0.0625 * 8);
    for (int32_t k = 1; k < n; ++k) {
        xs[k] = static_cast<int32_t>(points[k - 1].x * 0.0625 * 8);
        ys[k] = static_cast<int32_t>(points[k - 1].y * 0.0625 * 8);
    }

    // The walk below closes a segment at every vertex, each as long as the
    // edge it ends (the pen-up edge to vertex 1 counts nothing), and adds
    // them up in order: the same total, bit for bit, as this sum. A path
    // shorter than the split length is never cut (no running length within
    // it reaches the split length), so it needs no walk.
    double drawn = 0;
    for (int32_t k = 2; k < n; ++k) {
        const double dx = double(xs[k]) - xs[k - 1], dy = double(ys[k]) - ys[k - 1];
        drawn += std::sqrt(dx * dx + dy * dy);
    }
    if (drawn < baseSplitLength) {
        pieces_.push_back({0, n - 1, true});
        current_ = 0;
        taken_ = true;
        return drawn >= minimumLength;
    }

    // Every vertex closes a segment in this walk (its vertex count stays 3).
    WalkSettings settings;
    settings.velocityFloor = velocityFloor;
    settings.stepsPerMil = stepsPerMil;
    settings.tableSet = tableSet;
    // Without the memory for the memo the walks measure their own angles.
    angles_.Prepare(size_t(n));
    settings.angles = &angles_;
    VectorVelocityPlanner walk(settings);
    std::vector<Break> breaks;
    const auto add_break = [&] {
        const int32_t first = breaks.empty() ? 0 : breaks.back().last;
        const WalkSegment& closed = walk.Closed();
        breaks.push_back({first, closed.segmentEndVertex, closed.segmentLength, closed.startVelocity});
    };
    // The walk's end vertex (i = n) is not walked: it would only repeat the
    // last segment, counting its length twice and ending a piece on it.
    for (int32_t i = 0; i < n; ++i)
        if (walk.ProcessVertex(xs.data(), ys.data(), i, n, 0, false)) add_break();

    double total = 0;
    for (const Break& b : breaks) total += b.length;
    const int64_t whole = static_cast<int64_t>(std::trunc(total));
    if (total >= 2.0 * baseSplitLength)
        splitLength = static_cast<int32_t>(whole / 6);
    else if (total >= baseSplitLength)
        splitLength = static_cast<int32_t>(whole / 2);

    // A piece ends at the full stop that starts a break, once enough length
    // has gathered; the next piece starts there.
    std::vector<int32_t> cuts;
    double running = 0;
    for (const Break& b : breaks) {
        running += b.length;
        const int32_t previous = cuts.empty() ? 0 : cuts.back();
        if (running >= splitLength && b.startVelocity == velocityFloor && b.first > previous &&
            b.first < n - 1) {
            cuts.push_back(b.first);
            running = b.length;
        }
    }
    if (!cuts.empty() && breaks.size() > 1) {
        int32_t first = 0;
        for (int32_t cut : cuts) {
            pieces_.push_back({first, cut, false});
            first = cut;
        }
        pieces_.push_back({first, n - 1, true});
    } else {
        pieces_.push_back({0, n - 1, true});
    }
    current_ = 0;
    taken_ = pieces_.size() < 2;
    return total >= minimumLength;
}

bool VectorPathSplitter::IsDone() const { return pieces_.empty() || taken_; }

int32_t VectorPathSplitter::PieceStart() const {
    if (pieces_.size() < 2 || taken_) return 0;
    return pieces_[current_].first > 0 ? pieces_[current_].first : 0;
}

int32_t VectorPathSplitter::PieceLength(int32_t c, int32_t s) {
    if (pieces_.empty() || taken_) return c;
    const Piece& piece = pieces_[current_];
    if (piece.isLast) taken_ = true;
    const int32_t length = piece.last - s + 1;
    return length > 0 ? length : 0;
}

void VectorPathSplitter::NextPiece(bool keep) {
    if (!keep && !pieces_.empty() && current_ + 1 < pieces_.size()) ++current_;
}

void VectorPathSplitter::ClearPieces() {
    pieces_.clear();
    current_ = 0;
    taken_ = false;
}

}  // namespace klv
