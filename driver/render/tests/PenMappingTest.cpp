// Colour-to-pen mapping and what each drawing call does in each pass.
#include "driver/render/PenMapping.h"

#include <gtest/gtest.h>

#include "driver/render/BandLoop.h"
#include "driver/render/DrawDecision.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace klv::test {
namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGrey = 0x808080;

TEST(MatchPenColor, ExamplesOfTheMapping) {
    struct Case {
        uint32_t color;
        int32_t pen;
    };
    const Case cases[] = {
        {0xFFFFFF, 0},  // white: no pen
        {0xFEFEFE, 1},  // a tint: scaled to (1,1,1), black
        {0xFF0101, 2},  // scaled to (255,1,1): red at distance 2
        {0xFF0202, 1},  // scaled to (127,1,1): near no pen, falls to black
        {0xCC00E6, 6},  // magenta exactly
        {0xFFFF00, 4},  // yellow
        {0xFF8000, 8},  // orange at distance 6
        {0x00FF00, 3}, {0x0000FF, 5}, {0x00FFFF, 7}, {0x000000, 1}, {kGrey, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchPenColor(c.color), c.pen) << std::hex << c.color;
}

TEST(ColorToGray, WeighsGreenMost) {
    EXPECT_EQ(ColorToGray(0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(ColorToGray(0x000000), 0u);
    EXPECT_EQ(ColorToGray(0xFF0000), 0x393939u);  // (57 x 255 + 128) >> 8 = 57
    EXPECT_EQ(ColorToGray(0x00FF00), 0xB4B4B4u);  // 180
}

// A device in the pass of `code`, with the pens' modes and the print mode set.
class DecisionTest : public ::testing::Test {
protected:
    void Make(int32_t printMode, std::initializer_list<std::pair<int, int32_t>> modes) {
        pdev = MakeDevice(host, &stages, u"BRX6.60", [&](EngraverDevMode& dm) {
            dm.dm.dmPaperLength = 254;
            dm.dm.dmPaperWidth = 2540;
            dm.DPI = dm.LPI = 100;
            dm.MaterialCode = 0;
            dm.PrintMode = printMode;
            for (auto [pen, mode] : modes) dm.Pens[pen - 1].Mode = mode;
        });
        StartPage(*pdev);
    }
    void Pass(int32_t code) { SetupBand(*pdev, code); }
    bool Used(int32_t pen) { return *PenUsageSlot(*pdev, 0, pen) != 0; }

    RecordingHost host;
    RecordingStages stages;
    PdevPtr pdev;
};

struct Expect {
    DrawAction action;
    uint32_t color;
};

void Check(PDEV& p, DrawCall call, uint32_t brush, bool source, Expect e, const char* what) {
    const DrawDecision d = DecideDraw(p, call, brush, source);
    EXPECT_EQ(d.action, e.action) << what;
    if (e.action == DrawAction::Draw) {
        EXPECT_EQ(d.color, e.color) << what;
    }
}

TEST_F(DecisionTest, ThinRedLineOfACuttingPenIsAVectorOnly) {
    Make(PrintModeNormal, {{2, PenRasterVector}});
    Pass(0);
    Check(*pdev, DrawCall::StrokeThin, kRed, false, {DrawAction::Draw, kRed}, "preview: drawn red");
    EXPECT_FALSE(Used(2)) << "a thin stroke of a cutting pen does not start its raster pass";
    Pass(2000);
    Check(*pdev, DrawCall::StrokeThin, kRed, false, {DrawAction::Skip, 0}, "red raster pass");
    Pass(1000);
    Check(*pdev, DrawCall::StrokeThin, kRed, false, {DrawAction::Skip, 0}, "grey pass");
    Pass(kBandCodeVector);
    const DrawDecision d = DecideDraw(*pdev, DrawCall::StrokeThin, kRed, false);
    EXPECT_EQ(d.action, DrawAction::CacheVector);
    EXPECT_EQ(d.pen, 2);
}

TEST_F(DecisionTest, ThickLineOfAVectorOnlyPenIsWhiteEverywhereAndNeverAVector) {
    Make(PrintModeNormal, {{2, PenVector}});
    Pass(0);
    Check(*pdev, DrawCall::StrokeThick, kRed, false, {DrawAction::Draw, kWhite}, "preview");
    EXPECT_FALSE(Used(2));
    for (int32_t code : {1000, 2000, 3000}) {
        Pass(code);
        Check(*pdev, DrawCall::StrokeThick, kRed, false, {DrawAction::Draw, kWhite}, "raster pass");
    }
    Pass(kBandCodeVector);
    Check(*pdev, DrawCall::StrokeThick, kRed, false, {DrawAction::Skip, 0}, "vector band");
}

// A photograph (SRCCOPY, engraved by the grey pen) beside a red filled shape.
TEST_F(DecisionTest, PhotographBesideARedShapeIsEngravedInTheGreyPassOnly) {
    Make(PrintModeNormal, {});
    const uint32_t photo = BitBltBrushColor(0xCCCC, false, 0);
    EXPECT_EQ(photo, kBlack);
    Pass(0);
    Check(*pdev, DrawCall::BitBlt, photo, true, {DrawAction::Draw, 0}, "preview photo");
    Check(*pdev, DrawCall::BitBlt, kRed, false, {DrawAction::Draw, kRed}, "preview red");
    EXPECT_TRUE(Used(1));
    EXPECT_TRUE(Used(2));

    Pass(1000);
    Check(*pdev, DrawCall::BitBlt, photo, true, {DrawAction::Draw, 0}, "grey pass photo");
    Check(*pdev, DrawCall::CopyBits, kBlack, true, {DrawAction::Draw, 0}, "grey pass copy");
    Check(*pdev, DrawCall::StretchBlt, kBlack, true, {DrawAction::Draw, 0}, "grey pass stretch");
    Check(*pdev, DrawCall::BitBlt, kRed, false, {DrawAction::Draw, kWhite}, "grey pass red");

    Pass(2000);
    Check(*pdev, DrawCall::BitBlt, photo, true, {DrawAction::Erase, 0}, "red pass photo");
    Check(*pdev, DrawCall::CopyBits, kBlack, true, {DrawAction::Erase, 0}, "red pass copy");
    Check(*pdev, DrawCall::StretchBlt, kBlack, true, {DrawAction::Erase, 0}, "red pass stretch");
    Check(*pdev, DrawCall::BitBlt, kRed, false, {DrawAction::Draw, kBlack}, "red pass red");
}

// Blits in the red pass over a red shape: only a blit that replaces its
// whole target from its source paints it white; one that keeps part of its
// target (a transparent sprite, a masked blit, the band written back after
// the engine blended onto it) is drawn with a white brush and its own raster
// operation, so the red shape beneath keeps its pixels.
TEST_F(DecisionTest, OnlyABlitThatReplacesItsTargetPaintsItWhiteInAnotherPensPass) {
    Make(PrintModeNormal, {});
    struct Case {
        uint32_t rop4;
        bool replaces;
        const char* what;
    };
    const Case cases[] = {
        {0xCCCC, true, "SRCCOPY"},         {0x3333, true, "NOTSRCCOPY"},
        {0x8888, false, "SRCAND"},         {0xEEEE, false, "SRCPAINT"},
        {0x6666, false, "SRCINVERT"},      {0xAACC, false, "SRCCOPY through a mask"},
        {0xCCAA, false, "a mask's holes"}, {0x33AA, false, "NOTSRCCOPY through a mask"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RopReplacesTarget(c.rop4), c.replaces) << c.what;
        Pass(2000);
        Check(*pdev, DrawCall::BitBlt, BitBltBrushColor(c.rop4, false, 0), RopReplacesTarget(c.rop4),
              c.replaces ? Expect{DrawAction::Erase, 0} : Expect{DrawAction::Draw, kWhite}, c.what);
        Pass(1000);
        Check(*pdev, DrawCall::BitBlt, BitBltBrushColor(c.rop4, false, 0), RopReplacesTarget(c.rop4),
              {DrawAction::Draw, 0}, c.what);
    }
    // The band read back and written again is copied in every raster pass.
    Pass(2000);
    Check(*pdev, DrawCall::CopyBits, kBlack, false, {DrawAction::Draw, 0}, "red pass write-back");
    EXPECT_TRUE(DecideDraw(*pdev, DrawCall::CopyBits, kBlack, false).recordExtents);
    Make(PrintModeNormal, {{1, PenVector}});
    Pass(2000);
    Check(*pdev, DrawCall::CopyBits, kBlack, false, {DrawAction::Erase, 0}, "grey pen cuts only");
}

TEST_F(DecisionTest, GreyOnlyModesDrawEveryPenGreyInThePenOnePass) {
    Make(PrintModeClipart, {});
    Pass(0);
    Check(*pdev, DrawCall::FillPath, kRed, false, {DrawAction::Draw, 0x393939}, "preview");
    EXPECT_TRUE(Used(1));
    EXPECT_FALSE(Used(2));
    Pass(1000);
    Check(*pdev, DrawCall::FillPath, kRed, false, {DrawAction::Draw, 0x393939}, "grey pass");
    Check(*pdev, DrawCall::Text, kGrey, false, {DrawAction::Draw, 0x808080}, "grey text");
    Check(*pdev, DrawCall::StrokeThin, kRed, false, {DrawAction::Draw, 0x393939}, "thin raster-only");
}

TEST_F(DecisionTest, SkipPenShapesAreWhiteAndCallsOutsideAPassAreRefused) {
    Make(PrintModeNormal, {{7, PenSkip}});
    const uint32_t cyan = 0x00FFFF;
    Pass(0);
    Check(*pdev, DrawCall::FillPath, cyan, false, {DrawAction::Draw, kWhite}, "preview");
    EXPECT_FALSE(Used(7));
    Check(*pdev, DrawCall::StrokeThin, cyan, false, {DrawAction::Skip, 0}, "thin skip pen");
    Pass(kBandCodePageStart);
    Check(*pdev, DrawCall::FillPath, cyan, false, {DrawAction::Refuse, 0}, "page start");
    Pass(kBandCodeDone);
    Check(*pdev, DrawCall::BitBlt, kRed, false, {DrawAction::Refuse, 0}, "page done");
}

TEST(BrushColor, OfEachCall) {
    EXPECT_EQ(BitBltBrushColor(0x0000, true, kRed), kBlack);   // BLACKNESS
    EXPECT_EQ(BitBltBrushColor(0xFFFF, true, kRed), kWhite);   // WHITENESS
    EXPECT_EQ(BitBltBrushColor(0xF0F0, true, kRed), kRed);     // PATCOPY
    EXPECT_EQ(BitBltBrushColor(0x5A5A, true, kRed), kRed);     // PATINVERT
    EXPECT_EQ(BitBltBrushColor(0xFBFB, true, kRed), kRed);     // PATPAINT reads a source, yet is the brush's
    EXPECT_EQ(BitBltBrushColor(0xFBFB, false, 0), kBlack);     // PATPAINT without a brush: the source's
    EXPECT_EQ(BitBltBrushColor(0xCCCC, false, 0), kBlack);     // a photograph without a brush
    EXPECT_EQ(BitBltBrushColor(0xCCCC, true, kRed), kBlack);   // a source: the grey pen
    EXPECT_EQ(BitBltBrushColor(0x5555, true, kRed), kBlack);   // DSTINVERT with a brush
    EXPECT_EQ(BitBltBrushColor(0x5555, false, kRed), kWhite);  // no brush, no source
    EXPECT_EQ(BitBltBrushColor(0xF0F0, true, 0xFFFFFFFF), kBlack);  // a pattern brush
    EXPECT_EQ(TextBrushColor(0x0101, true, kRed, false, 0), kBlack);
    EXPECT_EQ(TextBrushColor(0x0D0D, false, 0, true, kRed), kRed);
    EXPECT_EQ(TextBrushColor(0x0D0D, false, 0, false, 0), kWhite);
    EXPECT_EQ(PathBrushColor(0x0D0D, true, kRed), kRed);
    EXPECT_EQ(PathBrushColor(0x0D0D, false, 0), kWhite);
}

TEST_F(DecisionTest, DrawExtentsAreClippedToTheActiveArea) {
    Make(PrintModeNormal, {});
    Pass(1);  // a middle band: lines 0..249 active
    ClearBandBitmap(*pdev);
    pdev->bs.iFirstPixel = 1;  // as a margin would leave them
    pdev->bs.iEndPixel = 99;
    RecordDrawExtents(*pdev, {120, 260, -10, 245});  // given the wrong way round, overhanging every side
    EXPECT_EQ(pdev->plLeftPixelStart[244], 99);      // above the rectangle: untouched (W - 1)
    EXPECT_EQ(pdev->plLeftPixelStart[245], 1);
    EXPECT_EQ(pdev->plRightPixelStart[245], 98);
    EXPECT_EQ(pdev->plRightPixelStart[249], 98);
    RecordDrawExtents(*pdev, {10, 0, 20, 2});
    RecordDrawExtents(*pdev, {15, 1, 30, 3});
    EXPECT_EQ(pdev->plLeftPixelStart[0], 10);
    EXPECT_EQ(pdev->plRightPixelStart[0], 19);
    EXPECT_EQ(pdev->plLeftPixelStart[1], 10);
    EXPECT_EQ(pdev->plRightPixelStart[1], 29);
    EXPECT_EQ(pdev->plLeftPixelStart[2], 15);
    RecordDrawExtents(*pdev, {50, 5, 50, 9});  // empty: nothing recorded
    EXPECT_EQ(pdev->plRightPixelStart[5], 0);
}

TEST(Geometry, InterpolateAndNormalize) {
    EXPECT_DOUBLE_EQ(InterpolateLine(5, 0, 10, 10, 20), 15.0);
    EXPECT_DOUBLE_EQ(InterpolateLine(5, 3, 7, 3, 9), 7.0);
    const PixelRect r = NormalizeRect(9, 8, 1, 2);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 8);
}

}  // namespace
}  // namespace klv::test
