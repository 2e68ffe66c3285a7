// The six drawing calls. Each works out which pen its object's colour
// belongs to and what the pass the engine is playing does with it
// (DecideDraw), then draws with the engine's own routine into the band
// bitmap, paints its target white, or hands a thin stroke to the vector path
// cache. The page-sized device surface is never drawn on.
#include "driver/render/DrawDecision.h"
#include "driver/render/Pdev.h"
#include "driver/render/PenMapping.h"
#include "driver/render/RenderStages.h"
#include "driver/render/VectorPathSource.h"
#include "driver/render/win/EngineEntries.h"

namespace klv {
namespace {

constexpr ROP4 kPatCopy = 0xF0F0;
constexpr MIX kCopyPenMix = (R2_COPYPEN << 8) | R2_COPYPEN;
constexpr BOOL kCallError = static_cast<BOOL>(DDI_ERROR);

// The clip the call came with, or one made for the call from its target
// rectangle and deleted afterwards.
class CallClip {
public:
    CallClip(CLIPOBJ* given, const RECTL& target) : clip_(given) {
        if (clip_) return;
        clip_ = made_ = EngCreateClip();
        if (!made_) return;
        made_->iDComplexity = DC_RECT;
        made_->iFComplexity = FC_RECT;
        made_->iMode = TC_RECTANGLES;
        made_->fjOptions = 0;
        made_->rclBounds = target;
    }
    ~CallClip() {
        if (made_) EngDeleteClip(made_);
    }
    CallClip(const CallClip&) = delete;
    CallClip& operator=(const CallClip&) = delete;
    CLIPOBJ* Get() const { return clip_; }
    PixelRect Bounds() const {
        return clip_ ? PixelRect{clip_->rclBounds.left, clip_->rclBounds.top, clip_->rclBounds.right,
                                 clip_->rclBounds.bottom}
                     : PixelRect{0, 0, 0, 0};
    }

private:
    CLIPOBJ* clip_;
    CLIPOBJ* made_ = nullptr;
};

SURFOBJ* BandSurface(PDEV& pdev) { return static_cast<SURFOBJ*>(pdev.psoRastSurf); }

RECTL WholeBand(const PDEV& pdev) { return {0, 0, pdev.bs.iBandWidth, pdev.bs.iBandHeight}; }

bool IsOurs(const SURFOBJ* surface) { return IS_OUR_VECTSURF(surface) || IS_OUR_RASTSURF(surface); }

// Our surfaces stand for the band bitmap; anything else is the engine's.
SURFOBJ* Resolve(PDEV& pdev, SURFOBJ* surface) { return IsOurs(surface) ? BandSurface(pdev) : surface; }

BRUSHOBJ* PassBrush(PDEV& pdev, uint32_t color) {
    pdev.boPass.iSolidColor = color;
    pdev.boPass.pvRbrush = nullptr;
    pdev.boPass.flColorType = 1;
    return reinterpret_cast<BRUSHOBJ*>(&pdev.boPass);
}

// The colour is decided already: a mix or raster operation that paints
// black or white whatever the brush becomes a plain copy of the brush.
MIX PassMix(MIX mix) {
    const ULONG fore = mix & 0xFF;
    return fore == R2_BLACK || fore == R2_WHITE ? kCopyPenMix : mix;
}
ROP4 PassRop(ROP4 rop4) {
    const ULONG fore = rop4 & 0xFF;
    const ULONG back = (rop4 >> 8) & 0xFF;
    if (fore != 0x00 && fore != 0xFF) return rop4;
    // Through a mask only the foreground operation becomes the copy.
    return back == fore ? kPatCopy : (back << 8) | (kPatCopy & 0xFF);
}

BOOL EraseTarget(PDEV& pdev, CLIPOBJ* clip, RECTL* target) {
    DriverBrush white{kWhite, nullptr, 1};
    POINTL origin{0, 0};
    return EngBitBlt(BandSurface(pdev), nullptr, nullptr, clip, nullptr, target, nullptr, nullptr,
                     reinterpret_cast<BRUSHOBJ*>(&white), &origin, kPatCopy);
}

RECTL Rect(const ArtworkRect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool Within(const RECTL& inner, const RECTL& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The engine reads the band into a bitmap of its own to blend onto it.
void NoteReadBack(PDEV& owner, const SURFOBJ* copy, const RECTL& to, const POINTL& from) {
    owner.readBack.surface = copy;
    owner.readBack.band = {from.x, from.y, from.x + (to.right - to.left), from.y + (to.bottom - to.top)};
    owner.readBack.bandCode = owner.bs.iBandCode;
}

// The bitmap the band was last read into, copied back within what was read in
// the same band: the engine writing back its blend. Forgotten once written back.
bool TakeWriteBack(PDEV& pdev, const SURFOBJ* source, const RECTL& target) {
    BandReadBack& r = pdev.readBack;
    const bool writeBack =
        r.surface && r.surface == source && r.bandCode == pdev.bs.iBandCode && Within(target, Rect(r.band));
    if (writeBack) r.surface = nullptr;
    return writeBack;
}

// The engine's path enumeration, for the vector path cache.
class EnginePath final : public VectorPathSource {
public:
    explicit EnginePath(PATHOBJ* path) : path_(path) { Restart(); }
    void Restart() override { PATHOBJ_vEnumStart(path_); }
    bool NextPiece(const FixPoint*& points, uint32_t& count, uint32_t& flags) override {
        PATHDATA data{};
        const BOOL more = PATHOBJ_bEnum(path_, &data);
        static_assert(sizeof(POINTFIX) == sizeof(FixPoint));
        points = reinterpret_cast<const FixPoint*>(data.pptfx);
        count = data.count;
        flags = data.flags;
        return more != FALSE;
    }

private:
    PATHOBJ* path_;
};

// What every call does with its decision before drawing: refuse, skip,
// erase, record the extents. True when the call should go on to draw.
bool Prepare(PDEV& pdev, const DrawDecision& d, const CallClip& clip, RECTL* target, BOOL& result) {
    switch (d.action) {
    case DrawAction::Refuse: result = kCallError; return false;
    case DrawAction::Skip:
    case DrawAction::CacheVector: result = TRUE; return false;
    case DrawAction::Erase:
        result = target ? EraseTarget(pdev, clip.Get(), target) : TRUE;
        if (d.recordExtents) RecordDrawExtents(pdev, clip.Bounds());
        return false;
    case DrawAction::Draw:
        if (d.recordExtents) RecordDrawExtents(pdev, clip.Bounds());
        return true;
    }
    return false;
}

}  // namespace
}  // namespace klv

using namespace klv;

BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
    PDEV* pdev = GetSurfacePPDEV(psoTrg);
    if (!pdev || !prclTrg) return TRUE;
    const bool usesSource = RopUsesSource(rop4);
    if (usesSource && (!psoSrc || !pptlSrc)) return TRUE;
    CallClip clip(pco, *prclTrg);
    const DrawDecision d = DecideDraw(*pdev, DrawCall::BitBlt,
                                      BitBltBrushColor(rop4, pbo != nullptr, pbo ? pbo->iSolidColor : 0),
                                      RopReplacesTarget(rop4));
    BOOL result = TRUE;
    if (!Prepare(*pdev, d, clip, prclTrg, result)) return result;
    POINTL origin{0, 0};
    return EngBitBlt(BandSurface(*pdev), usesSource ? Resolve(*pdev, psoSrc) : nullptr, psoMask, clip.Get(),
                     pxlo, prclTrg, pptlSrc, pptlMask, PassBrush(*pdev, d.color),
                     pptlBrush ? pptlBrush : &origin, PassRop(rop4));
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG) {
    PDEV* pdev = GetSurfacePPDEV(psoDest);
    if (!pdev || !psoSrc || !prclDest || !prclSrc) return TRUE;
    CallClip clip(pco, *prclDest);
    const DrawDecision d = DecideDraw(*pdev, DrawCall::StretchBlt, kBlack, true);
    BOOL result = TRUE;
    if (!Prepare(*pdev, d, clip, prclDest, result)) return result;
    POINTL origin{0, 0};
    return EngStretchBlt(BandSurface(*pdev), Resolve(*pdev, psoSrc), psoMask, clip.Get(), pxlo, pca,
                         pptlHTOrg ? pptlHTOrg : &origin, prclDest, prclSrc, pptlMask, HALFTONE);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
    if (!prclDest || !pptlSrc) return TRUE;
    const bool targetOurs = IsOurs(psoDest);
    const bool sourceOurs = IsOurs(psoSrc);
    if (!targetOurs && !sourceOurs) return TRUE;
    if (!targetOurs) {
        // Reading back from the band: the source is our band bitmap.
        PDEV* owner = GetSurfacePPDEV(psoSrc);
        if (!owner || !owner->psoRastSurf) return TRUE;
        NoteReadBack(*owner, psoDest, *prclDest, *pptlSrc);
        return EngCopyBits(psoDest, BandSurface(*owner), pco, pxlo, prclDest, pptlSrc);
    }
    PDEV* pdev = GetSurfacePPDEV(psoDest);
    if (!pdev || !psoSrc) return TRUE;
    CallClip clip(pco, *prclDest);
    // Writing back what was read keeps the other pens' artwork it holds.
    const bool writeBack = !sourceOurs && TakeWriteBack(*pdev, psoSrc, *prclDest);
    const DrawDecision d = DecideDraw(*pdev, DrawCall::CopyBits, kBlack, !writeBack);
    BOOL result = TRUE;
    if (!Prepare(*pdev, d, clip, prclDest, result)) return result;
    return EngCopyBits(BandSurface(*pdev), Resolve(*pdev, psoSrc), clip.Get(), pxlo, prclDest, pptlSrc);
}

BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                         MIX mix) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev || !pstro || !pfo) return TRUE;
    CallClip clip(pco, WholeBand(*pdev));
    const uint32_t color = TextBrushColor(mix, pboFore != nullptr, pboFore ? pboFore->iSolidColor : 0,
                                          pboOpaque != nullptr, pboOpaque ? pboOpaque->iSolidColor : 0);
    const DrawDecision d = DecideDraw(*pdev, DrawCall::Text, color, false);
    if (d.action == DrawAction::Refuse) return kCallError;
    // An opaque background is an object of its own, a filled box: its own pen
    // (marked used in the preview pass), colour and extents in each pass.
    const bool boxed = prclOpaque && pboOpaque;
    const DrawDecision box =
        boxed ? DecideDraw(*pdev, DrawCall::BitBlt, SolidBrushColor(pboOpaque->iSolidColor), false) : d;
    const bool boxDrawn = boxed && box.action == DrawAction::Draw;
    if (boxDrawn && box.recordExtents) RecordDrawExtents(*pdev, clip.Bounds());
    DriverBrush opaque{box.color, nullptr, 1};
    BOOL result = TRUE;
    if (!Prepare(*pdev, d, clip, nullptr, result)) {
        if (!boxDrawn) return result;
        POINTL origin{0, 0};
        return EngBitBlt(BandSurface(*pdev), nullptr, nullptr, clip.Get(), nullptr, prclOpaque, nullptr,
                         nullptr, reinterpret_cast<BRUSHOBJ*>(&opaque), &origin, kPatCopy);
    }
    POINTL origin{0, 0};
    return EngTextOut(BandSurface(*pdev), pstro, pfo, clip.Get(), prclExtra, boxDrawn ? prclOpaque : nullptr,
                      PassBrush(*pdev, d.color), boxDrawn ? reinterpret_cast<BRUSHOBJ*>(&opaque) : nullptr,
                      pptlOrg ? pptlOrg : &origin, PassMix(mix));
}

BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev || !ppo || !pptlBrushOrg) return TRUE;
    const bool thin = IsLineThin(*pdev, plineattrs != nullptr, plineattrs && (plineattrs->fl & LA_GEOMETRIC));
    const DrawDecision d = DecideDraw(*pdev, thin ? DrawCall::StrokeThin : DrawCall::StrokeThick,
                                      PathBrushColor(mix, pbo != nullptr, pbo ? pbo->iSolidColor : 0), false);
    if (d.action == DrawAction::CacheVector) {
        EnginePath path(ppo);
        if (pdev->pStages) pdev->pStages->CacheVectorPath(*pdev, path, d.pen);
        return TRUE;
    }
    CallClip clip(pco, WholeBand(*pdev));
    BOOL result = TRUE;
    if (!Prepare(*pdev, d, clip, nullptr, result)) return result;
    return EngStrokePath(BandSurface(*pdev), ppo, clip.Get(), pxo, PassBrush(*pdev, d.color), pptlBrushOrg,
                         plineattrs, PassMix(mix));
}

BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          MIX mix, FLONG flOptions) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev || !ppo || !pptlBrushOrg) return TRUE;
    CallClip clip(pco, WholeBand(*pdev));
    const DrawDecision d = DecideDraw(*pdev, DrawCall::FillPath,
                                      PathBrushColor(mix, pbo != nullptr, pbo ? pbo->iSolidColor : 0), false);
    BOOL result = TRUE;
    if (!Prepare(*pdev, d, clip, nullptr, result)) return result;
    return EngFillPath(BandSurface(*pdev), ppo, clip.Get(), PassBrush(*pdev, d.color), pptlBrushOrg,
                       PassMix(mix), flOptions);
}
