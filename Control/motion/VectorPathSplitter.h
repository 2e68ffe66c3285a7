#pragma once
// Cuts a long vector path into pieces that end where the motion stops anyway,
// so that each piece can be planned and streamed on its own. Vertex indices
// are those of the analysis: 0 = the start position, k = input point k - 1.
// Consecutive pieces share their boundary vertex; the last piece ends at the
// path's last point.
#include <cstdint>
#include <vector>

#include "Control/motion/EdgeAngleMemo.h"
#include "Control/motion/PlanTypes.h"

namespace klv {

class VectorPathSplitter {
public:
    struct Piece {
        int32_t first;
        int32_t last;
        bool isLast;
    };

    // True when the path is long enough to count as cut: its drawn length,
    // the pen-up travel to its first point not counted. False, with no pieces,
    // also when the analysis cannot have the memory it needs.
    bool Analyse(int32_t startX, int32_t startY, const PlanPoint* points, int32_t pointCount);
    bool IsDone() const;
    int32_t PieceStart() const;
    // Vertices of the current piece when planning c vertices from s.
    int32_t PieceLength(int32_t c, int32_t s);
    void NextPiece(bool keep);
    void ClearPieces();
    void FreePieces() { ClearPieces(); }

    const std::vector<Piece>& Pieces() const { return pieces_; }
    // The angles of the analysed path's edges, for the walks of its pieces.
    EdgeAngleMemo& Angles() { return angles_; }

    int32_t baseSplitLength = 10000000;  // paths shorter than this stay whole
    int32_t splitLength = 10000000;
    int32_t minimumLength = 60000;
    double velocityFloor = 0.05;
    int32_t stepsPerMil = 8;
    int32_t tableSet = 3;

private:
    bool AnalyseWalk(int32_t startX, int32_t startY, const PlanPoint* points, int32_t pointCount);

    std::vector<Piece> pieces_;
    EdgeAngleMemo angles_;
    size_t current_ = 0;
    bool taken_ = false;
};

}  // namespace klv
