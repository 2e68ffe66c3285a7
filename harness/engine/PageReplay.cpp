/*
 * Plays a list of page items to a set of drawing functions, band by band. ReplayPage makes the
 * painter: for each band it moves an item's page bounds to band coordinates, cuts them to the band
 * and skips what falls outside. Draw then builds the engine objects for that one call and picks
 * the function that suits the item's kind. The functions come either from a loaded driver or from
 * the engine's own routines, so the same items can go through both. Source and mask surfaces are
 * held as plain pointers and must outlive the painter.
 */
#include "harness/engine/PageReplay.h"

#include <algorithm>
#include <cstring>
#include "harness/engine/EngineObjects.h"

namespace klv::engine {
namespace {

constexpr int kFixShift = 4;  // FIX is 28.4
// A ROP4 holds one ROP3 for the foreground and one for the background; both bytes being PATCOPY,
// the brush is painted regardless of source or mask.
constexpr ROP4 kPatCopy = 0xF0F0;
// The low byte is the foreground mix and the high byte the background mix; both simply overwrite.
constexpr MIX kCopyPen = (R2_COPYPEN << 8) | R2_COPYPEN;

// Rectangles that do not meet give an inverted or empty result, with left >= right or top >=
// bottom, so callers must test for that before use.
RECTL Intersect(const RECTL& a, const RECTL& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

RECTL Moved(const RECTL& r, POINTL origin) {
    return {r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
}

SIZE TextSize(const PageItem& item) {
    SIZE size{0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    // The negative height asks for that character height, without internal leading, where a
    // positive one would mean the cell height.
    HFONT font = CreateFontW(-item.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, item.face.c_str());
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
    // The font must leave the device context before it is deleted, as GDI does not delete a
    // selected object properly.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size;
}

// One item's engine objects for one band, valid for one call.
class ItemObjects {
public:
    // The engine structures point into this object's own members and into the item's strings, so
    // the object must stay where it is and the item must outlive it.
    ItemObjects(const PageItem& item, POINTL origin, const RECTL& clipBounds) {
        clip_.co.iDComplexity = DC_RECT;
        clip_.co.iFComplexity = FC_RECT;
        clip_.co.iMode = TC_RECTANGLES;
        clip_.co.rclBounds = clipBounds;
        brush_.iSolidColor = item.color;
        brush_.flColorType = 1;
        background_.iSolidColor = item.background;
        background_.flColorType = 1;
        for (const POINTL& p : item.points) {
            // Coordinates become 28.4 fixed point relative to the band: page x 105 with origin 100
            // is 5, stored as 80.
            points_.push_back({(p.x - origin.x) << kFixShift, (p.y - origin.y) << kFixShift});
        }
        size_ = static_cast<ULONG>(points_.size());
        // A filled polygon is closed whatever the item says, while a stroke follows its own flag.
        closedFlag_ = item.closed || item.kind == PageItem::FillPolygon;
        // Taken after the loop, since adding points may move the vector's storage.
        path_.points = points_.data();
        path_.figureSizes = &size_;
        path_.figureClosed = &closedFlag_;
        // Without points the path has no figure at all, instead of one figure of size zero.
        path_.figures = size_ > 0 ? 1 : 0;
        path_.po.cCurves = size_;
        line_.fl = item.width > 0 ? LA_GEOMETRIC : 0;
        line_.elWidth.e = static_cast<FLOATL>(item.width > 0 ? item.width : 1);
        line_.iEndCap = ENDCAP_ROUND;
        line_.iJoin = JOIN_ROUND;
        // The item's full rectangle, not the part inside the band. Source pixels therefore keep
        // lining up with its top-left corner, and the clip alone limits what is drawn.
        rect_ = Moved(ItemBounds(item), origin);
        if (item.kind == PageItem::Stretch && item.source) {
            // The whole source is mapped to the whole destination, so the scale stays the same in
            // each band.
            sourceRect_ = {0, 0, item.source->sizlBitmap.cx, item.source->sizlBitmap.cy};
        }
        if (item.kind == PageItem::Text) {
            string_.so.cGlyphs = static_cast<ULONG>(item.text.size());
            string_.so.pwszOrg = const_cast<wchar_t*>(item.text.c_str());
            string_.so.rclBkGround = rect_;
            string_.topLeft = {rect_.left, rect_.top};
            font_.face = item.face.c_str();
            font_.height = item.height;
            font_.weight = FW_NORMAL;
        }
    }

    CLIPOBJ* Clip() { return &clip_.co; }
    BRUSHOBJ* Brush() { return &brush_; }
    PATHOBJ* Path() { return &path_.po; }
    LINEATTRS* Line() { return &line_; }
    RECTL* Rect() { return &rect_; }
    RECTL* SourceRect() { return &sourceRect_; }
    BRUSHOBJ* Background() { return &background_; }
    STROBJ* String() { return &string_.so; }
    FONTOBJ* Font() { return &font_.fo; }

private:
    HarnessClip clip_{};
    BRUSHOBJ brush_{};
    BRUSHOBJ background_{};
    HarnessPath path_{};
    LINEATTRS line_{};
    RECTL rect_{};
    RECTL sourceRect_{};
    HarnessString string_{};
    HarnessFont font_{};
    std::vector<POINTFIX> points_;
    ULONG size_ = 0;
    BOOL closedFlag_ = FALSE;
};

// A 24-bit surface of the engine's own, deleted with it.
class EngineBitmap {
public:
    // Zero for the line width lets the engine pick the stride. If creation or locking fails,
    // Surface() is null and the user must test it.
    explicit EngineBitmap(SIZEL size) {
        handle_ = EngCreateBitmap(size, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
        surface_ = handle_ ? EngLockSurface(reinterpret_cast<HSURF>(handle_)) : nullptr;
    }
    ~EngineBitmap() {
        // The lock is held for the object's lifetime and has to go first, because deleting a
        // locked surface counts as misuse.
        if (surface_) EngUnlockSurface(surface_);
        if (handle_) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
    }
    EngineBitmap(const EngineBitmap&) = delete;
    EngineBitmap& operator=(const EngineBitmap&) = delete;
    SURFOBJ* Surface() const { return surface_; }

private:
    HBITMAP handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

// lDelta may be negative, so the same sum serves bottom-up bitmaps. With stride 16, pixel (3, 2)
// is at byte 2 * 16 + 3 * 3 = 41 from pvScan0. Valid for 24-bit surfaces with memory behind them.
BYTE* PixelOf(SURFOBJ* surface, LONG x, LONG y) {
    constexpr LONG kBytesPerPixel = 3;
    return static_cast<BYTE*>(surface->pvScan0) + y * surface->lDelta + x * kBytesPerPixel;
}

// The engine's blend onto a surface whose pixels only the driver can reach:
// the part of the band the bitmap covers is read into a bitmap of the
// engine's, blended there and written back, both through the driver's copy.
BOOL BlendThrough(const PageItem& item, const DrawingHooks& hooks, SURFOBJ* surface, POINTL origin,
                  const RECTL& clipBounds) {
    // clipBounds must be non-empty and lie inside both the band and the placed item, as ReplayPage
    // ensures; otherwise the loop would read outside the source bitmap. The source's pixels are
    // read directly, so it has to be a 24-bit bitmap in memory.
    constexpr int kChannels = 3;
    constexpr int kOpaque = 255;
    const LONG width = clipBounds.right - clipBounds.left;
    const LONG height = clipBounds.bottom - clipBounds.top;
    EngineBitmap copy(SIZEL{width, height});
    if (!copy.Surface()) return FALSE;
    RECTL whole{0, 0, width, height};
    POINTL bandCorner{clipBounds.left, clipBounds.top};
    // The source point is the clip's corner in the band, so pixel (0, 0) of the copy is the first
    // pixel to blend.
    if (!hooks.copyBits(copy.Surface(), surface, nullptr, nullptr, &whole, &bandCorner)) return FALSE;
    // The bitmap's pixel under the copy's (0, 0).
    const RECTL placed = Moved(ItemBounds(item), origin);
    // If the bitmap starts 20 pixels left of the band, placed.left is -20 and clipBounds.left is
    // 0, so column 0 of the copy takes source column 20.
    const LONG offsetX = clipBounds.left - placed.left;
    const LONG offsetY = clipBounds.top - placed.top;
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            BYTE* under = PixelOf(copy.Surface(), x, y);
            const BYTE* over = PixelOf(item.source, x + offsetX, y + offsetY);
            for (int c = 0; c < kChannels; ++c) {
                // Weighted mean per channel: 200 over 100 at alpha 128 is (25600 + 12700) / 255 =
                // 150. Alpha 255 gives the source value and 0 leaves what was there. The sum is at
                // most 255 * 255, which an int holds.
                under[c] =
                    static_cast<BYTE>((over[c] * item.alpha + under[c] * (kOpaque - item.alpha)) / kOpaque);
            }
        }
    }
    HarnessClip clip{};
    clip.co.iDComplexity = DC_RECT;
    clip.co.iFComplexity = FC_RECT;
    clip.co.iMode = TC_RECTANGLES;
    clip.co.rclBounds = clipBounds;
    // The blended copy goes back to the very rectangle it was read from, so pixels outside the
    // clip are untouched.
    RECTL back = clipBounds;
    POINTL copyCorner{0, 0};
    return hooks.copyBits(surface, copy.Surface(), &clip.co, nullptr, &back, &copyCorner);
}

// A missing function or source surface makes the result FALSE, which ReplayPage counts as refused.
// The objects live on this call's stack, so a drawing function must not keep pointers to them.
BOOL Draw(const PageItem& item, const DrawingHooks& hooks, SURFOBJ* surface, POINTL origin,
          const RECTL& clipBounds) {
    ItemObjects o(item, origin, clipBounds);
    POINTL zero{0, 0};
    switch (item.kind) {
    case PageItem::FillRect:
        // With PATCOPY just the brush matters, so no source, mask or source point is passed.
        return hooks.bitBlt && hooks.bitBlt(surface, nullptr, nullptr, o.Clip(), nullptr, o.Rect(), nullptr,
                                            nullptr, o.Brush(), &zero, kPatCopy);
    case PageItem::FillPolygon:
        return hooks.fillPath &&
               hooks.fillPath(surface, o.Path(), o.Clip(), o.Brush(), &zero, kCopyPen, FP_ALTERNATEMODE);
    case PageItem::StrokePath:
        return hooks.strokePath &&
               hooks.strokePath(surface, o.Path(), o.Clip(), nullptr, o.Brush(), &zero, o.Line(), kCopyPen);
    case PageItem::Blit:
        // The source point is (0, 0) because o.Rect() is the uncut placement; cutting the
        // rectangle would also require moving this point.
        return item.source && hooks.copyBits &&
               hooks.copyBits(surface, item.source, o.Clip(), nullptr, o.Rect(), &zero);
    case PageItem::Photo: {
        POINTL maskOrigin{0, 0};
        // The mask's origin is passed along with a mask and left out without one. No brush is
        // given, so item.rop4 has to be one that needs no pattern.
        return item.source && hooks.bitBlt &&
               hooks.bitBlt(surface, item.source, item.mask, o.Clip(), nullptr, o.Rect(), &zero,
                            item.mask ? &maskOrigin : nullptr, nullptr, nullptr, item.rop4);
    }
    case PageItem::Blend:
        // copyBits is needed in both directions here, first to read the band and then to write the
        // result.
        return item.source && hooks.copyBits && BlendThrough(item, hooks, surface, origin, clipBounds);
    case PageItem::Stretch:
        return item.source && hooks.stretchBlt &&
               hooks.stretchBlt(surface, item.source, nullptr, o.Clip(), nullptr, nullptr, &zero, o.Rect(),
                                o.SourceRect(), nullptr, HALFTONE);
    case PageItem::Text:
        // A box adds the opaque rectangle and its brush together; plain text passes null for both,
        // and the surface shows through between the glyphs.
        return hooks.textOut && hooks.textOut(surface, o.String(), o.Font(), o.Clip(), nullptr,
                                              item.boxed ? o.Rect() : nullptr, o.Brush(),
                                              item.boxed ? o.Background() : nullptr, &zero, kCopyPen);
    case PageItem::PassThrough: return FALSE;  // played apart: it covers no pixels
    }
    return FALSE;
}

// The escape's input: the 16-bit count and the bytes.
void PlayPassThrough(const PageItem& item, const DrawingHooks& hooks, SURFOBJ* surface,
                     ReplayCounts* counts) {
    constexpr ULONG kPassThroughEscape = 19;
    // The count field has 16 bits, so longer data is cut: of 70000 bytes the first 65535 are sent.
    // Three bytes make an input of five, with the count in front.
    const uint16_t count = static_cast<uint16_t>(std::min<size_t>(item.data.size(), 0xFFFF));
    std::vector<uint8_t> input(sizeof count + count);
    std::memcpy(input.data(), &count, sizeof count);
    // An empty item still sends its zero count; the copy is skipped since an empty vector may have
    // a null data pointer.
    if (count > 0) std::memcpy(input.data() + sizeof count, item.data.data(), count);
    // Without an escape function the answer is 0, so the item is counted as an escape but not as
    // taken.
    const ULONG answer = hooks.escape
                             ? hooks.escape(surface, kPassThroughEscape, static_cast<ULONG>(input.size()),
                                            input.data(), 0, nullptr)
                             : 0;
    if (counts) {
        ++counts->escapes;
        if (answer == 1) ++counts->escapesTaken;
    }
}

}  // namespace

// The corners may come in either order, because ItemBounds sorts them.
PageItem FilledRect(ULONG color, POINTL topLeft, POINTL bottomRight) {
    PageItem item;
    item.kind = PageItem::FillRect;
    item.color = color;
    item.points = {topLeft, bottomRight};
    return item;
}

PageItem FilledPolygon(ULONG color, std::vector<POINTL> points) {
    PageItem item;
    item.kind = PageItem::FillPolygon;
    item.color = color;
    item.points = std::move(points);
    return item;
}

// width is in page pixels. At zero or less, ItemObjects leaves the line without LA_GEOMETRIC.
PageItem Stroke(ULONG color, std::vector<POINTL> points, LONG width, bool closed) {
    PageItem item;
    item.kind = PageItem::StrokePath;
    item.color = color;
    item.points = std::move(points);
    item.width = width;
    item.closed = closed;
    return item;
}

// One point is enough, as the size is read from the source surface when the bounds are worked out.
PageItem CopiedBitmap(SURFOBJ* source, POINTL topLeft) {
    PageItem item;
    item.kind = PageItem::Blit;
    item.color = 0;
    item.points = {topLeft};
    item.source = source;
    return item;
}

// mask and rop4 keep the values PageItem gives them; MaskedBlit builds on this and replaces both.
PageItem Photograph(SURFOBJ* source, POINTL topLeft) {
    PageItem item;
    item.kind = PageItem::Photo;
    item.color = 0;
    item.points = {topLeft};
    item.source = source;
    return item;
}

PageItem Stretched(SURFOBJ* source, POINTL topLeft, POINTL bottomRight) {
    PageItem item;
    item.kind = PageItem::Stretch;
    item.color = 0;
    item.points = {topLeft, bottomRight};
    item.source = source;
    return item;
}

// The width is not stored: ItemBounds measures the text with item.face and this height whenever it
// is asked.
PageItem TextLine(ULONG color, POINTL topLeft, LONG height, std::wstring text) {
    PageItem item;
    item.kind = PageItem::Text;
    item.color = color;
    item.points = {topLeft};
    item.height = height;
    item.text = std::move(text);
    return item;
}

PageItem MaskedBlit(SURFOBJ* source, SURFOBJ* mask, POINTL topLeft, ROP4 rop4) {
    PageItem item = Photograph(source, topLeft);
    item.mask = mask;
    item.rop4 = rop4;
    return item;
}

PageItem TextOnBox(ULONG color, ULONG background, POINTL topLeft, LONG height, std::wstring text) {
    PageItem item = TextLine(color, topLeft, height, std::move(text));
    item.boxed = true;
    item.background = background;
    return item;
}

// Starts from a photograph for its source and position, then changes the kind so that Draw blends
// instead of calling bitBlt.
PageItem Blended(SURFOBJ* source, POINTL topLeft, BYTE alpha) {
    PageItem item = Photograph(source, topLeft);
    item.kind = PageItem::Blend;
    item.alpha = alpha;
    return item;
}

PageItem PassedThrough(std::vector<uint8_t> data) {
    PageItem item;
    item.kind = PageItem::PassThrough;
    item.data = std::move(data);
    return item;
}

// Page coordinates, with right and bottom exclusive. Items lacking the points or source they need
// get an empty rectangle, which makes ReplayPage skip them.
RECTL ItemBounds(const PageItem& item) {
    const std::vector<POINTL>& p = item.points;
    if (p.empty()) return {0, 0, 0, 0};
    switch (item.kind) {
    case PageItem::FillRect:
    case PageItem::Stretch:
        if (p.size() < 2) return {0, 0, 0, 0};
        return {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                std::max(p[0].y, p[1].y)};
    case PageItem::Blit:
    case PageItem::Photo:
    case PageItem::Blend: {
        if (!item.source) return {0, 0, 0, 0};
        const SIZEL size = item.source->sizlBitmap;
        return {p[0].x, p[0].y, p[0].x + size.cx, p[0].y + size.cy};
    }
    case PageItem::PassThrough: return {0, 0, 0, 0};
    case PageItem::Text: {
        const SIZE size = TextSize(item);
        return {p[0].x, p[0].y, p[0].x + size.cx, p[0].y + size.cy};
    }
    case PageItem::FillPolygon:
    case PageItem::StrokePath: {
        // Starts from the first point rather than from zero, so that the page's corner is not
        // drawn into the bounds.
        RECTL r{p[0].x, p[0].y, p[0].x, p[0].y};
        for (const POINTL& q : p) {
            r.left = std::min(r.left, q.x);
            r.top = std::min(r.top, q.y);
            r.right = std::max(r.right, q.x);
            r.bottom = std::max(r.bottom, q.y);
        }
        // A pen reaches half its width beyond the figure's points.
        const LONG reach = item.kind == PageItem::StrokePath ? item.width / 2 + 1 : 1;
        // The far sides take one pixel more because they are exclusive. Points (10, 10) and (20,
        // 20) give 10 to 21 for a polygon; a stroke of width 6 has reach 4 and gives 7 to 24.
        return {r.left - (reach - 1), r.top - (reach - 1), r.right + reach, r.bottom + reach};
    }
    }
    return {0, 0, 0, 0};
}

// Functions the driver did not hook come back as none, and Draw and PlayPassThrough test for that
// before calling.
DrawingHooks DriverDrawingHooks(const LoadedDriver& driver) {
    DrawingHooks hooks;
    hooks.bitBlt = driver.Call<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    hooks.fillPath = driver.Call<PFN_DrvFillPath>(INDEX_DrvFillPath);
    hooks.strokePath = driver.Call<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
    hooks.copyBits = driver.Call<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
    hooks.stretchBlt = driver.Call<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt);
    hooks.textOut = driver.Call<PFN_DrvTextOut>(INDEX_DrvTextOut);
    hooks.escape = driver.Call<PFN_DrvEscape>(INDEX_DrvEscape);
    return hooks;
}

// escape is not set here, as these routines cover drawing alone.
DrawingHooks EngineDrawingRoutines() {
    DrawingHooks hooks;
    hooks.bitBlt = EngBitBlt;
    hooks.fillPath = EngFillPath;
    hooks.strokePath = EngStrokePath;
    hooks.copyBits = EngCopyBits;
    hooks.stretchBlt = EngStretchBlt;
    hooks.textOut = EngTextOut;
    return hooks;
}

BandPainter ReplayPage(std::vector<PageItem> items, DrawingHooks hooks,
                       std::shared_ptr<ReplayCounts> counts) {
    // The painter owns its copy of the items and shares the counts, so it can be called for band
    // after band once the caller's list is gone. The counts pointer may be null.
    return [items = std::move(items), hooks, counts](SURFOBJ* surface, DHPDEV, POINTL origin, SIZEL band) {
        const RECTL wholeBand{0, 0, band.cx, band.cy};
        // List order is painting order, so later items cover or blend with earlier ones.
        for (const PageItem& item : items) {
            // Must come before the bounds test: a pass-through item has empty bounds and would be
            // skipped. It is therefore sent once in each band played, not once per page.
            if (item.kind == PageItem::PassThrough) {
                PlayPassThrough(item, hooks, surface, counts.get());
                continue;
            }
            const RECTL bounds = Intersect(Moved(ItemBounds(item), origin), wholeBand);
            if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) continue;
            const BOOL ok = Draw(item, hooks, surface, origin, bounds);
            if (counts) {
                // Counted per item and band, so an item crossing two bands adds two calls, while
                // skipped items add none.
                ++counts->calls;
                if (!ok) ++counts->refused;
            }
        }
    };
}

}  // namespace klv::engine
