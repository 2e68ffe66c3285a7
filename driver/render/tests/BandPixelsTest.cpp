// The pixel passes of a raster band on tiny bands with known answers. The
// dithered bands are pinned: every build (native, 32- and 64-bit Windows)
// must produce these very bytes.
#include "driver/render/BandPixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace klv {
namespace {

struct Band {
    Band(int32_t width, int32_t lines, uint8_t value, int32_t stride = 0)
        : width(width)
        , lines(lines)
        , stride(stride ? stride : width)
        , bytes(static_cast<size_t>(this->stride) * lines, value) {}
    BandBuffer Buffer() { return {bytes.data(), width, lines, stride}; }
    uint8_t& At(int32_t x, int32_t y) { return bytes[static_cast<size_t>(y) * stride + x]; }
    // One text per line: '#' for 255, '.' for 0, the number otherwise.
    std::vector<std::string> Picture() {
        std::vector<std::string> out;
        for (int32_t y = 0; y < lines; ++y) {
            std::string line;
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t v = At(x, y);
                line += v == 255 ? "#" : v == 0 ? "." : std::to_string(v);
            }
            out.push_back(line);
        }
        return out;
    }
    int32_t width, lines, stride;
    std::vector<uint8_t> bytes;
};

TEST(BandPixels, GreyConversionWritesOneBytePerPixelAtTheLineStart) {
    Band band(3, 1, 0, 12);
    const uint8_t bgr[] = {0, 0, 255, 0, 255, 0, 255, 255, 255};  // red, green, white
    std::copy(std::begin(bgr), std::end(bgr), band.bytes.begin());
    ConvertBandToGray(band.Buffer());
    EXPECT_EQ(band.At(0, 0), 57);
    EXPECT_EQ(band.At(1, 0), 180);
    EXPECT_EQ(band.At(2, 0), 255);
    Band narrow(3, 1, 7, 8);  // a stride that cannot hold 24-bit pixels: untouched
    ConvertBandToGray(narrow.Buffer());
    EXPECT_EQ(narrow.At(0, 0), 7);
}

TEST(BandPixels, ErrorDiffusionOfFlatGreyIsPinnedForASeed) {
    Band band(16, 6, 100);
    std::vector<int32_t> rows(DitherRowCells(band.width));
    CrtRandom random;
    SeedDitherNoise(rows.data(), band.width, random);
    ErrorDiffuseBand(band.Buffer(), kTwoLevels, rows.data(), random);
    const std::vector<std::string> expected = {
        "..#..#..#..#..#.", "#..#.#..#..#.#..", ".#.#..#.#.#..#.#",
        "..#.#..#..#.#...", "#..#.#.#.#...##.", ".#..#...#.#.#..#",
    };
    EXPECT_EQ(band.Picture(), expected);
    // 100 / 255 of the pixels burn, give or take the noise.
    int burnt = 0;
    for (uint8_t v : band.bytes) burnt += v == 255;
    EXPECT_NEAR(burnt, 38, 4);
}

TEST(BandPixels, ErrorDiffusionCarriesItsRowsIntoTheNextBand) {
    // One band of 6 lines dithers like two bands of 3 lines one after the other.
    Band whole(16, 6, 100);
    Band top(16, 3, 100), bottom(16, 3, 100);
    std::vector<int32_t> rows(DitherRowCells(16)), rows2(DitherRowCells(16));
    CrtRandom random, random2;
    SeedDitherNoise(rows.data(), 16, random);
    SeedDitherNoise(rows2.data(), 16, random2);
    ErrorDiffuseBand(whole.Buffer(), kTwoLevels, rows.data(), random);
    ErrorDiffuseBand(top.Buffer(), kTwoLevels, rows2.data(), random2);
    ErrorDiffuseBand(bottom.Buffer(), kTwoLevels, rows2.data(), random2);
    std::vector<std::string> joined = top.Picture();
    for (const std::string& line : bottom.Picture()) joined.push_back(line);
    EXPECT_EQ(whole.Picture(), joined);
}

TEST(BandPixels, ErrorPastFullPowerOrOffIsDroppedNotCarried) {
    Band band(4, 1, 250);
    std::vector<int32_t> rows(DitherRowCells(4), 0);
    rows[2] = 20;  // row A, pixel 0: 250 + 20 goes past full power
    CrtRandom random;
    ErrorDiffuseBand(band.Buffer(), kTwoLevels, rows.data(), random);
    EXPECT_EQ(band.At(0, 0), 255);
    // Pixel 1 got nothing from pixel 0: 250 + 0 rounds to 255 with error -5.
    EXPECT_EQ(band.At(1, 0), 255);
    EXPECT_EQ(NearestLevel(kTwoLevels, 127), 0);
    EXPECT_EQ(NearestLevel(kTwoLevels, 128), 255);
}

TEST(BandPixels, HalftoneOfFlatGreySetsTheCellsBelowIt) {
    Band band(8, 8, 128);
    HalftoneBand(band.Buffer(), 0);
    int burnt = 0;
    for (uint8_t v : band.bytes) burnt += v == 255;
    EXPECT_EQ(burnt, 32);
    EXPECT_EQ(band.At(0, 0), 255);  // cell 31
    EXPECT_EQ(band.At(2, 0), 0);    // cell 167
    Band shifted(8, 1, 128);
    HalftoneBand(shifted.Buffer(), 3);  // the pattern's row 3 for the band's first line
    EXPECT_EQ(shifted.Picture()[0], "..####..");
    Band untouched(8, 1, 128);
    HalftoneBand(untouched.Buffer(), -1);
    EXPECT_EQ(untouched.At(0, 0), 128);
}

TEST(BandPixels, ShoulderGrowsALevelRampFromTheStampEdge) {
    Band band(7, 1, 255);
    band.At(0, 0) = 0;
    band.At(6, 0) = 0;
    GrowShoulder(band.Buffer(), 2, 1);
    EXPECT_EQ(band.Picture()[0], ".12#21.");
    Band twoLines(5, 2, 255);
    twoLines.At(2, 0) = 0;
    GrowShoulder(twoLines.Buffer(), 1, 1);
    EXPECT_EQ(twoLines.Picture(), (std::vector<std::string>{"#1.1#", "#111#"}));
    Band none(5, 1, 255);
    none.At(0, 0) = 0;
    GrowShoulder(none.Buffer(), 0, 1);  // no shoulder lines: unchanged
    EXPECT_EQ(none.Picture()[0], ".####");
}

TEST(BandPixels, ReductionShrinksTheEngravedArea) {
    Band band(9, 1, 255);
    band.At(0, 0) = 0;
    band.At(8, 0) = 0;
    MarkZeroPixels(band.Buffer(), 254);
    GrowReduction(band.Buffer(), 2, 1);
    MarkZeroPixels(band.Buffer(), 255);
    EXPECT_EQ(band.Picture()[0], "...###...");
}

// Shoulder levels map through the profile by distance in mils; however wide
// the shoulder, the lookup stays inside the 256 profile values.
TEST(BandPixels, ShoulderProfileLookupStaysInsideTheProfile) {
    int32_t profile[256];
    for (int32_t& v : profile) v = 1000;
    profile[255] = 500;
    Band band(32, 1, 0);
    for (int32_t x = 0; x < 32; ++x) band.At(x, 0) = static_cast<uint8_t>(x);
    band.At(31, 0) = 255;
    ApplyShoulderProfile256(band.Buffer(), 30, 100, profile);  // 10 mils a line: line 26 is 260 mils out
    EXPECT_EQ(band.At(0, 0), 0);
    EXPECT_EQ(band.At(25, 0), 255);  // 250 mils
    EXPECT_EQ(band.At(26, 0), 128);  // the last profile value, (500 x 255 + 500) / 1000
    EXPECT_EQ(band.At(30, 0), 128);
    EXPECT_EQ(band.At(31, 0), 255);
    Band wide(256, 1, 0);
    for (int32_t x = 0; x < 255; ++x) wide.At(x, 0) = static_cast<uint8_t>(x);
    ApplyShoulderProfile256(wide.Buffer(), 4000, 83, profile);  // scans beyond the table
    EXPECT_EQ(wide.At(254, 0), 128);
    ApplyShoulderProfile16(band.Buffer(), 2, 100, profile);
    EXPECT_EQ(band.At(31, 0), 15);
}

TEST(BandPixels, SimplePassesPerPixel) {
    Band band(4, 2, 0);
    const uint8_t values[] = {0, 127, 128, 255, 1, 16, 17, 200};
    std::copy(std::begin(values), std::end(values), band.bytes.begin());
    Band inverted = band;
    InvertBand(inverted.Buffer());
    EXPECT_EQ(inverted.At(1, 0), 128);
    Band thresholded = band;
    ThresholdBand(thresholded.Buffer(), kThresholdLevel);
    EXPECT_EQ(thresholded.Picture()[0], "..##");
    Band quantized = band;
    QuantizeBand16(quantized.Buffer());
    EXPECT_EQ(quantized.Picture()[1], "11112");  // 1, 1, 1, 12
    Band mirrored = band;
    MirrorBand(mirrored.Buffer());
    EXPECT_EQ(mirrored.At(0, 0), 255);
    Band flipped = band;
    FlipBand(flipped.Buffer());
    EXPECT_EQ(flipped.At(0, 0), 1);
    EXPECT_EQ(flipped.At(0, 1), 0);
}

}  // namespace
}  // namespace klv
