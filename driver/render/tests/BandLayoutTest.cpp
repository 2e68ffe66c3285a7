/*
 * Checks how a page is cut into bands and how a band code turns into the lines and pixels that its
 * band handles. The sizes depend on each other in a fixed order: the band height comes from the
 * page length, the shoulder is limited by the band height, and the layout needs both.
 * SetupBandState reads the finished page together with a code, so the page must be filled in
 * first. The tests go from single known layouts to a sweep that counts the lines of a whole pass.
 */
#include "driver/render/BandLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace klv {
namespace {

struct LayoutCase {
    int32_t lines;
    int32_t shoulder;
    PageBandLayout expected;
};

// The expected bands add up to the page: with 1000 lines and a shoulder of 20, 230 + 3 x 210 + 140
// = 1000. The middle height is filled in even when there are no middle bands, as for 60 lines.
TEST(BandLayout, PageIsCutIntoTopMiddleAndBottomBands) {
    const LayoutCase cases[] = {
        {1000, 0, {250, 250, 250, 2, 3}},  // even split: the last middle band becomes the bottom
        {60, 0, {50, 50, 10, 0, 1}},
        {1000, 20, {230, 210, 140, 3, 4}},  // rubber stamp: bands overlap by the shoulder
        {40, 0, {40, 0, 0, 0, 0}},          // a page shorter than one band
        {50, 0, {50, 0, 0, 0, 0}},
    };
    for (const LayoutCase& c : cases) {
        const int32_t B = c.shoulder ? 250 : ComputeBandHeight(c.lines);
        const PageBandLayout l = ComputePageBandLayout(c.lines, B, c.shoulder);
        EXPECT_EQ(l.iTopScans, c.expected.iTopScans) << c.lines;
        EXPECT_EQ(l.iMidScans, c.expected.iMidScans) << c.lines;
        EXPECT_EQ(l.iBotScans, c.expected.iBotScans) << c.lines;
        EXPECT_EQ(l.iMidBands, c.expected.iMidBands) << c.lines;
        EXPECT_EQ(l.iBotBandIndex, c.expected.iBotBandIndex) << c.lines;
    }
}

// The band height is half the page, rounded up and kept within 50 to 250, so 301 lines give 151.
TEST(BandLayout, BandHeightAndShoulderAreBounded) {
    EXPECT_EQ(ComputeBandHeight(10), 50);
    EXPECT_EQ(ComputeBandHeight(301), 151);
    EXPECT_EQ(ComputeBandHeight(5000), 250);
    EXPECT_EQ(ComputeShoulderScans(20, 1.0, 250), 20);
    EXPECT_EQ(ComputeShoulderScans(200, 1.0, 250), 100);  // at most (B - 50) / 2
    EXPECT_EQ(ComputeShoulderScans(-40, 1.0, 250), 0);
    EXPECT_EQ(ComputeShoulderScans(100000, 0.1, 250), 100);
}

// Every page line must be processed by exactly one band of a pass, whatever the
// page length and the rubber-stamp overlap (short pages and the last lines of
// a stamp included).
TEST(BandLayout, ActiveLinesOfAPassCoverThePageOnce) {
    for (bool upward : {false, true}) {
        for (int32_t lines : {1, 37, 50, 51, 60, 99, 100, 499, 500, 1000, 1234}) {
            for (int32_t mils : {0, 5, 20, 60}) {
                BandPage page{};
                page.pageWidth = 64;
                page.pageLines = lines;
                page.bandHeight = ComputeBandHeight(lines);
                // Bands of 50 lines leave no room for a shoulder, so pages of up to 100 lines run
                // without overlap here. The overlap is really tried from 499 lines up.
                page.shoulderScans = ComputeShoulderScans(mils, 1.0, page.bandHeight);
                page.layout = ComputePageBandLayout(lines, page.bandHeight, page.shoulderScans);
                page.printUpward = upward;
                page.rotary = true;  // no margins, so every line counts
                page.pixelPitch = page.linePitch = 1.0;
                std::vector<int> seen(static_cast<size_t>(lines), 0);
                for (int32_t i = 0; i <= page.layout.iBotBandIndex; ++i) {
                    BandState band{};
                    SetupBandState(band, page, 1000 + i);
                    for (int32_t y = band.iFirstLine; y < band.iEndLine; ++y) {
                        const int32_t line = band.ptlBandOriginY + y;
                        ASSERT_GE(line, 0);
                        // A band's active lines may run past the end of the page and are not
                        // counted there, but a line above the page top fails at once.
                        if (line < lines) seen[static_cast<size_t>(line)]++;
                    }
                }
                for (int32_t y = 0; y < lines; ++y) {
                    ASSERT_EQ(seen[static_cast<size_t>(y)], 1)
                        << "line " << y << " of " << lines << ", shoulder " << mils << ", upward " << upward;
                }
            }
        }
    }
}

TEST(BandLayout, CodesNameTheirPassAndBand) {
    BandPage page{};
    page.pageWidth = 100;
    page.pageLines = 1000;
    page.bandHeight = 250;
    page.layout = ComputePageBandLayout(1000, 250, 0);
    page.pixelPitch = page.linePitch = 1.0;
    BandState b{};
    // 3002 is pen 3, band 2: without a shoulder that band starts at 2 x 250 = 500.
    SetupBandState(b, page, 3002);
    EXPECT_TRUE(b.bRasterPass && b.bColorPass && !b.bGrayPass);
    EXPECT_EQ(b.iPassPen, 3);
    EXPECT_EQ(b.ptlBandOriginY, 500);
    EXPECT_EQ(b.iFirstPixel, 9);  // 9-mil margins
    EXPECT_EQ(b.iEndPixel, 91);
    SetupBandState(b, page, kBandCodeVector);
    EXPECT_TRUE(b.bVectorBand);
    EXPECT_EQ(b.iBandHeight, 1000);
    SetupBandState(b, page, kBandCodeDone);
    EXPECT_TRUE(b.bPageDone);
    EXPECT_EQ(b.ptlBandOriginX, -1);
    EXPECT_EQ(b.ptlBandOriginY, -1);

    page.printUpward = true;
    EXPECT_TRUE(SetupBandState(b, page, 1000));  // first band in print order is the bottom band
    EXPECT_TRUE(b.bLastBand);
    EXPECT_EQ(b.ptlBandOriginY, 750);
    bool newPass = false;
    // Index 3 is the last band of the pass, so the next code moves on to pen 2 and starts again at
    // index 0.
    SetupBandState(b, page, 1003);
    EXPECT_EQ(FollowingBandCode(b, true, newPass), 2000);
    EXPECT_TRUE(newPass);
}

}  // namespace
}  // namespace klv
