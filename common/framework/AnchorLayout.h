#pragma once
// Where an anchored child goes when its reference rectangle changes: at a
// kept distance from one edge, or centred. All values are pixels in one
// coordinate system (screen coordinates in the framework).
#include <cstdint>

namespace klv {

// Horizontal modes.
inline constexpr int32_t kAnchorLeft = 2;
inline constexpr int32_t kAnchorRight = 3;
// Vertical modes.
inline constexpr int32_t kAnchorTop = 0;
inline constexpr int32_t kAnchorBottom = 1;
// Both directions.
inline constexpr int32_t kAnchorCentre = 4;

// The distance to record for a child spanning [childStart, childEnd) against
// the reference [refStart, refEnd): from the near edge (left/top modes), the
// far edge (right/bottom modes), none (0) when centred or unknown.
int32_t AnchorDistance(int32_t mode, bool vertical, int32_t refStart, int32_t refEnd, int32_t childStart,
                       int32_t childEnd);

// The child's new start edge for its size, the recorded distance and the new
// reference; 0 for an unknown mode. Halves truncate toward zero.
int32_t AnchorStart(int32_t mode, bool vertical, int32_t distance, int32_t refStart, int32_t refEnd,
                    int32_t childSize);

}  // namespace klv
