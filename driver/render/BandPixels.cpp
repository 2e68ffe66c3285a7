#include "driver/render/BandPixels.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace klv {
namespace {

constexpr int32_t kBytesPerPixel24 = 3;
constexpr int32_t kNoiseMask = 15;  // fresh error cells take -8..7
constexpr int32_t kNoiseCentre = 8;
constexpr int32_t kGuardCells = 2;            // each side of an error row
constexpr int32_t kLevels16Top = 15;          // the 16-level forms of the older engravers
constexpr uint8_t kUnusedShoulderLevel = 99;  // table entries no pixel can hold

// Rows of the 8 x 8 ordered-dither pattern; a pixel is engraved when its
// level exceeds its cell.
constexpr uint8_t kHalftonePattern[8][8] = {
    {31, 47, 167, 239, 231, 215, 95, 23}, {111, 127, 143, 159, 151, 135, 119, 103},
    {203, 187, 83, 59, 51, 67, 171, 195}, {243, 219, 75, 3, 11, 35, 179, 251},
    {227, 211, 91, 19, 27, 43, 163, 235}, {147, 131, 115, 99, 107, 123, 139, 155},
    {55, 71, 175, 199, 207, 191, 87, 63}, {15, 39, 183, 254, 247, 223, 79, 7},
};

constexpr int32_t kTwoLevelValues[2] = {kLaserOff, kFullPower};

bool Usable(const BandBuffer& b, int32_t bytesPerPixel = 1) {
    return b.bits && b.width > 0 && b.lines > 0 && b.stride >= b.width * bytesPerPixel;
}

template <typename F>
void ForEachPixel(const BandBuffer& b, F f) {
    if (!Usable(b)) return;
    for (int32_t k = 0; k < b.lines; ++k) {
        uint8_t* p = BandLine(b, k);
        for (int32_t x = 0; x < b.width; ++x) p[x] = f(p[x]);
    }
}

// A level-by-level growth: `touch` runs on every neighbour of a pixel that
// `seeds`; the neighbours of pixel x on line j are x +- 1..step on the line,
// and on the lines above and below as `above` and `below` say.
template <typename Seeds, typename Touch>
void GrowLevel(const BandBuffer& b, int32_t step, bool aboveSelf, bool belowSelf, Seeds seeds, Touch touch) {
    const int32_t last = b.lines - 1;
    auto sideways = [&](uint8_t* row, int32_t x, bool self) {
        if (self) touch(row[x], true);
        for (int32_t s = 1; s <= step; ++s) {
            if (x - s >= 0) touch(row[x - s], false);
            if (x + s < b.width) touch(row[x + s], false);
        }
    };
    for (int32_t j = 0; j <= last; ++j) {
        uint8_t* row = BandLine(b, j);
        uint8_t* above = j > 0 ? BandLine(b, j - 1) : nullptr;
        uint8_t* below = j < last ? BandLine(b, j + 1) : nullptr;
        for (int32_t x = b.width - 1; x >= 0; --x) {
            if (!seeds(row[x])) continue;
            sideways(row, x, false);
            if (above) sideways(above, x, aboveSelf);
            if (below) sideways(below, x, belowSelf);
        }
    }
}

// Index of the profile value `i` lines from the edge: i x (1000 / lpi) mils,
// truncated, kept inside the profile whatever the shoulder width says.
int32_t ProfileIndex(int32_t i, int32_t lpi) {
    if (lpi <= 0) return 0;
    const int64_t mils = int64_t{i} * 1000 / lpi;
    return static_cast<int32_t>(std::clamp<int64_t>(mils, 0, 255));
}

void ApplyShoulderProfile(const BandBuffer& band, int32_t scans, int32_t lpi, const int32_t (&profile)[256],
                          int32_t top) {
    uint8_t table[256];
    table[0] = 0;
    const int32_t n = std::clamp(scans, 0, 254);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t value = (profile[ProfileIndex(i, lpi)] * top + 500) / 1000;
        table[i] = static_cast<uint8_t>(std::clamp(value, 0, top));
    }
    for (int32_t i = n + 1; i <= 254; ++i) table[i] = kUnusedShoulderLevel;
    table[255] = static_cast<uint8_t>(top);
    ForEachPixel(band, [&](uint8_t v) { return table[v]; });
}

}  // namespace

const GreyLevels kTwoLevels = {2, kTwoLevelValues};

void ConvertBandToGray(const BandBuffer& b) {
    if (!Usable(b, kBytesPerPixel24)) return;
    for (int32_t k = 0; k < b.lines; ++k) {
        uint8_t* p = BandLine(b, k);
        const uint8_t* in = p;
        // Pixel x is written at x, read from 3x: never ahead of what is still to be read.
        for (int32_t x = 0; x < b.width; ++x, in += kBytesPerPixel24) {
            p[x] = static_cast<uint8_t>((181 * in[1] + 57 * in[2] + 18 * in[0] + 128) >> 8);
        }
    }
}

void InvertBand(const BandBuffer& b) {
    ForEachPixel(b, [](uint8_t v) { return static_cast<uint8_t>(255 - v); });
}

void ThresholdBand(const BandBuffer& b, int32_t threshold) {
    ForEachPixel(b, [threshold](uint8_t v) { return v > threshold ? kFullPower : kLaserOff; });
}

void QuantizeBand16(const BandBuffer& b) {
    ForEachPixel(b, [](uint8_t v) { return static_cast<uint8_t>((v + 16) / 17); });
}

void MirrorBand(const BandBuffer& b) {
    if (!Usable(b) || b.width <= 1) return;
    for (int32_t k = 0; k < b.lines; ++k) std::reverse(BandLine(b, k), BandLine(b, k) + b.width);
}

void FlipBand(const BandBuffer& b) {
    if (!Usable(b) || b.lines < 2) return;
    for (int32_t k = 0; k < b.lines / 2; ++k) {
        std::swap_ranges(BandLine(b, k), BandLine(b, k) + b.width, BandLine(b, b.lines - 1 - k));
    }
}

void MarkZeroPixels(const BandBuffer& b, uint8_t mark) {
    ForEachPixel(b, [mark](uint8_t v) { return v == 0 ? mark : kLaserOff; });
}

void TexturizeBand256(const BandBuffer& b, CrtRandom& random) {
    if (!Usable(b)) return;
    for (int32_t k = 0; k < b.lines; ++k) {
        uint8_t* p = BandLine(b, k);
        bool up = (k & 1) != 0;
        for (int32_t x = b.width - 1; x >= 0; --x, up = !up) {
            const int32_t r = random.Next() & 15;
            const int32_t v = p[x];
            if (r <= v && v <= 255 - r) p[x] = static_cast<uint8_t>(up ? v + r : v - r);
        }
    }
}

void TexturizeBand16(const BandBuffer& b, CrtRandom& random) {
    if (!Usable(b)) return;
    for (int32_t k = 0; k < b.lines; ++k) {
        uint8_t* p = BandLine(b, k);
        bool up = (k & 1) != 0;
        for (int32_t x = b.width - 1; x >= 0; --x, up = !up) {
            const int32_t r = random.Next() & 1;
            const int32_t v = p[x];
            if (r + 1 < v && v < kLevels16Top - r) p[x] = static_cast<uint8_t>(up ? v + r : v - r);
        }
    }
}

void HalftoneBand(const BandBuffer& b, int32_t firstLine) {
    if (!Usable(b) || firstLine < 0) return;
    for (int32_t k = 0; k < b.lines; ++k) {
        const uint8_t* cells = kHalftonePattern[(firstLine + k) % 8];
        uint8_t* p = BandLine(b, k);
        for (int32_t x = 0; x < b.width; ++x) p[x] = p[x] > cells[x % 8] ? kFullPower : kLaserOff;
    }
}

void SeedDitherNoise(int32_t* rows, int32_t width, CrtRandom& random) {
    random.Seed(1);
    if (!rows || width <= 0) return;
    for (int32_t i = 0; i < DitherRowCells(width); ++i) rows[i] = (random.Next() & kNoiseMask) - kNoiseCentre;
}

int32_t NearestLevel(const GreyLevels& levels, int32_t v) {
    int32_t best = levels.levels[0];
    for (int32_t i = 1; i < levels.count; ++i) {
        if (std::abs(v - levels.levels[i]) < std::abs(v - best)) best = levels.levels[i];
    }
    return best;
}

namespace {

// How an error is shared out, in integers: about 1/4 and 1/8 ahead on this
// line; 1/8, 1/4, 1/8 below and 1/16 two pixels out either side on the next.
struct ErrorShare {
    int32_t ahead1, ahead2;                            // this line, x + 1 and x + 2
    int32_t below0, below1, belowL1, below2, belowL2;  // next line, x, x + 1, x - 1, x + 2, x - 2
};

ErrorShare ShareError(int32_t err) {
    const int32_t l = err < 0 ? -err : err;
    int32_t a = (l + 1) >> 1;
    int32_t b = (l - a + 1) >> 1;
    const int32_t c = (l - a - b + 1) >> 1;
    int32_t t = l - a - b - c;
    const int32_t g = (a + 1) >> 1;
    a -= g;
    const int32_t f = (b + 1) >> 1;
    b -= f;
    const int32_t d = (t + 1) >> 1;
    t -= d;
    const int32_t sign = err < 0 ? -1 : 1;
    return {sign * g, sign * c, sign * a, sign * f, sign * b, sign * d, sign * t};
}

// Two levels {0, 255}: a pixel's error is -127..127, so every share comes
// from a table and the walk has no branch that depends on the picture.
constexpr int32_t kMaxTwoLevelError = 127;

struct TwoLevelShares {
    ErrorShare byError[2 * kMaxTwoLevelError + 1];
    TwoLevelShares() {
        for (int32_t e = -kMaxTwoLevelError; e <= kMaxTwoLevelError; ++e)
            byError[e + kMaxTwoLevelError] = ShareError(e);
    }
};

// The shares this line's pixels pass along the line stay in registers, and
// each cell of the next row is written once, when the last of its five shares
// is known: the same sums as adding every share to the rows in turn, in a
// fraction of the memory traffic. (Only the guard cells, which no pixel
// reads, may end up different.)
void ErrorDiffuseTwoLevels(const BandBuffer& b, int32_t* rowA, int32_t* rowB, CrtRandom& random) {
    static const TwoLevelShares shares;
    int32_t* current = rowA;
    int32_t* next = rowB;
    for (int32_t k = 0; k < b.lines; ++k) {
        uint8_t* p = BandLine(b, k);
        int32_t ahead0 = 0, ahead1 = 0;                           // this line's shares for x and x + 1
        int32_t below2 = 0, below1 = 0, below0 = 0, belowP1 = 0;  // pending for next[x-2 .. x+1]
        for (int32_t x = 0; x < b.width; ++x) {
            const int32_t value = p[x] + current[x] + ahead0;
            const int32_t out = value >= 128 ? kFullPower : kLaserOff;
            p[x] = static_cast<uint8_t>(out);
            // At or past full power or off, nothing is passed on.
            const int32_t err = static_cast<uint32_t>(value - 1) < 254u ? value - out : 0;
            const ErrorShare& s = shares.byError[err + kMaxTwoLevelError];
            ahead0 = ahead1 + s.ahead1;
            ahead1 = s.ahead2;
            next[x - 2] += below2 + s.belowL2;  // its last share: from x
            below2 = below1 + s.belowL1;
            below1 = below0 + s.below0;
            below0 = belowP1 + s.below1;
            belowP1 = s.below2;
            // This cell now starts the line after next: fresh noise.
            current[x] = (random.Next() & kNoiseMask) - kNoiseCentre;
        }
        const int32_t w = b.width;
        next[w - 2] += below2;
        next[w - 1] += below1;
        next[w] += below0;
        next[w + 1] += belowP1;
        std::swap(current, next);
    }
    // The next band (and the next pen's pass) always starts from row A.
    if (current == rowB) std::swap_ranges(rowA, rowA + b.width, rowB);
}

}  // namespace

void ErrorDiffuseBand(const BandBuffer& b, const GreyLevels& levels, int32_t* rows, CrtRandom& random) {
    if (!Usable(b) || !rows || levels.count < 1) return;
    int32_t* const rowA = rows + kGuardCells;
    int32_t* const rowB = rows + b.width + 2 * kGuardCells + kGuardCells;
    if (levels.count == 2 && levels.levels[0] == kLaserOff && levels.levels[1] == kFullPower) {
        ErrorDiffuseTwoLevels(b, rowA, rowB, random);
        return;
    }
    const int32_t low = levels.levels[0];
    const int32_t high = levels.levels[levels.count - 1];
    int32_t* current = rowA;
    int32_t* next = rowB;
    for (int32_t k = 0; k < b.lines; ++k) {
        uint8_t* p = BandLine(b, k);
        for (int32_t x = 0; x < b.width; ++x) {
            const int32_t value = p[x] + current[x];
            if (value >= high) {
                p[x] = static_cast<uint8_t>(high);
            } else if (value <= low) {
                p[x] = static_cast<uint8_t>(low);
            } else {
                const int32_t out = NearestLevel(levels, value);
                p[x] = static_cast<uint8_t>(out);
                const ErrorShare s = ShareError(value - out);
                current[x + 1] += s.ahead1;
                current[x + 2] += s.ahead2;
                next[x] += s.below0;
                next[x + 1] += s.below1;
                next[x - 1] += s.belowL1;
                next[x + 2] += s.below2;
                next[x - 2] += s.belowL2;
            }
            current[x] = (random.Next() & kNoiseMask) - kNoiseCentre;
        }
        std::swap(current, next);
    }
    if (current == rowB) std::swap_ranges(rowA, rowA + b.width, rowB);
}

void GrowShoulder(const BandBuffer& b, int32_t scans, int32_t step) {
    if (!Usable(b) || scans < 1 || scans > 254) return;
    for (int32_t level = 1; level <= scans; ++level) {
        const uint8_t i = static_cast<uint8_t>(level);
        GrowLevel(
            b, step, true, true, [i](uint8_t v) { return v < i; },
            [i](uint8_t& v, bool) {
                if (v > i) v = i;
            });
    }
}

void GrowReduction(const BandBuffer& b, int32_t scans, int32_t step) {
    if (!Usable(b) || scans < 1 || scans > 254) return;
    for (int32_t n = 0; n < scans; ++n) {
        const uint8_t i = static_cast<uint8_t>(253 - n);
        // The pixel above is reached only when it is not off; the pixel below never.
        GrowLevel(
            b, step, true, false, [i](uint8_t v) { return v > i; },
            [i](uint8_t& v, bool straightAbove) {
                if (straightAbove && v == 0) return;
                if (v < i) v = i;
            });
    }
}

void ApplyShoulderProfile256(const BandBuffer& b, int32_t scans, int32_t lpi, const int32_t (&profile)[256]) {
    ApplyShoulderProfile(b, scans, lpi, profile, 255);
}

void ApplyShoulderProfile16(const BandBuffer& b, int32_t scans, int32_t lpi, const int32_t (&profile)[256]) {
    ApplyShoulderProfile(b, scans, lpi, profile, kLevels16Top);
}

}  // namespace klv
