// Raster lines of the legacy command stream: packing, coding, position,
// letters, two-beam pairs and the blank return lines of a one-way raster.
#include "driver/render/LegacyRaster.h"

#include "driver/render/BandLoop.h"
#include "driver/render/RasterBand.h"
#include "driver/render/StructureWriters.h"
#include "driver/render/tests/LegacyTestSupport.h"

namespace klv::test {
namespace {

// 100 x 1000 mm page at 100 DPI requested: generation 6 caps the step
// divisor at 5, so pixels are 5 mils (200 DPI); lines stay 10 mils.
constexpr int32_t kFieldHeightMils47 = 12000;  // Model 47

class LegacyRasterTest : public LegacyTest {
protected:
    // Enters band `code` of a started page (its headers are not looked at).
    void Enter(int32_t code) {
        StartPage(*pdev);
        Bytes();
        SetupBand(*pdev, code);
        ClearBandBitmap(*pdev);
        std::fill(bits.begin(), bits.end(), 0);
    }
    BandBuffer Band() { return BandPixels8(*pdev); }
    uint8_t* Line(int32_t i) { return Band().bits + static_cast<ptrdiff_t>(i) * Band().stride; }
    void Content(int32_t i, int32_t left, const std::vector<uint8_t>& pixels, int32_t direction) {
        std::copy(pixels.begin(), pixels.end(), Line(i) + left);
        pdev->plLeftPixelStart[i] = left;
        pdev->plRightPixelStart[i] = left + static_cast<int32_t>(pixels.size()) - 1;
        pdev->piScanDir[i] = direction;
    }
    LegacyLine OneLine(const uint8_t* pixels, int32_t left, int32_t n, int32_t direction, int32_t y) {
        return {pixels, nullptr, left, left + n - 1, direction, y};
    }
};

std::vector<uint8_t> Word(uint32_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

TEST(LegacyPacking, NinePixelsAtOneAndFourBits) {
    const uint8_t a[9] = {1, 0, 0, 0, 0, 0, 0, 200, 5};
    const uint8_t b[9] = {1, 2, 3, 4, 5, 6, 7, 8, 0x1F};
    struct Case {
        LegacyPacking packing;
        const uint8_t* first;
        const uint8_t* second;
        int32_t n;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {{false, false}, a, nullptr, 9, {0x81, 0x80}},                   // a bit for every lit pixel
        {{true, false}, b, nullptr, 9, {0x12, 0x34, 0x56, 0x78, 0xF0}},  // the low 4 bits, first pixel high
        {{false, true}, a, b, 9, {0x81, 0xFF, 0x80, 0x80}},              // 8 pixels of each line in turn
        {{true, true}, b, a, 3, {0x11, 0x20, 0x30, 0x00}},         // a pair a byte; a zero byte fills up
        {{false, true}, nullptr, a, 9, {0x00, 0x81, 0x00, 0x80}},  // a missing line is empty
        {{true, false}, b, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegacyPackedLength(c.n, c.packing), c.bytes.size());
        std::vector<uint8_t> out(c.bytes.size() + 1, 0xEE);
        EXPECT_EQ(PackLegacyLine(c.first, c.second, c.n, c.packing, out.data()), c.bytes.size());
        out.pop_back();
        EXPECT_EQ(out, c.bytes) << c.packing.fourBits << c.packing.twoBeam << c.n;
    }
}

TEST_F(LegacyRasterTest, LineWithItsPositionAndLetter) {
    Make(u"Model 47");
    const std::vector<uint8_t> pixels(9, 255);
    ASSERT_EQ(SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 10, 9, 'E', 4)), 1);
    // X = (10 + 1) x 5 mils; Y = (4 + 1) x 10 mils from the field's far edge.
    EXPECT_EQ(Bytes(),
              Join({Esc('l'), Word(2 + 6), Word(55), Word(kFieldHeightMils47 - 50), {0, 'E', 0xFF, 0x80}}));
    EXPECT_EQ(pdev->bRasterSent, 1u);
    // West lines start after their last pixel.
    SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 10, 9, 'W', 4));
    EXPECT_EQ(Bytes(),
              Join({Esc('l'), Word(2 + 6), Word(100), Word(kFieldHeightMils47 - 50), {0, 'W', 0xFF, 0x80}}));
}

TEST_F(LegacyRasterTest, MechanicalOffsetIsSharedBetweenTheDirections) {
    struct Case {
        int32_t tweak;
        int32_t east;
        int32_t west;
    };
    // East gets half (rounded up) with the offset's sign, west the rest against it.
    const Case cases[] = {{0, 55, 100}, {5, 58, 98}, {4, 57, 98}, {-5, 52, 102}, {-12, 49, 106}};
    const std::vector<uint8_t> pixels(9, 255);
    for (const Case& c : cases) {
        Make(u"Model 47", [&](EngraverDevMode& dm) { dm.MechTweak = c.tweak; });
        EXPECT_EQ(LegacyLinePosition(pdev->DevMode, 'E', 10, 4).first, c.east) << c.tweak;
        EXPECT_EQ(LegacyLinePosition(pdev->DevMode, 'W', 19, 4).first, c.west) << c.tweak;
    }
    Make(u"Model 47", [](EngraverDevMode& dm) { dm.MechTweak = -12; });
    EXPECT_EQ(LegacyLinePosition(pdev->DevMode, 'E', 0, 0).first, 0);  // never before the field's edge
}

TEST_F(LegacyRasterTest, CodedOnlyWhenItSavesMoreThanTwoBytes) {
    Make(u"Model 47", [](EngraverDevMode& dm) { dm.Compress = 1; });
    const std::vector<uint8_t> pixels(40, 255);
    // 40 pixels pack into 5 bytes of 0xFF, coded as (5, 0xFF): 8 + 2 < 6 + 5.
    SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 0, 40, 'E', 0));
    EXPECT_EQ(
        Bytes(),
        Join({Esc('l'), Word(2 + 8), Word(5), Word(kFieldHeightMils47 - 10), {0, 'e'}, Word(5), {5, 0xFF}}));
    // 32 pixels: 4 bytes, coded 2: saving exactly two bytes is not enough.
    SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 0, 32, 'E', 0));
    EXPECT_EQ(Bytes(), Join({Esc('l'),
                             Word(4 + 6),
                             Word(5),
                             Word(kFieldHeightMils47 - 10),
                             {0, 'E', 0xFF, 0xFF, 0xFF, 0xFF}}));
    // Without Compress the line is never coded.
    pdev->DevMode.Compress = 0;
    SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 0, 40, 'E', 0));
    EXPECT_EQ(Bytes()[9], 'E');
}

TEST_F(LegacyRasterTest, OneWayRasterReturnsOverABlankLine) {
    const std::vector<uint8_t> pixels(9, 255);
    for (int32_t rasterDir : {'E', 'W'}) {
        Make(u"Model 47", [&](EngraverDevMode& dm) { dm.RasterDir = rasterDir; });
        SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 10, 9, rasterDir, 4));
        const std::vector<uint8_t> bytes = Bytes();
        const uint32_t start = rasterDir == 'E' ? 55 : 100;
        // The blank line of the same packed length (2 zero bytes, coded as a
        // literal of two), back the other way: its start moved by 9 x 5 mils.
        const uint32_t back = rasterDir == 'E' ? start + 45 : start - 45;
        const uint8_t letter = rasterDir == 'E' ? 'w' : 'e';
        const std::vector<uint8_t> blank = Join({Esc('l'),
                                                 Word(3 + 8),
                                                 Word(back),
                                                 Word(kFieldHeightMils47 - 50),
                                                 {0, letter},
                                                 Word(2),
                                                 {0x82, 0, 0}});
        ASSERT_EQ(bytes.size(), 12u + blank.size()) << rasterDir;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()), blank) << rasterDir;
    }
}

TEST_F(LegacyRasterTest, GreyLevelModesPackFourBits) {
    Make(u"Model 47", [](EngraverDevMode& dm) { dm.PrintMode = PrintModeRubberStamp; });
    const std::vector<uint8_t> levels = {15, 7, 0, 3, 9, 1, 2, 4, 8};
    SpoolLegacyRasterLine(*pdev, OneLine(levels.data(), 0, 9, 'E', 0));
    EXPECT_EQ(Bytes(), Join({Esc('l'),
                             Word(5 + 6),
                             Word(5),
                             Word(kFieldHeightMils47 - 10),
                             {0, 'E', 0xF7, 0x03, 0x91, 0x24, 0x80}}));
}

TEST_F(LegacyRasterTest, TwoBeamPairsInterleaveTheirLines) {
    Make(u"Model 48", [](EngraverDevMode& dm) {
        dm.SuperMode = 1;
        dm.LLTweak = 3;
    });
    Enter(1000);
    pdev->bs.iFirstLine = 1;  // pairs count from the first active line: (1, 2), (3, 4)
    Content(1, 8, std::vector<uint8_t>(16, 255), 'E');
    Content(2, 8, std::vector<uint8_t>(8, 255), 'E');
    Content(4, 20, std::vector<uint8_t>(8, 255), 'W');  // only the pair's second line has content
    pdev->plRightPixelStart[2] = 23;                    // the pair shares the first line's range
    ASSERT_EQ(SpoolLegacyScanLines(*pdev, Band()), 1);
    const uint32_t fieldHeight = static_cast<uint32_t>(pdev->DevMode.Model.FieldHeightMils);
    EXPECT_EQ(Bytes(), Join({Esc('&', {3, 0}),
                             Esc('l'),
                             Word(4 + 6),
                             Word(45),
                             Word(fieldHeight - 20),
                             {0, 'J', 0xFF, 0xFF, 0xFF, 0x00},
                             Esc('&', {3, 0}),
                             Esc('l'),
                             Word(2 + 6),
                             Word(145),
                             Word(fieldHeight - 40),
                             {0, 'H', 0x00, 0xFF}}));

    pdev->DevMode.LLTweak = -2;
    Enter(1000);
    Content(0, 0, std::vector<uint8_t>(2, 255), 'E');
    SpoolLegacyScanLines(*pdev, Band());
    const std::vector<uint8_t> bytes = Bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), Esc('&', {0, 2}));
}

TEST_F(LegacyRasterTest, BandLinesInPrintOrder) {
    for (int32_t upward : {0, 1}) {
        Make(u"Model 47", [&](EngraverDevMode& dm) { dm.PrintDir = upward ? 'U' : 'D'; });
        Enter(1000);
        Content(3, 0, {255}, 'E');
        Content(5, 0, {255}, 'W');
        pdev->piScanDir[6] = -1;
        SpoolLegacyScanLines(*pdev, Band());
        std::vector<std::string> letters;
        for (const legacy::Command& c : Decoded()) letters.push_back(legacy::Describe(c).substr(0, 7));
        EXPECT_EQ(letters, (upward ? std::vector<std::string>{"ESC l W", "ESC l E"}
                                   : std::vector<std::string>{"ESC l E", "ESC l W"}));
    }
}

TEST_F(LegacyRasterTest, OldestEngraversLiftThePenAfterEachLine) {
    Make(u"Model 06");
    const std::vector<uint8_t> pixels(8, 255);
    SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 0, 8, 'E', 0));
    SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 0, 8, 'W', 1));
    const std::vector<std::string> commands = Commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[1], "TEXT PU");
    EXPECT_EQ(commands[3], "TEXT PU");
}

TEST_F(LegacyRasterTest, PortraitOnTheRotaryExchangesTheAxes) {
    Make(u"Model 38", [](EngraverDevMode& dm) {
        dm.dm.dmOrientation = 1;
        dm.Rotary = 1;
    });
    ASSERT_EQ(pdev->DevMode.dm.dmOrientation, 1);
    const EngraverDevMode& dm = pdev->DevMode;
    const std::vector<uint8_t> pixels(9, 255);
    SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 10, 9, 'E', 4));
    SpoolLegacyRasterLine(*pdev, OneLine(pixels.data(), 10, 9, 'W', 4));
    std::vector<legacy::Command> commands = Decoded();
    ASSERT_EQ(commands.size(), 2u);
    legacy::RasterLine east, west;
    std::string error;
    ASSERT_TRUE(legacy::ReadRasterLine(commands[0], east, error));
    ASSERT_TRUE(legacy::ReadRasterLine(commands[1], west, error));
    EXPECT_EQ(east.letter, 'S');
    EXPECT_EQ(west.letter, 'N');
    const double x = (10 + 1) * dm.PixelPitch;
    const double y = (4 + 1) * dm.LinePitch;
    EXPECT_EQ(east.first, dm.Model.FieldWidthMils - static_cast<int32_t>(y + 0.5));
    // On the rotary the second word counts motor steps from the page's end.
    const double steps =
        (PageWidthPixels(dm) * dm.PixelPitch - x) * dm.DpiStepDivisor * dm.dm.dmPrintQuality * 0.001;
    EXPECT_EQ(east.second, static_cast<int32_t>(steps + 0.5));
}

TEST_F(LegacyRasterTest, LandscapeRotaryCountsStepsFromThePageBottom) {
    Make(u"Model 47", [](EngraverDevMode& dm) { dm.Rotary = 1; });
    const EngraverDevMode& dm = pdev->DevMode;
    const LegacyPosition at = LegacyLinePosition(dm, 'E', 0, 99);
    const double y = 100 * dm.LinePitch;
    const double steps =
        (PageHeightLines(dm) * dm.LinePitch - y) * dm.LpiStepDivisor * dm.dm.dmYResolution * 0.001;
    EXPECT_EQ(at.second, static_cast<int32_t>(steps + 0.5));
    EXPECT_EQ(LegacyLinePosition(dm, 'E', 0, PageHeightLines(dm) + 5).second, 0);  // never below the bottom
}

}  // namespace
}  // namespace klv::test
