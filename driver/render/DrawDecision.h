#pragma once
// What each of the six drawing calls does in the pass the engine is playing:
// draw into the band bitmap in a given colour, paint its target white, hand a
// thin stroke to the vector path cache, or leave it. The engine entries carry
// the decision out with the engine's own drawing routines.
#include <cstdint>

namespace klv {

struct PDEV;

enum class DrawCall {
    BitBlt,
    FillPath,
    Text,  // DrvTextOut
    StrokeThick,
    StrokeThin,
    StretchBlt,
    CopyBits,
};

enum class DrawAction {
    Draw,         // the engine's routine on the band bitmap, with the decided colour
    Erase,        // the target rectangle painted white
    Skip,         // nothing drawn; the call succeeds
    CacheVector,  // the stroke goes to the vector path cache as `pen`
    Refuse,       // the call comes outside every pass: DDI_ERROR
};

struct DrawDecision {
    DrawAction action;
    uint32_t color;      // 0x00RRGGBB for Draw
    bool recordExtents;  // widen the band lines' extents by the clip bounds
    int32_t pen;         // CacheVector: the pen the path is cut with
};

// `replacesTarget`: the operation overwrites its whole target from a source
// bitmap (a plain copy: SRCCOPY or NOTSRCCOPY without a mask, a stretch, a
// copy of a bitmap that is not the band read back). Outside the grey pen's
// pass such a target is painted white, so that a photograph is never
// thresholded again by a colour pass. Every other operation (transparent and
// masked blits, the band written back after the engine blended onto it) is
// drawn with its own raster operation, so what lies beneath the parts it keeps
// stays. The decision also marks the pens used in the preview pass.
DrawDecision DecideDraw(PDEV& pdev, DrawCall call, uint32_t brushColor, bool replacesTarget);

// The colour a call's object is engraved by, before the pass decides.
// ROP4 and MIX are the engine's codes; a missing brush is `hasBrush` false.
uint32_t BitBltBrushColor(uint32_t rop4, bool hasBrush, uint32_t solidColor);
uint32_t TextBrushColor(uint32_t mix, bool hasFore, uint32_t foreColor, bool hasOpaque, uint32_t opaqueColor);
uint32_t PathBrushColor(uint32_t mix, bool hasBrush, uint32_t solidColor);
// A brush's colour as its object is engraved (a pattern brush like black).
uint32_t SolidBrushColor(uint32_t solidColor);

// What a raster operation reads, in either of a ROP4's two operations.
bool RopUsesSource(uint32_t rop4);
bool RopUsesPattern(uint32_t rop4);
// SRCCOPY or NOTSRCCOPY without a mask: the target is its source, whole.
bool RopReplacesTarget(uint32_t rop4);

}  // namespace klv
