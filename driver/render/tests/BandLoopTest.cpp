#include "driver/render/BandLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "driver/render/SpoolBuffer.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace klv::test {
namespace {

// A page of 100 x 1000 pixels at 100 DPI: four preview bands of 250 lines.
void SmallPage(EngraverDevMode& dm) {
    dm.dm.dmPaperLength = 254;
    dm.dm.dmPaperWidth = 2540;
    dm.DPI = dm.LPI = 100;
    dm.Rotary = 0;
    dm.MaterialCode = 0;  // no material: every pen may engrave raster
}

class BandLoopTest : public ::testing::Test {
protected:
    template <typename Configure>
    void Make(Configure configure) {
        pdev = MakeDevice(
            host, &stages, u"BRX6.60",
            [&](EngraverDevMode& dm) {
                SmallPage(dm);
                configure(dm);
            },
            &bits);
    }

    // Plays one page; in the preview pass the drawing of `drawn` (physical
    // band -> pens) marks the pens, as the drawing calls would.
    std::vector<int32_t> PlayPage(const std::map<int32_t, std::set<int32_t>>& drawn) {
        std::vector<int32_t> codes;
        StartPage(*pdev);
        BandOrigin origin = StartBanding(*pdev);
        while (origin.y != -1) {
            codes.push_back(pdev->bs.iBandCode);
            if (pdev->bs.bPreviewPass) {
                const int32_t k = PhysicalBandIndex(CurrentBandPage(*pdev), pdev->bs.iBandCode);
                auto it = drawn.find(k);
                if (it != drawn.end()) {
                    for (int32_t pen : it->second) *PenUsageSlot(*pdev, k, pen) = 1;
                }
            }
            origin = NextBand(*pdev);
        }
        return codes;
    }

    RecordingHost host;
    RecordingStages stages;
    std::vector<uint8_t> bits;
    PdevPtr pdev;
};

TEST_F(BandLoopTest, OnlyPensUsedInABandGetItsRasterPass) {
    Make(NoChange);
    const auto codes = PlayPage({{1, {1, 3}}, {3, {3}}});
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 1, 2, 3, 1001, 3001, 3003, 9000}));
    // Pen settings come once at the start of each pen's pass, then the page ends completely.
    const auto records = ListRecords(host.spooled);
    EXPECT_EQ(std::count(records.begin(), records.end(), "PENCOLOR(0)"), 1);
    EXPECT_EQ(std::count(records.begin(), records.end(), "PENCOLOR(2)"), 1);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(records.end() - 3, records.end()),
              (std::vector<std::string>{"COMMENT(PAGETRAILER)", "COMMENT(JOBTRAILER)", "END"}));
    EXPECT_EQ(pdev->iFirstRasterPen, 1u);
    EXPECT_EQ(stages.calls.back(), "vector 9000");
}

TEST_F(BandLoopTest, ModesThatEngraveOnlyThroughPenOneSkipTheColourPasses) {
    Make([](EngraverDevMode& dm) { dm.PrintMode = PrintModeClipart; });
    EXPECT_EQ(PlayPage({{0, {1, 2}}, {2, {5}}}), (std::vector<int32_t>{0, 1, 2, 3, 1000, 9000}));
}

TEST_F(BandLoopTest, UpwardPrintingPlaysEachPassFromTheBottom) {
    Make([](EngraverDevMode& dm) { dm.PrintDir = 'U'; });
    const auto codes = PlayPage({{0, {2}}, {3, {2}}});
    // Print-order index 0 is the bottom band (3), index 3 the top band (0).
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 1, 2, 3, 2000, 2003, 9000}));
}

TEST_F(BandLoopTest, AbortMidPageStillEndsTheStream) {
    Make(NoChange);
    host.abortAtCheck = 5;
    const auto codes = PlayPage({{0, {1}}, {1, {1}}, {2, {1}}, {3, {1}}});
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 1, 2, 3, 1000, 1001}));
    EXPECT_EQ(pdev->flAbort, kAbortRequested);
    const auto records = ListRecords(host.spooled);
    EXPECT_EQ(std::vector<std::string>(records.end() - 3, records.end()),
              (std::vector<std::string>{"COMMENT(PAGETRAILER)", "COMMENT(JOBTRAILER)", "END"}));
    EXPECT_TRUE(host.messages.empty());  // a cancelled job is not an empty one
}

TEST_F(BandLoopTest, ShortPageHasOneBandWithContent) {
    Make([](EngraverDevMode& dm) { dm.dm.dmPaperWidth = 100; });  // 40 lines
    const auto codes = PlayPage({{0, {1}}});
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 1000, 9000}));
    SetupBand(*pdev, 1000);
    EXPECT_EQ(pdev->bs.iFirstLine, 0);
    EXPECT_EQ(pdev->bs.iEndLine, 40);
}

TEST_F(BandLoopTest, BandsStartWhiteWithOpenLineExtents) {
    Make(NoChange);
    std::fill(bits.begin(), bits.end(), 0);
    StartPage(*pdev);
    EXPECT_TRUE(std::all_of(bits.begin(), bits.begin() + pdev->band.lStride * 250,
                            [](uint8_t v) { return v == 0xFF; }));
    EXPECT_EQ(pdev->plLeftPixelStart[249], 99);
    EXPECT_EQ(pdev->plRightPixelStart[249], 0);
    EXPECT_EQ(pdev->piScanDir[0], 0);
}

TEST_F(BandLoopTest, OverlargeShoulderStaysInsideTheProfile) {
    for (int32_t mils : {-5, 300, 100000}) {
        Make([&](EngraverDevMode& dm) {
            dm.PrintMode = PrintModeRubberStamp;
            dm.Shoulder.ShoulderMils = mils;
        });
        StartPage(*pdev);
        EXPECT_LE(pdev->iShoulderScans, 100u) << mils;
        EXPECT_EQ(pdev->DevMode.Shoulder.ShoulderProfile[255],
                  mils < 0 ? 1000 : pdev->DevMode.Shoulder.ShoulderProfile[255]);
    }
}

// Band codes name at most 1000 bands; a page that needs more is refused
// with a message and spools no band at all, never a page cut short.
TEST_F(BandLoopTest, PageOfMoreThanAThousandBandsIsRefused) {
    Make([](EngraverDevMode& dm) {
        dm.PrintMode = PrintModeRubberStamp;
        dm.Shoulder.ShoulderMils = 255;  // 100 overlap lines: 50 new lines a band
        dm.dm.dmPaperWidth = 32767;      // 129 inches at 1000 lines per inch
        dm.LPI = 1000;
    });
    const auto codes = PlayPage({{0, {1}}});
    EXPECT_GT(pdev->iBotBandIndex, 1000);
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(pdev->flAbort, kAbortPageTooTall);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].substr(0, 13), u"Driver Error|");
    const auto records = ListRecords(host.spooled);
    EXPECT_EQ(std::count(records.begin(), records.end(), "END"), 1);
    EXPECT_EQ(std::count(records.begin(), records.end(), "POWERTABLE()"), 1);  // the job header's only
}

TEST_F(BandLoopTest, ResetCarriesTheJobOn) {
    Make(NoChange);
    PlayPage({{0, {1}}});
    CopyToField(pdev->wszJobTitle, u"Sign");
    pdev->flAbort = kAbortRequested;
    int log = 0;
    pdev->pJobLog = &log;
    PdevPtr next(AllocatePdev(host, SomePrinter()));
    CarryJobState(*pdev, *next);
    // The open job log moves: the old record, disabled next, must not close it.
    EXPECT_EQ(next->pJobLog, &log);
    EXPECT_EQ(pdev->pJobLog, nullptr);
    EXPECT_EQ(next->iPageNumber, 1u);
    EXPECT_EQ(next->iFirstRasterPen, 1u);
    EXPECT_EQ(next->flAbort, kAbortRequested);
    EXPECT_EQ(FieldView(next->wszJobTitle), u"Sign");
    EXPECT_EQ(next->bNewJob, 0u);
    EXPECT_EQ(next->bRasterSent, 1u);
}

}  // namespace
}  // namespace klv::test
