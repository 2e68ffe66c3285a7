// Line extents, margins, span rounding and scan directions of a raster band.
#include "driver/render/BandLines.h"

#include "driver/render/tests/RasterTestSupport.h"

namespace klv::test {
namespace {

using BandLinesTest = RasterTest;

TEST_F(BandLinesTest, ExtentsGetTheirMarginAndARoundedSpan) {
    struct Case {
        const char* what;
        const char16_t* model;
        int32_t marginEnable;
        uint32_t speed;
        int32_t left, right;
        int32_t widenedLeft, widenedRight;
    };
    const Case cases[] = {
        // Generation 8: a quarter inch (25 pixels) each side, spans of even length.
        {"generation 8", u"BRX6.60", 1, 10000, 40, 44, 15, 70},
        // Generation 6 without the margin option: no margin; spans of 8. Five
        // pixels of content become eight, never one (which would cut four).
        {"five pixels, generation 6", u"Model 38", 0, 10000, 40, 44, 40, 47},
        // (Generation 6 runs at 200 DPI here: the step divisor is capped at 5.
        // Its active pixels are 1..198, inside a 9-mil margin.)
        {"at the right edge", u"Model 38", 0, 10000, 194, 198, 191, 198},
        // With the option the margin grows with the pen's speed: 1 + 499 x 400 / 10000.
        {"speed margin", u"Model 38", 1, 400, 40, 44, 20, 67},
        {"generation 7", u"Model 56", 0, 10000, 40, 44, 40, 45},
    };
    for (const Case& c : cases) {
        Make(c.model, [&](EngraverDevMode& dm) {
            dm.RasterMargins = c.marginEnable;
            dm.Pens[0].Speed = c.speed;
        });
        Enter(1001);
        Content(10, c.left, c.right);
        FindLineExtents(*pdev, Band());
        WidenLineExtents(*pdev, Band());
        EXPECT_EQ(pdev->plLeftPixelStart[10], c.widenedLeft) << c.what;
        EXPECT_EQ(pdev->plRightPixelStart[10], c.widenedRight) << c.what;
        EXPECT_EQ(pdev->piScanDir[11], kLineEmpty) << c.what;
    }
}

TEST_F(BandLinesTest, InvertedBandsShareOneSpanAndMarginLinesAreEmpty) {
    Make(u"BRX6.60", [](EngraverDevMode& dm) {
        dm.PrintMode = PrintModeRubberStamp;
        dm.InvertColor = 1;
    });
    Enter(1000);
    pdev->bs.iFirstLine = 2;
    Content(1, 0, 99);  // before the first active line: ignored
    Line(3)[20] = 255;
    Line(5)[60] = 255;
    FindLineExtents(*pdev, Band());
    EXPECT_EQ(pdev->piScanDir[1], kLineEmpty);
    EXPECT_EQ(pdev->piScanDir[3], kLineUndecided);
    EXPECT_EQ(pdev->piScanDir[4], kLineEmpty);
    EXPECT_EQ(pdev->plLeftPixelStart[3], 20);
    EXPECT_EQ(pdev->plRightPixelStart[3], 60);
    EXPECT_EQ(pdev->plLeftPixelStart[5], 20);
    EXPECT_EQ(pdev->plRightPixelStart[5], 60);
}

TEST_F(BandLinesTest, BothWayLinesAlternateAcrossBandsOfAPass) {
    Make(u"BRX6.60");
    Enter(1000);  // the pass's first band: the direction starts afresh
    for (int32_t i : {0, 2, 3}) Content(i, 10, 20);
    FindLineExtents(*pdev, Band());
    AssignScanDirections(*pdev);
    EXPECT_EQ(pdev->piScanDir[0], 'W');
    EXPECT_EQ(pdev->piScanDir[1], kLineEmpty);  // empty lines do not flip the direction
    EXPECT_EQ(pdev->piScanDir[2], 'E');
    EXPECT_EQ(pdev->piScanDir[3], 'W');
    Enter(1001);
    Content(7, 10, 20);
    FindLineExtents(*pdev, Band());
    AssignScanDirections(*pdev);
    EXPECT_EQ(pdev->piScanDir[7], 'E');  // carried on from the band before
}

TEST_F(BandLinesTest, OneWayLinesAndUpwardPrinting) {
    Make(u"BRX6.60", [](EngraverDevMode& dm) { dm.PrintDir = 'U'; });
    Enter(1001);
    for (int32_t i : {4, 6}) Content(i, 10, 20);
    FindLineExtents(*pdev, Band());
    AssignScanDirections(*pdev);
    EXPECT_EQ(pdev->piScanDir[6], 'W');  // the walk starts at the bottom
    EXPECT_EQ(pdev->piScanDir[4], 'E');
    pdev->DevMode.RasterDir = 'E';
    AssignScanDirections(*pdev);
    EXPECT_EQ(pdev->piScanDir[4], 'E');
    EXPECT_EQ(pdev->piScanDir[6], 'E');
}

TEST_F(BandLinesTest, TwoBeamsTakeLinesInPairs) {
    Make(u"TBR2.30", [](EngraverDevMode& dm) { dm.SuperMode = 1; });
    Enter(1001);
    Content(0, 10, 20);
    Content(1, 30, 40);
    Content(3, 50, 60);
    FindLineExtents(*pdev, Band());
    AssignScanDirections(*pdev);
    EXPECT_EQ(pdev->piScanDir[0], pdev->piScanDir[1]);
    EXPECT_EQ(pdev->plLeftPixelStart[0], 10);  // the pair shares the union of its spans
    EXPECT_EQ(pdev->plRightPixelStart[1], 40);
    EXPECT_EQ(pdev->piScanDir[2], kLineEmpty);
    EXPECT_NE(pdev->piScanDir[3], pdev->piScanDir[0]);
    EXPECT_EQ(pdev->plLeftPixelStart[3], 50);
}

TEST_F(BandLinesTest, WestLinesAreReversedWithinTheirSpan) {
    Make(u"BRX6.60");
    Enter(1001);
    Content(2, 10, 12);
    Line(2)[10] = 1;
    pdev->piScanDir[2] = 'W';
    ReverseWestLines(*pdev, Band());
    EXPECT_EQ(Line(2)[12], 1);
    EXPECT_EQ(Line(2)[10], 255);
}

}  // namespace
}  // namespace klv::test
