#pragma once
// A stroked path as the engine hands it over, for the vector path cache:
// its points in 28.4 fixed-point device units, enumerated piece by piece.
#include <cstdint>

namespace klv {

struct FixPoint {
    int32_t x;  // 1/16 pixel
    int32_t y;
};

// What a piece of the path starts, ends or closes (the engine's PD_ flags).
enum PathPieceFlags : uint32_t {
    kPathBeginsFigure = 0x01,
    kPathEndsFigure = 0x02,
    kPathClosesFigure = 0x08,
    kPathBeziers = 0x10,
};

class VectorPathSource {
public:
    virtual ~VectorPathSource() = default;
    // Back to the path's first piece.
    virtual void Restart() = 0;
    // The next piece: true while more pieces follow it.
    virtual bool NextPiece(const FixPoint*& points, uint32_t& count, uint32_t& flags) = 0;
};

}  // namespace klv
