#include "harness/e2e/PreviewAgreement.h"

#include <algorithm>
#include <cstdlib>

#include "harness/picture/BurnPicture.h"
#include "harness/picture/PngWriter.h"

namespace klv::e2e {
namespace {

// The engraver's position counts per mil (a step of the job).
constexpr int64_t kCountsPerStep = 8;
constexpr uint32_t kWhite = 0xFFFFFF;
// A pixel lighter than this in every channel is paper: the lightest raster
// levels shade the preview hardly at all.
constexpr uint32_t kInkBelow = 0xF0;
// The preview averages raster pixels into screen pixels, and a screen
// pixel's edge falls anywhere in a raster pixel: one pixel either way.
constexpr int32_t kSlackPixels = 1;
// A plot row or column: at least this share of its pixels white (the
// ruler bands' ticks and numbers are far sparser).
constexpr int32_t kPlotWhitePercent = 50;
constexpr int32_t kPercent = 100;
// Between the two halves of the pair picture.
constexpr int32_t kPairGap = 12;
constexpr uint8_t kGapGrey = 0x70;

bool Inked(uint32_t p) {
    return ((p >> 16) & 0xFF) < kInkBelow || ((p >> 8) & 0xFF) < kInkBelow || (p & 0xFF) < kInkBelow;
}

void Widen(PixelBox& box, int32_t x, int32_t y) {
    if (box.Empty()) {
        box = {x, y, x + 1, y + 1};
        return;
    }
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x + 1);
    box.bottom = std::max(box.bottom, y + 1);
}

// The first and one past the last index whose count reaches `least`.
bool Span(const std::vector<int32_t>& counts, int32_t least, int32_t& first, int32_t& end) {
    first = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(counts.size()); ++i) {
        if (counts[i] < least) continue;
        if (first < 0) first = i;
        end = i + 1;
    }
    return first >= 0;
}

// Whether `mask` (w x h) holds a pixel within the slack of (x, y).
bool Near(const std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t x, int32_t y) {
    for (int32_t dy = -kSlackPixels; dy <= kSlackPixels; ++dy)
        for (int32_t dx = -kSlackPixels; dx <= kSlackPixels; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && mask[static_cast<size_t>(ny) * w + nx]) return true;
        }
    return false;
}

}  // namespace

int32_t PreviewBurnAgreement::ExtentsApart() const {
    return std::max({std::abs(inked.left - burnt.left), std::abs(inked.top - burnt.top),
                     std::abs(inked.right - burnt.right), std::abs(inked.bottom - burnt.bottom)});
}

size_t CountInkedPixels(const test::WindowPicture& preview, const PixelBox& plot) {
    size_t inked = 0;
    for (int32_t y = std::max(plot.top, 0); y < std::min(plot.bottom, preview.height); ++y)
        for (int32_t x = std::max(plot.left, 0); x < std::min(plot.right, preview.width); ++x)
            inked += Inked(preview.At(x, y));
    return inked;
}

PixelBox FindPreviewPlot(const test::WindowPicture& preview) {
    if (preview.width <= 0 || preview.height <= 0) return {};
    std::vector<int32_t> rows(static_cast<size_t>(preview.height), 0);
    std::vector<int32_t> columns(static_cast<size_t>(preview.width), 0);
    for (int32_t y = 0; y < preview.height; ++y)
        for (int32_t x = 0; x < preview.width; ++x)
            if (preview.At(x, y) == kWhite) {
                ++rows[static_cast<size_t>(y)];
                ++columns[static_cast<size_t>(x)];
            }
    const int32_t widest = *std::max_element(rows.begin(), rows.end());
    const int32_t tallest = *std::max_element(columns.begin(), columns.end());
    PixelBox plot;
    if (widest == 0 || !Span(rows, widest * kPlotWhitePercent / kPercent, plot.top, plot.bottom) ||
        !Span(columns, tallest * kPlotWhitePercent / kPercent, plot.left, plot.right))
        return {};
    return plot;
}

bool ComparePreviewWithBurns(const test::WindowPicture& preview, const PixelBox& plot,
                             const ShownField& shown, const std::vector<sim::Burn>& burns,
                             const std::string& pairPng, PreviewBurnAgreement& out, std::string& error) {
    out = {};
    const int32_t w = plot.Width(), h = plot.Height();
    const int64_t shownWidth = int64_t{shown.right} - shown.left,
                  shownHeight = int64_t{shown.bottom} - shown.top;
    if (plot.Empty() || plot.right > preview.width || plot.bottom > preview.height || shownWidth <= 0 ||
        shownHeight <= 0)
        return error = "the preview shows no plot to compare", false;
    const size_t area = static_cast<size_t>(w) * h;
    std::vector<uint8_t> inked(area, 0), burnt(area, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (Inked(preview.At(plot.left + x, plot.top + y))) {
                inked[static_cast<size_t>(y) * w + x] = 1;
                Widen(out.inked, x, y);
                ++out.inkedPixels;
            }
    // The burns at the preview's scale, with the energy each pixel took.
    picture::BurnMap energy{w, h, std::vector<uint64_t>(area, 0)};
    for (const sim::Burn& b : burns) {
        if (b.pulse == 0) continue;
        const int64_t sx = b.x / kCountsPerStep - shown.left, sy = b.y / kCountsPerStep - shown.top;
        if (sx < 0 || sy < 0 || sx >= shownWidth || sy >= shownHeight) continue;
        const int32_t x = static_cast<int32_t>(sx * w / shownWidth),
                      y = static_cast<int32_t>(sy * h / shownHeight);
        const size_t at = static_cast<size_t>(y) * w + x;
        if (!burnt[at]) {
            burnt[at] = 1;
            Widen(out.burnt, x, y);
            ++out.burntPixels;
        }
        energy.energy[at] += b.pulse;
    }
    size_t burntOnInk = 0, inkBurnt = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            if (burnt[at] && Near(inked, w, h, x, y)) ++burntOnInk;
            if (inked[at] && Near(burnt, w, h, x, y)) ++inkBurnt;
        }
    out.burntOnInk = out.burntPixels ? static_cast<double>(burntOnInk) / out.burntPixels : 0;
    out.inkBurnt = out.inkedPixels ? static_cast<double>(inkBurnt) / out.inkedPixels : 0;

    // The pair: the preview's plot, then what the laser burnt at its scale.
    const picture::RgbImage drawn = picture::RenderBurns(energy);
    picture::RgbImage pair(2 * w + kPairGap, h, kGapGrey);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = preview.At(plot.left + x, plot.top + y);
            uint8_t* left = pair.At(x, y);
            left[0] = static_cast<uint8_t>(p >> 16);
            left[1] = static_cast<uint8_t>(p >> 8);
            left[2] = static_cast<uint8_t>(p);
            const uint8_t* from = drawn.rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
            std::copy(from, from + 3, pair.At(w + kPairGap + x, y));
        }
    if (!picture::WritePng(pairPng, pair)) return error = "cannot write " + pairPng, false;
    return true;
}

}  // namespace klv::e2e
