#include "driver/render/DrawDecision.h"

#include "driver/render/Pdev.h"
#include "driver/render/PenMapping.h"

namespace klv {
namespace {

// Foreground raster operations (low byte of a ROP4) the brush colour depends on.
constexpr uint32_t kRopBlackness = 0x00;
constexpr uint32_t kRopWhiteness = 0xFF;
constexpr uint32_t kRopPatInvert = 0x5A;
constexpr uint32_t kRopPatCopy = 0xF0;
constexpr uint32_t kRopPatPaint = 0xFB;
// The foreground mix (low byte of a MIX) that paints black whatever the brush.
constexpr uint32_t kMixBlack = 1;  // R2_BLACK

// A brush without one solid colour (a pattern) says 0xFFFFFFFF; its artwork
// is engraved like black.
constexpr uint32_t kNotSolid = 0xFFFFFFFF;
uint32_t Solid(uint32_t color) { return color == kNotSolid ? kBlack : color & 0xFFFFFF; }

DrawDecision Draw(uint32_t color, bool extents) { return {DrawAction::Draw, color, extents, 0}; }
DrawDecision Erase() { return {DrawAction::Erase, kWhite, false, 0}; }
DrawDecision Skip() { return {DrawAction::Skip, kWhite, false, 0}; }

bool PenOneRasters(const PDEV& p) {
    const int32_t mode = p.DevMode.Pens[0].Mode;
    return mode == PenRasterVector || mode == PenRaster;
}

// Filled objects and text in a raster pass. An object of another pass is
// drawn in white so that it still covers what lies beneath it; when the
// operation replaces its target from a source bitmap, a white brush would not
// stop the copy, so its target is painted white instead: a photograph is
// engraved by the grey pen's pass only, never thresholded again by a colour
// pass. An operation that keeps part of its target (a transparent or masked
// blit) is drawn: painting its rectangle white would cut a hole in the
// other pens' artwork beneath.
DrawDecision FilledInRasterPass(PDEV& p, DrawCall call, uint32_t color, int32_t pen, bool replacesTarget) {
    if (call == DrawCall::FillPath && pen == kNoPen) return Draw(kWhite, false);
    const bool perPen = p.DevMode.PrintMode == PrintModeNormal || p.DevMode.PrintMode == PrintModeReduction;
    const bool engraved = perPen ? pen != kNoPen && bShouldRaster(p, pen) && pen == p.bs.iPassPen
                                 : pen != kNoPen && p.bs.bGrayPass && PenOneRasters(p);
    if (engraved) return Draw(perPen ? AdjustBGRColor(p, color) : ColorToGray(color), true);
    return replacesTarget ? Erase() : Draw(kWhite, false);
}

DrawDecision ThickStrokeInRasterPass(PDEV& p, uint32_t color, int32_t pen) {
    const bool perPen = p.DevMode.PrintMode == PrintModeNormal || p.DevMode.PrintMode == PrintModeReduction;
    if (perPen) {
        if (pen == kNoPen || !bShouldRaster(p, pen)) return Draw(kWhite, false);
        return Draw(AdjustBGRColor(p, color), true);
    }
    if (pen != kNoPen && p.bs.bGrayPass && PenOneRasters(p)) return Draw(ColorToGray(color), true);
    return Draw(kWhite, false);
}

DrawDecision ThinStrokeInRasterPass(PDEV& p, uint32_t color, int32_t pen) {
    const bool perPen = p.DevMode.PrintMode == PrintModeNormal || p.DevMode.PrintMode == PrintModeReduction;
    if (perPen) {
        const bool rasterOnly = bShouldRaster(p, pen) && !bShouldVector(p, pen);
        return rasterOnly && pen == p.bs.iPassPen ? Draw(kBlack, true) : Skip();
    }
    if (pen != kNoPen && p.bs.bGrayPass && !bShouldVector(p, pen)) return Draw(ColorToGray(color), true);
    return Skip();
}

}  // namespace

DrawDecision DecideDraw(PDEV& p, DrawCall call, uint32_t brushColor, bool replacesTarget) {
    const BandState& b = p.bs;
    if (!b.bPreviewPass && !b.bRasterPass && !b.bVectorBand) return {DrawAction::Refuse, kWhite, false, 0};
    const int32_t pen = MatchPenColor(brushColor);
    if (b.bVectorBand) {
        if (call == DrawCall::StrokeThin && pen != kNoPen && bShouldVector(p, pen)) {
            return {DrawAction::CacheVector, PenColorTable[pen], false, pen};
        }
        return Skip();
    }
    if (b.bPreviewPass) {
        const PreviewColor c =
            call == DrawCall::StrokeThin ? AdjustPenColor(p, brushColor) : AdjustBrushColor(p, brushColor);
        return c.draw ? Draw(c.color, false) : Skip();
    }
    const int32_t mode = p.DevMode.PrintMode;
    if (mode < PrintModeNormal || mode > PrintModeReduction) return Skip();
    switch (call) {
    case DrawCall::BitBlt:
    case DrawCall::FillPath:
    case DrawCall::Text: return FilledInRasterPass(p, call, brushColor, pen, replacesTarget);
    case DrawCall::StrokeThick: return ThickStrokeInRasterPass(p, brushColor, pen);
    case DrawCall::StrokeThin: return ThinStrokeInRasterPass(p, brushColor, pen);
    case DrawCall::StretchBlt:
        // Bitmaps are the grey pen's, in its own pass only (see FilledInRasterPass).
        return b.bGrayPass && bShouldRaster(p, kGreyPen) ? Draw(kBlack, true) : Erase();
    case DrawCall::CopyBits:
        if (replacesTarget) return b.bGrayPass && bShouldRaster(p, kGreyPen) ? Draw(kBlack, true) : Erase();
        // The band written back: copied in every raster pass the grey pen's mode allows.
        return bShouldRaster(p, kGreyPen) ? Draw(kBlack, true) : Erase();
    }
    return Skip();
}

// A ROP4 is two ternary operations: the low byte where the mask is set (or
// everywhere when the bytes are alike), the high byte where it is clear.
bool RopUsesSource(uint32_t rop4) {
    const uint32_t rops = rop4 & 0xFFFF;
    return ((rops >> 2) ^ rops) & 0x3333;
}

bool RopUsesPattern(uint32_t rop4) {
    const uint32_t rops = rop4 & 0xFFFF;
    return ((rops >> 4) ^ rops) & 0x0F0F;
}

bool RopReplacesTarget(uint32_t rop4) {
    constexpr uint32_t kSrcCopy = 0xCCCC;
    constexpr uint32_t kNotSrcCopy = 0x3333;
    const uint32_t code = rop4 & 0xFFFF;  // both bytes alike: no mask
    return code == kSrcCopy || code == kNotSrcCopy;
}

// The brush's own operations take its colour, PATPAINT too although it reads
// a source; other blits that read a source are engraved with the grey pen
// whether or not the engine hands a brush along (it need not, for an
// operation without a pattern).
uint32_t BitBltBrushColor(uint32_t rop4, bool hasBrush, uint32_t solidColor) {
    const uint32_t rop3 = rop4 & 0xFF;
    if (rop3 == kRopBlackness) return kBlack;
    if (rop3 == kRopWhiteness) return kWhite;
    const bool brushOperation = rop3 == kRopPatInvert || rop3 == kRopPatCopy || rop3 == kRopPatPaint;
    if (hasBrush && brushOperation) return Solid(solidColor);
    if (RopUsesSource(rop4)) return kBlack;
    if (!hasBrush) return kWhite;
    return kBlack;
}

uint32_t SolidBrushColor(uint32_t solidColor) { return Solid(solidColor); }

uint32_t TextBrushColor(uint32_t mix, bool hasFore, uint32_t foreColor, bool hasOpaque,
                        uint32_t opaqueColor) {
    if ((mix & 0xFF) == kMixBlack) return kBlack;
    if (hasFore) return Solid(foreColor);
    if (hasOpaque) return Solid(opaqueColor);
    return kWhite;
}

uint32_t PathBrushColor(uint32_t mix, bool hasBrush, uint32_t solidColor) {
    if ((mix & 0xFF) == kMixBlack) return kBlack;
    return hasBrush ? Solid(solidColor) : kWhite;
}

}  // namespace klv
