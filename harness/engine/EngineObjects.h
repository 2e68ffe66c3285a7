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

// A run of text: the engine's string object with the text (pwszOrg, cGlyphs)
// and its background box, and where its first character's cell starts.
struct HarnessString {
    STROBJ so;
    POINTL topLeft;  // band pixels
};

// A TrueType face at a pixel height, as the engine realised it.
struct HarnessFont {
    FONTOBJ fo;
    const wchar_t* face;
    LONG height;  // cell height in pixels
    LONG weight;  // FW_NORMAL, FW_BOLD ...
};

}  // namespace klv::engine
