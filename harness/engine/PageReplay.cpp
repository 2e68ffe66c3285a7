#include "PageReplay.h"

#include "EngineObjects.h"

namespace klv::engine {
namespace {

constexpr int kFixShift = 4;
constexpr ROP4 kPatCopy = 0xF0F0;

// One item's engine objects, valid for one call.
class ItemObjects {
public:
    ItemObjects(const PageItem& item, POINTL origin, SIZEL band) {
        clip_.co.iDComplexity = DC_RECT;
        clip_.co.rclBounds = {0, 0, band.cx, band.cy};
        brush_.iSolidColor = item.color;
        brush_.flColorType = 1;
        for (const POINTL& p : item.points) {
            points_.push_back({(p.x - origin.x) << kFixShift, (p.y - origin.y) << kFixShift});
        }
        size_ = static_cast<ULONG>(points_.size());
        closedFlag_ = item.closed || item.kind == PageItem::FillPolygon;
        path_.points = points_.data();
        path_.figureSizes = &size_;
        path_.figureClosed = &closedFlag_;
        path_.figures = size_ > 0 ? 1 : 0;
        path_.po.cCurves = size_;
        line_.fl = item.width > 0 ? LA_GEOMETRIC : 0;
        line_.elWidth.e = static_cast<FLOATL>(item.width > 0 ? item.width : 1);
        if (item.points.size() >= 2) {
            rect_ = {item.points[0].x - origin.x, item.points[0].y - origin.y, item.points[1].x - origin.x,
                     item.points[1].y - origin.y};
        } else if (item.points.size() == 1 && item.source) {
            rect_.left = item.points[0].x - origin.x;
            rect_.top = item.points[0].y - origin.y;
            rect_.right = rect_.left + item.source->sizlBitmap.cx;
            rect_.bottom = rect_.top + item.source->sizlBitmap.cy;
        }
    }

    CLIPOBJ* Clip() { return &clip_.co; }
    BRUSHOBJ* Brush() { return &brush_; }
    PATHOBJ* Path() { return &path_.po; }
    LINEATTRS* Line() { return &line_; }
    RECTL* Rect() { return &rect_; }

private:
    HarnessClip clip_{};
    BRUSHOBJ brush_{};
    HarnessPath path_{};
    LINEATTRS line_{};
    RECTL rect_{};
    std::vector<POINTFIX> points_;
    ULONG size_ = 0;
    BOOL closedFlag_ = FALSE;
};

BOOL Draw(const PageItem& item, const DrawingHooks& hooks, SURFOBJ* surface, POINTL origin, SIZEL band) {
    ItemObjects o(item, origin, band);
    POINTL zero{0, 0};
    switch (item.kind) {
    case PageItem::FillRect:
        return hooks.bitBlt && hooks.bitBlt(surface, nullptr, nullptr, o.Clip(), nullptr, o.Rect(), nullptr,
                                            nullptr, o.Brush(), &zero, kPatCopy);
    case PageItem::FillPolygon:
        return hooks.fillPath &&
               hooks.fillPath(surface, o.Path(), o.Clip(), o.Brush(), &zero, R2_COPYPEN, FP_ALTERNATEMODE);
    case PageItem::StrokePath:
        return hooks.strokePath &&
               hooks.strokePath(surface, o.Path(), o.Clip(), nullptr, o.Brush(), &zero, o.Line(), R2_COPYPEN);
    case PageItem::Blit:
        return item.source && hooks.copyBits &&
               hooks.copyBits(surface, item.source, o.Clip(), nullptr, o.Rect(), &zero);
    }
    return FALSE;
}

}  // namespace

DrawingHooks DriverDrawingHooks(const LoadedDriver& driver) {
    DrawingHooks hooks;
    hooks.bitBlt = driver.Call<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    hooks.fillPath = driver.Call<PFN_DrvFillPath>(INDEX_DrvFillPath);
    hooks.strokePath = driver.Call<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
    hooks.copyBits = driver.Call<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
    return hooks;
}

BandPainter ReplayPage(std::vector<PageItem> items, DrawingHooks hooks,
                       std::shared_ptr<ReplayCounts> counts) {
    return [items = std::move(items), hooks, counts](SURFOBJ* surface, DHPDEV, POINTL origin, SIZEL band) {
        for (const PageItem& item : items) {
            const BOOL ok = Draw(item, hooks, surface, origin, band);
            if (counts) {
                ++counts->calls;
                if (!ok) ++counts->refused;
            }
        }
    };
}

}  // namespace klv::engine
