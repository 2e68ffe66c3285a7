/*
 * Sums laser pulses into a map of energy per pixel, draws that map as a picture, and measures how
 * well it matches the page that was asked for. AddBurn gathers the steps, either one at a time
 * into a map from EmptyBurnMap or all at once through MapBurns. RenderBurns scales the colours by
 * the page's own energies. ExpectedBurns makes a mask from the page's pens and lines, which
 * CompareBurns holds against a map of the same size.
 */
#include "harness/picture/BurnPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace klv::picture {

namespace {

// The energy drawn darkest: this share of the burnt pixels took at most it.
// The few above (where a cut crosses a fill, or the head turns on the spot)
// would otherwise wash out every fill.
constexpr double kFullBurnQuantile = 0.99;

bool Inside(int32_t x, int32_t y, int32_t w, int32_t h) { return x >= 0 && y >= 0 && x < w && y < h; }

// A line may run off the page: its outside pixels are passed over one by one, so the part on the
// page is still marked.
void MarkSegment(std::vector<uint8_t>& mask, int32_t w, int32_t h, PixelPoint a, PixelPoint b) {
    ForEachLinePixel(a, b, [&](int32_t x, int32_t y) {
        if (Inside(x, y, w, h)) mask[static_cast<size_t>(y) * w + x] = 1;
    });
}

// Whether `mask` holds a pixel within the window around (x, y).
template <typename Lit>
bool Near(const Lit& lit, int32_t w, int32_t h, int32_t x, int32_t y, int32_t slackX, int32_t slackY) {
    // The window reaches the slack to both sides: slacks of 1 and 1 look at 3 by 3 pixels, 0 and 0
    // at the pixel alone. Parts beyond the page count as unlit.
    for (int32_t v = y - slackY; v <= y + slackY; ++v)
        for (int32_t u = x - slackX; u <= x + slackX; ++u)
            if (Inside(u, v, w, h) && lit(u, v)) return true;
    return false;
}

// The energy of the page's fullest burns.
uint64_t FullBurn(const BurnMap& burns) {
    // Unburnt pixels are left out, or a mostly empty page would pull the quantile down to 0.
    std::vector<uint64_t> burnt;
    for (uint64_t e : burns.energy)
        if (e != 0) burnt.push_back(e);
    if (burnt.empty()) return 0;
    // The nearest rank: the smallest energy that this share of the pixels does not exceed.
    const size_t rank = static_cast<size_t>(std::ceil(static_cast<double>(burnt.size()) * kFullBurnQuantile));
    // Turns the rank, which counts from 1, into an index. With 250 burnt pixels the rank is
    // ceil(247.5) = 248 and the index 247, leaving two pixels after it.
    const size_t at = std::max<size_t>(rank, 1) - 1;
    // Puts just this one element in its sorted place, which is enough here and cheaper than a full
    // sort.
    std::nth_element(burnt.begin(), burnt.begin() + static_cast<std::ptrdiff_t>(at), burnt.end());
    return burnt[at];
}

}  // namespace

BurnMap MapBurns(const std::vector<BurnStep>& steps, int32_t countsPerPixel, int32_t width, int32_t height) {
    BurnMap map = EmptyBurnMap(width, height);
    for (const BurnStep& s : steps) AddBurn(map, s, countsPerPixel);
    return map;
}

BurnMap EmptyBurnMap(int32_t width, int32_t height) {
    BurnMap map;
    map.width = width;
    map.height = height;
    // The cast comes before the multiplication so that the product is formed in size_t and not in
    // 32 bits.
    map.energy.assign(static_cast<size_t>(width) * height, 0);
    return map;
}

void AddBurn(BurnMap& map, const BurnStep& s, int32_t countsPerPixel) {
    // Negative positions must go before the division, which rounds towards zero: -3 / 10 is 0 and
    // would burn the first pixel.
    if (countsPerPixel <= 0 || s.pulse == 0 || s.x < 0 || s.y < 0) return;
    const int32_t px = s.x / countsPerPixel, py = s.y / countsPerPixel;
    if (!Inside(px, py, map.width, map.height)) return;
    // Energy adds up, so a spot passed several times grows darker than one passed once.
    map.energy[static_cast<size_t>(py) * map.width + px] += s.pulse;
}

RgbImage RenderBurns(const BurnMap& burns) {
    RgbImage image(burns.width, burns.height);
    const uint64_t full = FullBurn(burns);
    // No burns: the image stays as constructed, and the division by `full` below is never reached
    // with 0.
    if (full == 0) return image;
    for (int32_t y = 0; y < burns.height; ++y) {
        for (int32_t x = 0; x < burns.width; ++x) {
            const uint64_t e = burns.At(x, y);
            if (e == 0) continue;
            // Capped at 1 because the pixels above the quantile exceed `full`; beyond it the
            // colour terms would fall under the darkest tone, 60, 30, 10.
            const double s = std::min(1.0, static_cast<double>(e) / static_cast<double>(full));
            // From light tan to dark brown as the burn deepens.
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(230 - 170 * s);
            p[1] = static_cast<uint8_t>(190 - 160 * s);
            p[2] = static_cast<uint8_t>(140 - 130 * s);
        }
    }
    return image;
}

// Pens and lines can only set pixels, never clear them, so their order and overlaps do not matter.
// A pen in `skipPens` is left out of both.
std::vector<uint8_t> ExpectedBurns(const PageLevels& levels, const std::vector<int32_t>& skipPens) {
    const int32_t w = levels.width, h = levels.height;
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    for (const auto& [pen, pixels] : levels.pens) {
        if (std::find(skipPens.begin(), skipPens.end(), pen) != skipPens.end()) continue;
        for (size_t i = 0; i < pixels.size() && i < mask.size(); ++i)
            if (pixels[i] != 0) mask[i] = 1;
    }
    for (const PagePolyline& line : levels.polylines) {
        if (std::find(skipPens.begin(), skipPens.end(), line.pen) != skipPens.end()) continue;
        // Written as i + 1 < size so that an empty line does not wrap around; a line of a single
        // point marks nothing.
        for (size_t i = 0; i + 1 < line.points.size(); ++i)
            MarkSegment(mask, w, h, line.points[i], line.points[i + 1]);
    }
    return mask;
}

BurnAgreement CompareBurns(const std::vector<uint8_t>& expected, const BurnMap& burns, int32_t slackX,
                           int32_t slackY) {
    BurnAgreement a;
    const int32_t w = burns.width, h = burns.height;
    // Masks of another size cannot be compared pixel by pixel, so the result goes back with
    // nothing counted.
    if (expected.size() != burns.energy.size()) return a;
    const auto job = [&](int32_t x, int32_t y) { return expected[static_cast<size_t>(y) * w + x] != 0; };
    const auto laser = [&](int32_t x, int32_t y) { return burns.At(x, y) > 0; };
    size_t covered = 0, stray = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (job(x, y)) {
                ++a.expected;
                // Coverage looks from the job to the laser and stray from the laser to the job, so
                // a burn shifted within the slack counts as covered and not as stray.
                covered += Near(laser, w, h, x, y, slackX, slackY);
            }
            if (laser(x, y)) {
                ++a.burnt;
                stray += !Near(job, w, h, x, y, slackX, slackY);
            }
        }
    }
    // An empty side would divide by zero, so nothing expected counts as fully covered and nothing
    // burnt as no stray. Otherwise 190 of 200 gives 0.95.
    a.covered = a.expected ? static_cast<double>(covered) / a.expected : 1.0;
    a.stray = a.burnt ? static_cast<double>(stray) / a.burnt : 0.0;
    return a;
}

}  // namespace klv::picture
