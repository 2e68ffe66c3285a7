#pragma once
// The engine objects the harness hands to a driver's drawing calls. Each
// begins with the engine's public part, so the driver sees the usual object;
// the rest is the harness's own (owned by whoever made the object).
#include <windows.h>
#include <winddi.h>

namespace klv::engine {

struct HarnessPath {
    PATHOBJ po;
    // Figures one after another; each figure's points are closed when its flag says so.
    const POINTFIX* points;
    const ULONG* figureSizes;
    const BOOL* figureClosed;
    ULONG figures;
    ULONG nextFigure;  // enumeration state
    ULONG nextPoint;
};

struct HarnessClip {
    CLIPOBJ co;
    const RECTL* rects;  // the visible rectangles when iDComplexity is DC_COMPLEX
    ULONG count;
    ULONG next;  // enumeration state
};

}  // namespace klv::engine
