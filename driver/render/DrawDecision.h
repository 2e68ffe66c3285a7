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

// `usesSource`: the operation copies a source bitmap (a blit's raster
// operation reads its source). The decision also marks the pens used in the
// preview pass.
DrawDecision DecideDraw(PDEV& pdev, DrawCall call, uint32_t brushColor, bool usesSource);

// The colour a call's object is engraved by, before the pass decides.
// ROP4 and MIX are the engine's codes; a missing brush is `hasBrush` false.
uint32_t BitBltBrushColor(uint32_t rop4, bool hasBrush, uint32_t solidColor);
uint32_t TextBrushColor(uint32_t mix, bool hasFore, uint32_t foreColor, bool hasOpaque, uint32_t opaqueColor);
uint32_t PathBrushColor(uint32_t mix, bool hasBrush, uint32_t solidColor);

// Parts of a raster operation's foreground code.
bool RopUsesSource(uint32_t rop4);
bool RopUsesPattern(uint32_t rop4);

}  // namespace klv
