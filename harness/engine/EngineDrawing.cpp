// The engine's own drawing routines, which a driver calls to draw into its
// surfaces: done by the platform's GDI on the DIB section behind a harness
// bitmap. Colours are 24-bit indices in the surface's 0x00RRGGBB order.
#include <windows.h>
#include <winddi.h>

#include <vector>

#include "harness/engine/EngineObjects.h"
#include "harness/engine/EngineSurfaces.h"

using klv::engine::HarnessClip;
using klv::engine::HarnessFont;
using klv::engine::HarnessPath;
using klv::engine::HarnessString;

namespace {

// A FIX unit is a sixteenth of a pixel, so shifting by 4 keeps the whole pixel and drops the
// fraction: 40 (2.5 pixels) becomes 2.
constexpr int kFixShift = 4;  // FIX is 28.4

// COLORREF keeps red in the low byte, the reverse of the surface's order, so the outer bytes trade
// places: index 0x00FF8000 becomes 0x000080FF.
COLORREF ToColorRef(ULONG index) { return RGB((index >> 16) & 0xFF, (index >> 8) & 0xFF, index & 0xFF); }

// Gives null for a missing surface or one that is not a bitmap. The drawing calls turn that null
// into FALSE before they touch any pixels.
HBITMAP DibOf(SURFOBJ* surface) {
    if (!surface || surface->iType != STYPE_BITMAP) return nullptr;
    return HarnessSurfaceDib(surface->hsurf);
}

// A memory DC on the surface's DIB with the clip applied; nothing when the
// surface has no pixels.
class SurfaceDc {
public:
    // When there is no DIB, dc_ stays null, so callers must test Get() before drawing. The clip
    // lasts as long as this object, and so covers everything one drawing call does.
    SurfaceDc(SURFOBJ* surface, CLIPOBJ* clip) {
        HBITMAP dib = DibOf(surface);
        if (!dib) return;
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, dib);
        ApplyClip(clip);
    }
    // The DIB belongs to the surface and must outlive this DC. It is selected out first, because a
    // bitmap still held by one memory DC cannot be selected into the next.
    ~SurfaceDc() {
        if (!dc_) return;
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    SurfaceDc(const SurfaceDc&) = delete;
    SurfaceDc& operator=(const SurfaceDc&) = delete;
    HDC Get() const { return dc_; }

private:
    // A null or trivial clip leaves the whole DIB open to drawing, and a rectangle clip needs only
    // the public bounds. Any other complexity reads the harness's fields behind the CLIPOBJ, so
    // such an object must really be a HarnessClip.
    void ApplyClip(CLIPOBJ* clip) {
        if (!clip || clip->iDComplexity == DC_TRIVIAL) return;
        if (clip->iDComplexity == DC_RECT) {
            IntersectClipRect(dc_, clip->rclBounds.left, clip->rclBounds.top, clip->rclBounds.right,
                              clip->rclBounds.bottom);
            return;
        }
        const auto* harness = reinterpret_cast<const HarnessClip*>(clip);
        // Starts empty and grows by union, so overlapping rectangles do no harm. A complex clip
        // with no rectangles leaves the region empty, and then nothing is drawn.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (ULONG i = 0; i < harness->count; ++i) {
            const RECTL& r = harness->rects[i];
            HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        // GDI takes a copy of the region, so the handle can be deleted straight after.
        ExtSelectClipRgn(dc_, region, RGN_AND);
        DeleteObject(region);
    }

    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The figures of a path in device pixels.
struct Figures {
    std::vector<POINT> points;
    std::vector<INT> sizes;
    std::vector<BOOL> closed;
};

// Flattens the path into the arrays PolyPolygon and Polyline expect: all points in one run, with
// one size and one closed flag per figure. Figures of 4 and 3 points give 7 points and sizes {4,
// 3}. It restarts the enumeration, so a path can be read again by a later call.
Figures FiguresOf(PATHOBJ* path) {
    Figures out;
    PATHOBJ_vEnumStart(path);
    PATHDATA data{};
    BOOL more;
    // The test comes after the body because PATHOBJ_bEnum answers FALSE together with the last
    // figure, whose data still has to be taken. An empty path yields no flags and no points, so
    // all three arrays stay empty.
    do {
        more = PATHOBJ_bEnum(path, &data);
        if (data.flags & PD_BEGINSUBPATH) out.sizes.push_back(0);
        // Points are counted against the figure opened last; with no figure open there is no size
        // to add to, so they are passed over.
        for (ULONG i = 0; i < data.count && !out.sizes.empty(); ++i) {
            out.points.push_back({data.pptfx[i].x >> kFixShift, data.pptfx[i].y >> kFixShift});
            ++out.sizes.back();
        }
        if (data.flags & PD_ENDSUBPATH) out.closed.push_back((data.flags & PD_CLOSEFIGURE) != 0);
    } while (more);
    return out;
}

// Any ternary raster operation; GDI takes its index from bits 16..23.
DWORD GdiRop3(ULONG rop3) { return (rop3 & 0xFF) << 16; }

// A ROP4 whose background byte differs from its foreground byte is played
// through a 1-bit mask: the foreground operation where the mask is set, the
// background one where it is clear.
bool IsMasked(ROP4 rop4) { return ((rop4 >> 8) & 0xFF) != (rop4 & 0xFF); }

// In a ROP3 byte, source set and source clear are bits two places apart. If those pairs match, the
// source has no effect. 0xCCCC shifted by 2 and XORed gives 0xFFFF, which leaves 0x3333 after the
// mask, so a source is needed; 0xF0F0 gives 0xCCCC, which leaves 0. Both bytes of the ROP4 are
// tested at once.
bool UsesSource(ROP4 rop4) {
    const ULONG rops = rop4 & 0xFFFF;
    return ((rops >> 2) ^ rops) & 0x3333;
}

// The same test for the pattern, whose bits lie four places apart: 0xF0F0 leaves 0x0F0F and needs
// a brush, while 0xCCCC leaves 0 and does not.
bool UsesPattern(ROP4 rop4) {
    const ULONG rops = rop4 & 0xFFFF;
    return ((rops >> 4) ^ rops) & 0x0F0F;
}

// MaskBlt takes only a monochrome mask, so a mask in another format counts as none and EngBitBlt
// refuses the masked operation.
HBITMAP MaskDibOf(SURFOBJ* mask) { return mask && mask->iBitmapFormat == BMF_1BPP ? DibOf(mask) : nullptr; }

// The engine's clip objects: a CLIPOBJ the driver fills in itself.
struct OwnClip {
    // Must stay the first member: the driver holds a pointer to the CLIPOBJ inside it, and
    // EngDeleteClip casts that pointer back to the whole object.
    HarnessClip clip;
};

}  // namespace

extern "C" {

// Rewinds both cursors together. nextPoint is the running sum of the sizes of the figures already
// handed out, so moving one without the other would pair a figure with the wrong points.
__declspec(dllexport) VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
    auto* path = reinterpret_cast<HarnessPath*>(ppo);
    if (!path) return;
    path->nextFigure = 0;
    path->nextPoint = 0;
}

// One whole figure per call.
__declspec(dllexport) WINBOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
    auto* path = reinterpret_cast<HarnessPath*>(ppo);
    if (!path || !ppd) return FALSE;
    ppd->flags = 0;
    ppd->count = 0;
    ppd->pptfx = nullptr;
    if (path->nextFigure >= path->figures) return FALSE;
    // With figure sizes {4, 3} the first call hands out points 0 to 3 and answers TRUE, the second
    // points 4 to 6 and answers FALSE. A further call gives a count of 0.
    const ULONG figure = path->nextFigure++;
    ppd->flags = PD_BEGINSUBPATH | PD_ENDSUBPATH;
    // A path without a figureClosed array has only open figures.
    if (path->figureClosed && path->figureClosed[figure]) ppd->flags |= PD_CLOSEFIGURE;
    ppd->count = path->figureSizes[figure];
    // Points into the path's own array without copying, so the data is good only while the path's
    // owner keeps that array.
    ppd->pptfx = const_cast<POINTFIX*>(path->points + path->nextPoint);
    path->nextPoint += ppd->count;
    return path->nextFigure < path->figures;
}

// Rewinds the enumeration and answers the number of rectangles to come. A clip that is not complex
// counts as one rectangle, its bounds. The requested type, direction and limit are not used.
__declspec(dllexport) ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, WINBOOL, ULONG, ULONG, ULONG) {
    auto* clip = reinterpret_cast<HarnessClip*>(pco);
    if (!clip) return 0;
    clip->next = 0;
    return clip->co.iDComplexity == DC_COMPLEX ? clip->count : 1;
}

// Hands out at most one rectangle per call, however large the buffer is. The answer says whether
// more follow, so a caller must use the rectangles counted in `c` before acting on FALSE: three
// rectangles come back with TRUE, TRUE, FALSE.
__declspec(dllexport) WINBOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv) {
    auto* clip = reinterpret_cast<HarnessClip*>(pco);
    auto* out = reinterpret_cast<ENUMRECTS*>(pv);
    if (!clip || !out || cj < sizeof(ENUMRECTS)) return FALSE;
    out->c = 0;
    if (clip->co.iDComplexity != DC_COMPLEX) {
        // Only the first call after a rewind delivers the bounds; later ones leave `c` at 0.
        if (clip->next++ == 0) {
            out->c = 1;
            out->arcl[0] = clip->co.rclBounds;
        }
        return FALSE;
    }
    if (clip->next < clip->count) {
        out->c = 1;
        out->arcl[0] = clip->rects[clip->next++];
    }
    return clip->next < clip->count;
}

// The object starts zeroed, with no rectangle list, and clips nothing until the driver sets
// rclBounds and a complexity. The driver owns it and must hand it back to EngDeleteClip.
__declspec(dllexport) CLIPOBJ* APIENTRY EngCreateClip() {
    auto* own = new OwnClip{};
    own->clip.co.iDComplexity = DC_TRIVIAL;
    return &own->clip.co;
}

// Takes only objects from EngCreateClip, since it deletes a whole OwnClip. Null is accepted and
// does nothing.
__declspec(dllexport) VOID APIENTRY EngDeleteClip(CLIPOBJ* pco) { delete reinterpret_cast<OwnClip*>(pco); }

// The checks depend on what the ROP4 really uses: a mask only when its two bytes differ, a source
// or brush only when the operation reads one. A pattern fill may therefore come without a source,
// and a plain copy without a brush.
__declspec(dllexport) WINBOOL APIENTRY
    EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ*, RECTL* prclTrg,
              POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
    const bool masked = IsMasked(rop4);
    HBITMAP mask = masked ? MaskDibOf(psoMask) : nullptr;
    if (masked && (!mask || !pptlMask)) return FALSE;
    if (!prclTrg || (UsesPattern(rop4) && !pbo)) return FALSE;
    SurfaceDc target(psoTrg, pco);
    if (!target.Get()) return FALSE;
    HDC sourceDc = nullptr;
    HGDIOBJ oldSource = nullptr;
    if (UsesSource(rop4)) {
        HBITMAP dib = DibOf(psoSrc);
        if (!dib || !pptlSrc) return FALSE;
        sourceDc = CreateCompatibleDC(nullptr);
        oldSource = SelectObject(sourceDc, dib);
    }
    // The brush is always solid, made from iSolidColor, and is selected whenever one is passed,
    // even if the operation ignores it.
    HBRUSH brush = pbo ? CreateSolidBrush(ToColorRef(pbo->iSolidColor)) : nullptr;
    HGDIOBJ oldBrush = brush ? SelectObject(target.Get(), brush) : nullptr;
    const int width = prclTrg->right - prclTrg->left;
    const int height = prclTrg->bottom - prclTrg->top;
    const int sourceX = pptlSrc ? pptlSrc->x : 0;
    const int sourceY = pptlSrc ? pptlSrc->y : 0;
    const DWORD fore = GdiRop3(rop4 & 0xFF);
    // MAKEROP4 moves the background operation into the top byte. For ROP4 0xAACC the foreground
    // 0xCC copies the source where the mask is set, and the background 0xAA keeps the target where
    // it is clear; the combined code is 0xAACC0000.
    const BOOL ok =
        masked ? MaskBlt(target.Get(), prclTrg->left, prclTrg->top, width, height, sourceDc, sourceX, sourceY,
                         mask, pptlMask->x, pptlMask->y, MAKEROP4(fore, GdiRop3((rop4 >> 8) & 0xFF)))
               : BitBlt(target.Get(), prclTrg->left, prclTrg->top, width, height, sourceDc, sourceX, sourceY,
                        fore);
    // GDI does not delete a brush that is still selected, so the old one goes back first.
    if (brush) {
        SelectObject(target.Get(), oldBrush);
        DeleteObject(brush);
    }
    if (sourceDc) {
        SelectObject(sourceDc, oldSource);
        DeleteDC(sourceDc);
    }
    return ok;
}

__declspec(dllexport) WINBOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco,
                                                   XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
    // 0xCCCC is a plain source copy with equal bytes, so EngBitBlt asks for neither mask nor brush
    // and the nulls passed here are acceptable.
    return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr,
                     0xCCCC);
}

__declspec(dllexport) WINBOOL APIENTRY
    EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, COLORADJUSTMENT*,
                  POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG iMode) {
    HBITMAP dib = DibOf(psoSrc);
    if (!dib || !prclDest || !prclSrc) return FALSE;
    SurfaceDc target(psoDest, pco);
    if (!target.Get()) return FALSE;
    HDC sourceDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(sourceDc, dib);
    // Any mode other than HALFTONE falls back to COLORONCOLOR, which drops surplus rows and
    // columns instead of blending them.
    SetStretchBltMode(target.Get(), iMode == HALFTONE ? HALFTONE : COLORONCOLOR);
    // GDI wants the brush origin set again after switching to HALFTONE, or the halftone pattern
    // may be misaligned.
    if (iMode == HALFTONE) SetBrushOrgEx(target.Get(), 0, 0, nullptr);
    const BOOL ok = StretchBlt(target.Get(), prclDest->left, prclDest->top, prclDest->right - prclDest->left,
                               prclDest->bottom - prclDest->top, sourceDc, prclSrc->left, prclSrc->top,
                               prclSrc->right - prclSrc->left, prclSrc->bottom - prclSrc->top, SRCCOPY);
    SelectObject(sourceDc, old);
    DeleteDC(sourceDc);
    return ok;
}

__declspec(dllexport) WINBOOL APIENTRY
    EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX, FLONG flOptions) {
    if (!ppo || !pbo) return FALSE;
    SurfaceDc target(pso, pco);
    if (!target.Get()) return FALSE;
    const Figures figures = FiguresOf(ppo);
    // A path without figures is a success with nothing to draw; PolyPolygon would fail on a count
    // of 0.
    if (figures.sizes.empty()) return TRUE;
    HBRUSH brush = CreateSolidBrush(ToColorRef(pbo->iSolidColor));
    HGDIOBJ oldBrush = SelectObject(target.Get(), brush);
    HGDIOBJ oldPen = SelectObject(target.Get(), GetStockObject(NULL_PEN));
    // The mode decides overlaps: of two nested squares drawn in the same direction, WINDING fills
    // both, while ALTERNATE leaves the inner one open. PolyPolygon closes each figure itself, so
    // the closed flags are not needed here.
    SetPolyFillMode(target.Get(), (flOptions & FP_WINDINGMODE) ? WINDING : ALTERNATE);
    // GDI leaves out the right and bottom edges that a filled path covers; a
    // pen of the brush's colour puts them back.
    HPEN edge = CreatePen(PS_SOLID, 1, ToColorRef(pbo->iSolidColor));
    SelectObject(target.Get(), edge);
    const BOOL ok = PolyPolygon(target.Get(), figures.points.data(), figures.sizes.data(),
                                static_cast<int>(figures.sizes.size()));
    // oldPen is the DC's first pen, saved when NULL_PEN went in. Putting it back frees `edge` for
    // deletion.
    SelectObject(target.Get(), oldPen);
    SelectObject(target.Get(), oldBrush);
    DeleteObject(edge);
    DeleteObject(brush);
    return ok;
}

__declspec(dllexport) WINBOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*,
                                                     BRUSHOBJ* pbo, POINTL*, LINEATTRS* plineattrs, MIX) {
    if (!ppo || !pbo) return FALSE;
    SurfaceDc target(pso, pco);
    if (!target.Get()) return FALSE;
    const Figures figures = FiguresOf(ppo);
    // Cosmetic lines are one pixel wide; geometric ones carry their width,
    // end caps and joins.
    HPEN pen = nullptr;
    const bool geometric = plineattrs && (plineattrs->fl & LA_GEOMETRIC);
    if (geometric) {
        // Rounds to the nearest pixel: 2.4 gives 2 and 2.5 gives 3. Widths that round to 0 are
        // raised to 1 when the pen is made.
        const int width = static_cast<int>(plineattrs->elWidth.e + 0.5f);
        // Both tables follow the numeric order of the engine's cap and join constants, so their
        // entries must not be rearranged. The remainder by 3 keeps other values inside the tables.
        static const DWORD kCaps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
        static const DWORD kJoins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
        LOGBRUSH brush{BS_SOLID, ToColorRef(pbo->iSolidColor), 0};
        pen = ExtCreatePen(
            PS_GEOMETRIC | PS_SOLID | kCaps[plineattrs->iEndCap % 3] | kJoins[plineattrs->iJoin % 3],
            width < 1 ? 1 : width, &brush, 0, nullptr);
    } else {
        pen = CreatePen(PS_SOLID, 1, ToColorRef(pbo->iSolidColor));
    }
    HGDIOBJ oldPen = SelectObject(target.Get(), pen);
    BOOL ok = TRUE;
    size_t start = 0;
    for (size_t f = 0; f < figures.sizes.size(); ++f) {
        // A copy of one figure's points, so that a closing point can be added without shifting the
        // figures after it.
        std::vector<POINT> line(figures.points.begin() + static_cast<long>(start),
                                figures.points.begin() + static_cast<long>(start + figures.sizes[f]));
        // Polyline does not close a figure. A closed triangle of 3 points is drawn as 4, ending
        // where it began.
        if (f < figures.closed.size() && figures.closed[f] && !line.empty()) line.push_back(line.front());
        // Polyline needs at least two points, so a single point becomes a line of no length.
        if (line.size() == 1) line.push_back(line.front());
        ok &= Polyline(target.Get(), line.data(), static_cast<int>(line.size()));
        // GDI leaves out a cosmetic line's last pixel; the engine draws it.
        if (!geometric && !line.empty())
            SetPixelV(target.Get(), line.back().x, line.back().y, ToColorRef(pbo->iSolidColor));
        start += static_cast<size_t>(figures.sizes[f]);
    }
    SelectObject(target.Get(), oldPen);
    DeleteObject(pen);
    return ok;
}

// Text in the string's TrueType face, glyphs drawn whole (not smoothed), as
// the engine renders TrueType for a printer; an opaque box first.
__declspec(dllexport) WINBOOL APIENTRY
    EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
               BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
    // Extra rectangles and any foreground mix but a plain copy are refused before anything is
    // drawn. The foreground mix is the low byte.
    if (!pstro || !pfo || !pboFore || prclExtra || (mix & 0xFF) != R2_COPYPEN) return FALSE;
    const auto* text = reinterpret_cast<const HarnessString*>(pstro);
    const auto* font = reinterpret_cast<const HarnessFont*>(pfo);
    SurfaceDc target(pso, pco);
    if (!target.Get()) return FALSE;
    if (prclOpaque) {
        if (!pboOpaque) return FALSE;
        HBRUSH box = CreateSolidBrush(ToColorRef(pboOpaque->iSolidColor));
        const RECT r{prclOpaque->left, prclOpaque->top, prclOpaque->right, prclOpaque->bottom};
        FillRect(target.Get(), &r, box);
        DeleteObject(box);
    }
    HFONT face = CreateFontW(-font->height, 0, 0, 0, font->weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, font->face);
    if (!face) return FALSE;
    HGDIOBJ oldFont = SelectObject(target.Get(), face);
    SetTextColor(target.Get(), ToColorRef(pboFore->iSolidColor));
    // The background has been painted by the opaque box if one was asked for; without it, the
    // pixels around the glyphs must stay as they are.
    SetBkMode(target.Get(), TRANSPARENT);
    SetTextAlign(target.Get(), TA_TOP | TA_LEFT | TA_NOUPDATECP);
    // topLeft is the upper left corner of the first character cell, matching the alignment set
    // above. No spacing array is passed, so the advances come from the GDI font.
    const BOOL ok = ExtTextOutW(target.Get(), text->topLeft.x, text->topLeft.y, 0, nullptr, pstro->pwszOrg,
                                pstro->cGlyphs, nullptr);
    SelectObject(target.Get(), oldFont);
    DeleteObject(face);
    return ok;
}

}  // extern "C"
