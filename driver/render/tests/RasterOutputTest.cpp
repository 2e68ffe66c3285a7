// SCAN records of a band, the power tables and the enhanced raster.
#include "driver/render/RasterOutput.h"

#include "common/jobstream/RunLength.h"
#include "driver/render/BandLines.h"
#include "driver/render/TokenWriters.h"
#include "driver/render/tests/RasterTestSupport.h"

namespace klv::test {
namespace {

using RasterOutputTest = RasterTest;

// 100 DPI: pixel n (from 1) lies at n x 160 sixteenths of a mil.
TEST_F(RasterOutputTest, LandscapeLinesInPrintOrder) {
    for (int32_t upward : {0, 1}) {
        Make(u"BRX6.60", [&](EngraverDevMode& dm) { dm.PrintDir = upward ? 'U' : 'D'; });
        Enter(1000);
        Content(3, 10, 19);
        Content(5, 0, 1, 7);
        pdev->piScanDir[3] = 'E';
        pdev->piScanDir[5] = 'W';
        EXPECT_EQ(SpoolScanLines(*pdev, Band()), 1);
        // Upward, band 0 in print order is the page's bottom band (lines 750..999).
        const std::vector<std::string> down = {"SCAN(1760,640,E,A,A)", "SCAN(160,960,W,2,2)"};
        const std::vector<std::string> up = {"SCAN(160,120960,W,2,2)", "SCAN(1760,120640,E,A,A)"};
        EXPECT_EQ(Scans(), upward ? up : down) << upward;
        EXPECT_EQ(pdev->bRasterSent, 1u);
    }
}

TEST_F(RasterOutputTest, CodedLinesAndTheBandOrigin) {
    Make(u"BRX6.60", [](EngraverDevMode& dm) { dm.Compress = 1; });
    Enter(1002);  // the third band starts at line 500
    Content(0, 10, 19);
    pdev->piScanDir[0] = 'W';
    SpoolScanLines(*pdev, Band());
    EXPECT_EQ(Scans(), (std::vector<std::string>{"SCAN(1760,80160,w,2,A)"}));
}

TEST_F(RasterOutputTest, PortraitExchangesTheAxes) {
    // An older engraver with the rotary attachment keeps portrait; the rotary
    // overlap is chosen so that X keeps 160 sixteenths a pixel.
    Make(u"Model 38", [](EngraverDevMode& dm) {
        dm.dm.dmOrientation = 1;
        dm.Rotary = 1;
    });
    ASSERT_EQ(pdev->DevMode.dm.dmOrientation, 1);
    const int32_t width = PageWidthPixels(pdev->DevMode);
    pdev->DevMode.RotaryOverlap = width * 10;
    Enter(1000);
    Content(3, 10, 19);
    pdev->piScanDir[3] = 'E';
    SpoolScanLines(*pdev, Band());
    const int32_t lpi = pdev->DevMode.dm.dmYResolution;
    const int32_t y = 4 * 16000 / lpi;
    const int32_t fieldX16 = pdev->DevMode.Model.FieldWidthMils * 16;
    EXPECT_EQ(Scans(), (std::vector<std::string>{"SCAN(" + std::to_string(fieldX16 - y) + ",1760,S,A,A)"}));
}

TEST_F(RasterOutputTest, RotaryScalesTheLinesOntoTheOverlap) {
    Make(u"BRX6.60");
    pdev->DevMode.Rotary = 1;
    pdev->DevMode.RotaryOverlap = 5000;  // over 1000 lines: 80 sixteenths a line
    Enter(1000);
    Content(3, 10, 19);
    pdev->piScanDir[3] = 'E';
    SpoolScanLines(*pdev, Band());
    EXPECT_EQ(Scans(), (std::vector<std::string>{"SCAN(1760,320,E,A,A)"}));
}

TEST_F(RasterOutputTest, RotaryFixtureFitsTallArtworkOntoTheObject) {
    Make(u"Model 57", [](EngraverDevMode& dm) { dm.FixtureType = 1; });
    ASSERT_TRUE(IsRotaryFixtureCase(*pdev));
    pdev->DevMode.RotaryOverlap = 1000;
    pdev->DevMode.RotorCircumference = 1000;  // 0.1 mm: shorter than the artwork
    pdev->rclArtwork = {0, 100, 100, 600};    // 500 lines: 1270 tenths of a mm
    Enter(1000);
    Content(3, 10, 19);
    pdev->piScanDir[3] = 'E';
    SpoolScanLines(*pdev, Band());
    // 1000 x 16 / 500 = 32 sixteenths a line, from the artwork's top (100 x 32).
    EXPECT_EQ(Scans(), (std::vector<std::string>{"SCAN(1760,-3072,E,A,A)"}));
    pdev->rclArtwork = {0, 0, 0, 0};  // no artwork seen: no rotary scale, no division by zero
    host.spooled.clear();
    SpoolScanLines(*pdev, Band());
    EXPECT_EQ(Scans(), (std::vector<std::string>{"SCAN(1760,640,E,A,A)"}));
}

// An empty marked line is a record without payload; it must not fail the band.
TEST_F(RasterOutputTest, EmptyLineIsARecordWithoutPayload) {
    Make(u"BRX6.60", [](EngraverDevMode& dm) { dm.Compress = 1; });
    EXPECT_EQ(SpoolScanToken(*pdev, 32, 48, 'E', nullptr, 0), 1);
    EXPECT_EQ(Spooled(), (std::vector<std::string>{"SCAN(32,48,e,0,0)"}));
    EXPECT_EQ(host.spooled.size(), TokenRecordSize(17, 0));
}

// The code buffer holds the worst case of a whole page line, and a longer
// line is refused rather than coded past its end.
TEST_F(RasterOutputTest, CodeBufferHoldsEveryLineAndNothingBeyond) {
    Make(u"BRX6.60", [](EngraverDevMode& dm) {
        dm.Compress = 1;
        dm.dm.dmPaperLength = 32767;  // 129 inches at 1000 DPI: the widest page there is
        dm.DPI = 1000;
    });
    const int32_t width = PageWidthPixels(pdev->DevMode);
    ASSERT_EQ(width, 129004);
    EXPECT_GE(pdev->cjCompressBuffer, RunLengthBound(width));
    std::vector<uint8_t> line(static_cast<size_t>(pdev->cjCompressBuffer) + 1);
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(i * 7);  // nothing repeats
    EXPECT_EQ(SpoolScanToken(*pdev, 0, 0, 'E', line.data(), width), 1);
    EXPECT_EQ(SpoolScanToken(*pdev, 0, 0, 'E', line.data(), static_cast<uint32_t>(line.size())), 0);
    EXPECT_EQ(Scans().size(), 1u);
}

TEST(PowerRamp, LevelsOfTheEnhancedRaster) {
    int32_t table[256] = {};
    BuildPowerRamp(800, table);
    const std::vector<int32_t> expected = {0,   1000, 0,   100, 200, 300, 400, 500,
                                           600, 700,  800, 840, 880, 920, 960, 1000};
    EXPECT_EQ(std::vector<int32_t>(table, table + 16), expected);
    BuildPowerRamp(0, table);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(table[i], 0) << i;
    BuildPowerRamp(5000, table);
    EXPECT_EQ(table[10], 1000);
}

TEST_F(RasterOutputTest, PowerTablesByGenerationAndMode) {
    struct Case {
        const char* what;
        const char16_t* model;
        int32_t printMode;
        int32_t enhanced;
        int32_t calibrationTop;  // 3DPwrCalib[15]
        int result;
        std::vector<std::pair<int, int32_t>> entries;
    };
    const Case cases[] = {
        {"linear, generation 8", u"BRX6.60", PrintModeNormal, 0, 0, 1, {{1, 4}, {128, 502}, {255, 1000}}},
        {"3D calibrated", u"BRX6.60", PrintMode3D, 0, 1000, 1, {{1, 4}, {17, 66}, {18, 70}, {255, 1000}}},
        {"3D not calibrated", u"BRX6.60", PrintMode3D, 0, 900, 1, {{1, 4}, {255, 1000}}},
        {"enhanced, generation 7", u"Model 56", PrintModeNormal, 1, 0, 1, {{1, 1000}, {10, 700}, {15, 1000}}},
        {"rubber stamp, generation 6", u"Model 38", PrintModeRubberStamp, 0, 0, 0, {{1, 67}, {15, 1000}}},
        {"normal, generation 6", u"Model 38", PrintModeNormal, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Make(c.model, [&](EngraverDevMode& dm) {
            dm.PrintMode = c.printMode;
            dm.Enhanced = c.enhanced;
            for (int i = 0; i < 16; ++i) dm.ThreeDPwrCalib[i] = c.calibrationTop * i / 15;
            dm.Pens[0].Power = 700;
        });
        Enter(1000);
        // Generation 6 tables go to the legacy stream, which the recording stages refuse.
        EXPECT_EQ(SpoolPowerTable(*pdev), c.result) << c.what;
        for (auto [index, value] : c.entries)
            EXPECT_EQ(pdev->alPowerTable[index], value) << c.what << " " << index;
        const std::vector<std::string> records = Spooled();
        const bool written = std::count(records.begin(), records.end(), "POWERTABLE()") == 1;
        EXPECT_EQ(written, c.result == 1) << c.what;
    }
}

TEST_F(RasterOutputTest, EnhancedRasterPreFiresAfterALongDarkGapOnly) {
    Make(u"Model 56", [](EngraverDevMode& dm) {
        dm.Enhanced = 1;
        dm.Definition = 1000;  // 100 microseconds of pre-fire after a long gap
        dm.Contrast = 0;
        dm.Density = 1000;  // no trim at the run's end
        dm.Pens[0].Speed = 1000;
        dm.Pens[0].Power = 800;
    });
    Enter(1001);
    SpoolPowerTable(*pdev);
    // 100 DPI at 10 inches a second: 1000 microseconds a pixel.
    Content(4, 0, 39);
    for (int32_t x = 0; x < 40; ++x) Line(4)[x] = x < 5 || x >= 30 ? 200 : 0;
    pdev->piScanDir[4] = 'E';
    RasterEnhance(*pdev, Band());
    const uint8_t* line = Line(4);
    EXPECT_EQ(line[0], 10) << "a run at the line's start has no dark pixels to pre-fire";
    EXPECT_EQ(line[4], 10);
    // 25 dark pixels (25 ms) before the second run: 100 microseconds of
    // pre-fire, a tenth of a pixel: the pixel before the run gets level 3,
    // an eighth of the pen's power (100 per mille).
    EXPECT_EQ(line[29], 3);
    EXPECT_EQ(line[28], 0);
    EXPECT_EQ(line[30], 10);

    pdev->DevMode.Pens[0].Speed = 0;  // a damaged record: nothing happens, nothing divides by zero
    Line(4)[30] = 200;
    RasterEnhance(*pdev, Band());
    EXPECT_EQ(Line(4)[30], 200);
}

}  // namespace
}  // namespace klv::test
