/*
 * Builds the sample page and judges what was made of it. SampleArtwork paints two bitmaps through
 * the pixel functions and lists the scene; CheckPage measures which share of the scene's areas
 * each pen burns, and CheckVectors compares the sides cut with the thin strokes drawn. Scene and
 * checks share the constants below, but some probes in CheckPage are plain coordinates and must be
 * moved by hand with their shapes. Both checks stop at the first fault and return it as text.
 */
#include "harness/e2e/SampleDocument.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace klv::e2e {
namespace {

// A lit sphere over a ramp from light to dark: every grey.
ULONG PhotoPixel(LONG x, LONG y, LONG w, LONG h) {
    // Distances from the sphere's centre in units of its radius. The 240 x 180 photograph has its
    // centre at (132, 90) and a radius of 81 pixels.
    const double dx = (x - w * 0.55) / (h * 0.45), dy = (y - h * 0.5) / (h * 0.45);
    double g = 235.0 - 200.0 * x / w;
    if (dx * dx + dy * dy < 1.0) {
        // The light falls from the upper left: grey is 230 at (-0.4, -0.4), about 196 at the
        // centre (lit = 0.32 / 1.8) and never below 40.
        const double lit = ((dx + 0.4) * (dx + 0.4) + (dy + 0.4) * (dy + 0.4)) / 1.8;
        g = 40.0 + 190.0 * std::max(0.0, 1.0 - lit);
    }
    return static_cast<ULONG>(std::clamp(g, 0.0, 255.0)) * 0x010101;
}

// A checker of four greys in 4 x 4 pixel cells.
ULONG TilePixel(LONG x, LONG y, LONG, LONG) {
    static const ULONG kGreys[4] = {0x202020, 0x707070, 0xB0B0B0, 0xE0E0E0};
    // In the 8 x 8 bitmap each grey fills one cell: 0x20 and 0x70 above, 0xB0 and 0xE0 below.
    return kGreys[((x / 4) + 2 * (y / 4)) % 4];
}

std::vector<POINTL> Circle(LONG cx, LONG cy, LONG r, int steps) {
    std::vector<POINTL> points;
    for (int i = 0; i < steps; ++i) {
        const double a = 6.283185307179586 * i / steps;
        points.push_back({cx + std::lround(r * std::cos(a)), cy + std::lround(r * std::sin(a))});
    }
    return points;
}

std::vector<POINTL> Wave(LONG x0, LONG x1, LONG y, LONG amplitude) {
    std::vector<POINTL> points;
    // A point every 10 pixels; x1 is reached only when it lies a multiple of 10 from x0, as 560
    // does from 40.
    for (LONG x = x0; x <= x1; x += 10)
        points.push_back({x, y + std::lround(amplitude * std::sin(x / 40.0))});
    return points;
}

// Where the sample's objects lie, for the scene and for the checks.
constexpr RECTL kTitle = {40, 24, 760, 96};
constexpr RECTL kPhoto = {40, 120, 280, 300};
constexpr RECTL kTile = {300, 120, 420, 240};
constexpr RECTL kRedBox = {460, 120, 560, 220};
constexpr RECTL kOrangeBar = {40, 330, 280, 360};
constexpr RECTL kSkipBox = {600, 400, 740, 520};
constexpr POINTL kGreenCentre = {510, 330};

// The thin strokes of the cutting pens: vectors, never raster. Red is pen 2,
// blue pen 5 (PENCOLOR 1 and 4); the blue one is drawn first but cut last.
constexpr POINTL kRedFrame[4] = {{10, 10}, {789, 10}, {789, 589}, {10, 589}};
constexpr POINTL kRedLine[2] = {{300, 520}, {560, 560}};
// Row 108 lies in the gap between the title (down to 96) and the photograph (from 120), so
// CheckPage can demand that no pen rasters there.
constexpr POINTL kBlueLine[2] = {{40, 108}, {760, 108}};

// The share of a rectangle's pixels that a pen burns at any level.
double BurntShare(const picture::PageLevels& levels, int32_t pen, const RECTL& r) {
    int burnt = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) burnt += levels.Level(pen, x, y) != 0;
    return static_cast<double>(burnt) / ((r.right - r.left) * (r.bottom - r.top));
}

// The photograph's mean darkness, 0 for white and 1 for black. Error diffusion keeps the mean, so
// this is also the share of pixels the dither should burn: grey 128 burns about half of them.
double PhotoDarkness() {
    double sum = 0;
    const LONG w = kPhoto.right - kPhoto.left, h = kPhoto.bottom - kPhoto.top;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) sum += 255 - (PhotoPixel(x, y, w, h) & 0xFF);
    return sum / (255.0 * w * h);
}

// A segment of a figure, whichever way it is cut.
using Side = std::pair<std::pair<LONG, LONG>, std::pair<LONG, LONG>>;

// Sorts the two ends, so (760,108) to (40,108) and its reverse give the same side. minmax returns
// references to temporaries; returning a Side by value copies them in time.
Side SideOf(LONG ax, LONG ay, LONG bx, LONG by) {
    return std::minmax(std::make_pair(ax, ay), std::make_pair(bx, by));
}

std::multiset<Side> Sides(const POINTL* points, size_t n, bool closed) {
    std::multiset<Side> out;
    for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        const POINTL a = points[i], b = points[(i + 1) % n];
        out.insert(SideOf(a.x, a.y, b.x, b.y));
    }
    return out;
}

}  // namespace

void SamplePageSettings(EngraverDevMode& dm) {
    // Paper sizes are in tenths of a millimetre: 1016 / 254 x 200 DPI = 800 pixels, and 762 gives
    // 600.
    dm.dm.dmPaperLength = 1016;
    dm.dm.dmPaperWidth = 762;
    dm.DPI = dm.LPI = kSampleDpi;
    dm.MaterialCode = 0;
    dm.DitherType = DitherErrorDiffusion;  // the photograph is dithered by the black pen
    // The constant counts pens from 1 and the array from 0; the PENCOLOR indices in the checks
    // count from 0 too.
    dm.Pens[kSampleSkipPen - 1].Mode = PenSkip;
}

SampleBitmap::SampleBitmap(LONG width, LONG height, ULONG (*pixel)(LONG x, LONG y, LONG w, LONG h)) {
    handle_ = EngCreateBitmap(SIZEL{width, height}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
    if (!surface_) return;
    for (LONG y = 0; y < height; ++y) {
        // Rows are lDelta bytes apart, which can be more than 3 x width because of padding.
        BYTE* line = static_cast<BYTE*>(surface_->pvScan0) + y * surface_->lDelta;
        for (LONG x = 0; x < width; ++x) {
            const ULONG c = pixel(x, y, width, height);
            line[3 * x] = static_cast<BYTE>(c);
            line[3 * x + 1] = static_cast<BYTE>(c >> 8);
            line[3 * x + 2] = static_cast<BYTE>(c >> 16);
        }
    }
}

SampleBitmap::~SampleBitmap() {
    if (surface_) EngUnlockSurface(surface_);
    if (handle_) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
}

// The photograph is made at the size of its place on the page, so PhotoDarkness holds for it
// unscaled; the 8 x 8 tile is stretched 15 times to 120 x 120.
SampleArtwork::SampleArtwork()
    : photo_(kPhoto.right - kPhoto.left, kPhoto.bottom - kPhoto.top, PhotoPixel)
    , tile_(8, 8, TilePixel) {}

// Text, a photograph, a stretched bitmap, filled shapes in four pen colours,
// a thick yellow stroke, a cyan shape in a SKIP pen and thin red and blue
// strokes.
std::vector<engine::PageItem> SampleArtwork::Items() const {
    using namespace engine;
    // The bitmaps go in as surface pointers that this object's destructor unlocks and deletes, so
    // keep it alive while the items are in use.
    return {
        TextLine(0x000000, {kTitle.left, kTitle.top}, 56, L"KLV sample engraving"),
        Stroke(0x0000FF, {kBlueLine[0], kBlueLine[1]}),
        Photograph(photo_.Surface(), {kPhoto.left, kPhoto.top}),
        Stretched(tile_.Surface(), {kTile.left, kTile.top}, {kTile.right, kTile.bottom}),
        FilledRect(0xFF0000, {kRedBox.left, kRedBox.top}, {kRedBox.right, kRedBox.bottom}),
        FilledPolygon(0x0000FF, {{600, 220}, {670, 120}, {740, 220}}),
        FilledPolygon(0x00FF00, Circle(kGreenCentre.x, kGreenCentre.y, 60, 48)),
        FilledRect(0xFF8600, {kOrangeBar.left, kOrangeBar.top}, {kOrangeBar.right, kOrangeBar.bottom}),
        Stroke(0xFFFF00, Wave(40, 560, 450, 30), 9),
        FilledRect(0x00FFFF, {kSkipBox.left, kSkipBox.top}, {kSkipBox.right, kSkipBox.bottom}),
        Stroke(0xFF0000, {kRedFrame[0], kRedFrame[1], kRedFrame[2], kRedFrame[3]}, 0, true),
        Stroke(0xFF0000, {kRedLine[0], kRedLine[1]}),
    };
}

std::string CheckPage(const picture::PageLevels& levels, bool everyPen) {
    if (BurntShare(levels, 0, kTitle) < 0.05) return "the title text is missing from the black pen";
    const double photo = BurntShare(levels, 0, kPhoto);
    if (std::fabs(photo - PhotoDarkness()) > 0.05)
        return "the photograph's dither burns " + std::to_string(photo) + " of its pixels, not about " +
               std::to_string(PhotoDarkness());
    if (BurntShare(levels, 0, kTile) < 0.2) return "the stretched tile is missing from the black pen";
    for (int32_t pen = 0; pen < 8; ++pen) {
        // One-pixel rows along the frame's top side and the blue line. No other artwork touches
        // them, so a single burnt pixel means that a stroke was rastered.
        if (BurntShare(levels, pen, {100, 10, 700, 11}) > 0 ||
            BurntShare(levels, pen, {100, 108, 700, 109}) > 0)
            return "a thin stroke of a cutting pen is rastered";
        if (pen != 0 && BurntShare(levels, pen, kPhoto) > 0)
            return "the photograph is engraved by a colour pen";
    }
    // This branch returns early: the solid shapes, the yellow stroke and the SKIP shape are
    // checked in the normal mode only.
    if (!everyPen) {
        // Mark and cut: the coloured shapes are engraved in grey by the black pen.
        for (int32_t pen = 1; pen < 8; ++pen)
            if (levels.pens.count(pen)) return "a colour pen rasters in mark-and-cut mode";
        if (BurntShare(levels, 0, kRedBox) < 0.3) return "the red box is missing from the black pen's grey";
        return {};
    }
    const RECTL inside = {kRedBox.left + 2, kRedBox.top + 2, kRedBox.right - 2, kRedBox.bottom - 2};
    struct Solid {
        const char* what;
        int32_t pen;
        RECTL area;
    };
    // Each area lies well inside its shape, so rounding at the edges does not count: the disc's
    // square reaches 28 pixels from the centre, against a radius of 60.
    const Solid solids[] = {
        {"the red box", 1, inside},
        {"the blue triangle", 4, {660, 190, 680, 210}},
        {"the green disc",
         2,
         {kGreenCentre.x - 20, kGreenCentre.y - 20, kGreenCentre.x + 20, kGreenCentre.y + 20}},
        {"the orange bar",
         7,
         {kOrangeBar.left + 2, kOrangeBar.top + 2, kOrangeBar.right - 2, kOrangeBar.bottom - 2}},
    };
    for (const Solid& s : solids)
        if (BurntShare(levels, s.pen, s.area) < 1.0)
            return std::string(s.what) + " is not burnt whole by its pen";
    // The wave's first point: x / 40 is 1 at x = 40, so y is 450 + 25 = 475, on the middle of the
    // stroke.
    if (levels.Level(3, 40, 450 + std::lround(30 * std::sin(1.0))) == 0)
        return "the yellow stroke is missing";
    for (int32_t pen = 0; pen < 8; ++pen)
        if (BurntShare(levels, pen, kSkipBox) > 0) return "the shape of the SKIP pen is engraved";
    return {};
}

std::string CheckVectors(const picture::PageLevels& levels, bool everyPen) {
    constexpr int32_t kRedPen = 1, kBluePen = 4;
    // Pen by pen in the normal mode; mark and cut marks (blue) before it cuts (red).
    const auto rank = [&](int32_t pen) { return everyPen || pen != kBluePen ? pen : -1; };
    std::map<int32_t, std::multiset<Side>> cut;
    // Below every rank, so the first polyline passes. In mark and cut blue ranks -1 and red 1:
    // blue then red is accepted, red then blue is not.
    int32_t lastRank = -2;
    for (const picture::PagePolyline& line : levels.polylines) {
        if (rank(line.pen) < lastRank) return "the polylines are not in pen order";
        lastRank = rank(line.pen);
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            const picture::PixelPoint a = line.points[i], b = line.points[i + 1];
            cut[line.pen].insert(SideOf(a.x, a.y, b.x, b.y));
        }
    }
    std::multiset<Side> red = Sides(kRedFrame, 4, true);
    red.merge(Sides(kRedLine, 2, false));
    const std::map<int32_t, std::multiset<Side>> drawn = {{kRedPen, red},
                                                          {kBluePen, Sides(kBlueLine, 2, false)}};
    // Sides are compared, not polylines, so how they are joined or which way they run does not
    // matter. A missing side, one cut twice, one split in two or one under another pen does.
    if (cut != drawn) {
        // What was cut, pen by pen, shows where it went wrong.
        std::string paths;
        for (const picture::PagePolyline& line : levels.polylines) {
            paths += "; pen " + std::to_string(line.pen) + ":";
            for (const picture::PixelPoint& point : line.points)
                paths += " " + std::to_string(point.x) + "," + std::to_string(point.y);
        }
        return "the polylines cut " + std::to_string(levels.polylines.size()) +
               " paths that are not the thin red and blue strokes" + paths;
    }
    return {};
}

}  // namespace klv::e2e
