/*
 * Converts between a child's position and its kept distance from a reference edge, on one axis per
 * call. AnchorDistance records the gap, and AnchorStart applies it to the changed reference.
 */
#include "common/framework/AnchorLayout.h"

namespace klv {

namespace {

bool NearEdge(int32_t mode, bool vertical) { return vertical ? mode == kAnchorTop : mode == kAnchorLeft; }
bool FarEdge(int32_t mode, bool vertical) { return vertical ? mode == kAnchorBottom : mode == kAnchorRight; }

}  // namespace

int32_t AnchorDistance(int32_t mode, bool vertical, int32_t refStart, int32_t refEnd, int32_t childStart,
                       int32_t childEnd) {
    if (NearEdge(mode, vertical)) return childStart - refStart;
    if (FarEdge(mode, vertical)) return refEnd - childEnd;
    return 0;
}

int32_t AnchorStart(int32_t mode, bool vertical, int32_t distance, int32_t refStart, int32_t refEnd,
                    int32_t childSize) {
    if (NearEdge(mode, vertical)) return refStart + distance;
    // A child at 70..90 in 0..100 records 10; in 0..200 its start becomes 200 - 10 - 20 = 170.
    if (FarEdge(mode, vertical)) return refEnd - distance - childSize;
    if (mode == kAnchorCentre) return refStart + (refEnd - refStart) / 2 - childSize / 2;
    return 0;
}

}  // namespace klv
