#pragma once
// The pixel passes of a raster band: each works in place on the band bitmap,
// whose lines after grey conversion hold one byte per pixel. After inversion
// a byte is a laser power level: 0 off, 255 full power. Every pass does
// nothing for a missing buffer, a length or line count that is not positive,
// or a stride shorter than the line.
#include <cstddef>
#include <cstdint>

#include "common/base/CrtRandom.h"

namespace klv {

struct BandBuffer {
    uint8_t* bits;   // first line
    int32_t width;   // W, pixels per line
    int32_t lines;   // lines to work on
    int32_t stride;  // bytes from one line to the next
};

// The first byte of the band's line k.
inline uint8_t* BandLine(const BandBuffer& b, int32_t k) {
    return b.bits + static_cast<ptrdiff_t>(k) * b.stride;
}

constexpr uint8_t kLaserOff = 0;
constexpr uint8_t kFullPower = 255;
constexpr int32_t kThresholdLevel = 127;

// 24-bit pixels (blue, green, red) to one grey byte each, at the line's start.
void ConvertBandToGray(const BandBuffer& band);
void InvertBand(const BandBuffer& band);
void ThresholdBand(const BandBuffer& band, int32_t threshold);
void QuantizeBand16(const BandBuffer& band);
void MirrorBand(const BandBuffer& band);
void FlipBand(const BandBuffer& band);
void MarkZeroPixels(const BandBuffer& band, uint8_t mark);
void TexturizeBand256(const BandBuffer& band, CrtRandom& random);
void TexturizeBand16(const BandBuffer& band, CrtRandom& random);
// Ordered dither with the 8 x 8 threshold pattern; `firstLine` is the band's
// first line on the page (a negative one leaves the band as it is).
void HalftoneBand(const BandBuffer& band, int32_t firstLine);

// The error rows of the error diffusion: two rows of W + 4 cells (two guard
// cells each side), 2W + 8 cells in all, carried from band to band.
constexpr int32_t DitherRowCells(int32_t width) { return 2 * width + 8; }
// Fills every cell with fresh noise from a generator seeded with 1, so that
// each page dithers the same way every time it is printed.
void SeedDitherNoise(int32_t* rows, int32_t width, CrtRandom& random);

struct GreyLevels {
    int32_t count;
    const int32_t* levels;  // ascending
};
extern const GreyLevels kTwoLevels;  // {0, 255}
// The level nearest to v; the first listed wins a tie.
int32_t NearestLevel(const GreyLevels& levels, int32_t v);
void ErrorDiffuseBand(const BandBuffer& band, const GreyLevels& levels, int32_t* rows, CrtRandom& random);

// The rubber-stamp shoulder: after `scans` levels every pixel within k steps
// of an engraved-off pixel holds level k.
void GrowShoulder(const BandBuffer& band, int32_t scans, int32_t step);
// The raster reduction: marked levels grow from the unengraved area inwards.
void GrowReduction(const BandBuffer& band, int32_t scans, int32_t step);
// Maps the shoulder's ramp levels through the profile (per mille by distance
// in mils); `lpi` gives the mils per line (1000 / lpi). The 256 form makes
// levels 0..255, the 16 form levels 0..15.
void ApplyShoulderProfile256(const BandBuffer& band, int32_t scans, int32_t lpi,
                             const int32_t (&profile)[256]);
void ApplyShoulderProfile16(const BandBuffer& band, int32_t scans, int32_t lpi,
                            const int32_t (&profile)[256]);

}  // namespace klv
