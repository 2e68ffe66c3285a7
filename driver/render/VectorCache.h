#pragma once
// Thin strokes of vector pens into the page's path cache: every subpath of
// the engine's path, transformed to engraver coordinates.
#include <cstdint>

namespace klv {

struct PDEV;
class VectorPathSource;

// 1 when the path was taken (its points may still have been refused by a
// full cache, which the vector band reports); 0 without a path cache.
int VectorCache(PDEV& pdev, VectorPathSource& path, int32_t pen);

}  // namespace klv
