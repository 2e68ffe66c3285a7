// Whole pages through the band loop with the driver's own render stages:
// pixels drawn into the band come out as SCAN records that decode to the
// levels drawn, and a page with artwork never shows the empty-job notice.
#include <gtest/gtest.h>

#include <map>

#include "common/jobstream/RunLength.h"
#include "common/jobstream/ScanRecord.h"
#include "driver/render/DriverStages.h"
#include "driver/render/PenMapping.h"
#include "driver/render/tests/RasterTestSupport.h"

namespace klv::test {
namespace {

// One rectangle of one colour, drawn as the drawing calls would draw it.
struct Shape {
    uint32_t color;
    int32_t left, top, right, bottom;  // page pixels, right and bottom exclusive
};

class RasterPage : public ::testing::Test {
protected:
    void Make(const char16_t* model = u"BRX6.60") {
        pdev = MakeDevice(
            host, &DefaultDriverStages(), model,
            [](EngraverDevMode& dm) {
                dm.dm.dmPaperLength = 254;
                dm.dm.dmPaperWidth = 2540;  // 100 x 1000 pixels, four bands
                dm.DPI = dm.LPI = 100;
                dm.MaterialCode = 0;
                dm.DitherType = DitherThreshold;
            },
            &bits);
    }

    // Plays one page: each band draws the shapes in the colour the pass
    // gives them, with their extents, and marks their pens in the preview.
    void PlayPage(const std::vector<Shape>& shapes) {
        StartPage(*pdev);
        BandOrigin origin = StartBanding(*pdev);
        while (origin.y != -1) {
            for (const Shape& s : shapes) Draw(s, origin);
            origin = NextBand(*pdev);
        }
        FlushSpoolBuffer(pdev.get());
    }

    void Draw(const Shape& s, BandOrigin origin) {
        if (!pdev->bs.bPreviewPass && !pdev->bs.bRasterPass) return;
        const int32_t top = std::max(s.top - origin.y, 0);
        const int32_t bottom = std::min(s.bottom - origin.y, pdev->bs.iBandHeight);
        if (top >= bottom) return;
        uint32_t color = s.color;
        if (pdev->bs.bPreviewPass) {
            color = AdjustBrushColor(*pdev, s.color).color;
        } else {
            color = AdjustBGRColor(*pdev, s.color);
            if (color != kWhite) RecordDrawExtents(*pdev, {s.left, top, s.right, bottom});
        }
        for (int32_t y = top; y < bottom; ++y) {
            uint8_t* line = bits.data() + static_cast<size_t>(y) * pdev->band.lStride;
            for (int32_t x = s.left; x < s.right; ++x) {
                line[3 * x] = static_cast<uint8_t>(color);
                line[3 * x + 1] = static_cast<uint8_t>(color >> 8);
                line[3 * x + 2] = static_cast<uint8_t>(color >> 16);
            }
        }
    }

    // The SCAN records read back: the level at every pixel of every pen
    // (PENCOLOR index) that engraved it.
    std::map<int32_t, std::map<std::pair<int32_t, int32_t>, uint8_t>> Levels() {
        std::map<int32_t, std::map<std::pair<int32_t, int32_t>, uint8_t>> out;
        int32_t pen = -1;
        size_t offset = 0;
        JobRecordHead head{};
        while (ReadRecordAt(host.spooled.data(), host.spooled.size(), offset, head) == RecordRead::Ok) {
            TokenView token{};
            if (ParseTokenRecord(host.spooled.data() + offset, head.size, token)) {
                ScanArguments scan;
                if (token.text.rfind("PENCOLOR(", 0) == 0) {
                    pen = std::stoi(std::string(token.text.substr(9)));
                } else if (ParseScanText(token.text, scan)) {
                    std::vector<uint8_t> pixels(scan.pixelCount);
                    if (IsRunLengthCodedDirection(scan.direction)) {
                        RunLengthDecode(pixels.data(), pixels.size(), token.payload, scan.payloadLength);
                    } else {
                        std::copy(token.payload, token.payload + scan.pixelCount, pixels.begin());
                    }
                    const int32_t first = scan.x / 160 - 1;  // 100 DPI: 160 sixteenths a pixel
                    const int32_t line = scan.y / 160 - 1;
                    for (uint32_t i = 0; i < scan.pixelCount; ++i)
                        out[pen][{first + int32_t(i), line}] = pixels[i];
                }
            }
            offset += head.size;
        }
        return out;
    }

    RecordingHost host;
    std::vector<uint8_t> bits;
    PdevPtr pdev;
};

TEST_F(RasterPage, ShapesComeBackAsTheLevelsOfTheirPens) {
    Make();
    PlayPage({{0x000000, 10, 300, 20, 310}, {0xFF0000, 50, 600, 60, 605}, {0x00FFFF, 70, 100, 80, 110}});
    auto levels = Levels();
    ASSERT_EQ(levels.size(), 3u);  // black, red and cyan passes
    EXPECT_EQ((levels[0][{10, 300}]), 255);
    EXPECT_EQ((levels[0][{19, 309}]), 255);
    EXPECT_EQ((levels[0].count({20, 300}) ? levels[0][{20, 300}] : 0), 0);
    EXPECT_EQ((levels[1][{55, 602}]), 255);
    EXPECT_EQ((levels[6][{75, 105}]), 255);
    // Every engraved pixel lies inside the shape of its pen.
    for (auto& [pen, pixels] : levels) {
        for (auto& [at, level] : pixels) {
            if (level == 0) continue;
            const Shape s = pen == 0   ? Shape{0, 10, 300, 20, 310}
                            : pen == 1 ? Shape{0, 50, 600, 60, 605}
                                       : Shape{0, 70, 100, 80, 110};
            EXPECT_TRUE(at.first >= s.left && at.first < s.right && at.second >= s.top &&
                        at.second < s.bottom)
                << pen << ": " << at.first << "," << at.second;
        }
    }
    EXPECT_TRUE(host.messages.empty()) << "a page with artwork never shows the empty-job notice";
}

TEST_F(RasterPage, PageWithoutArtworkShowsTheEmptyJobNoticeOnce) {
    Make();
    PlayPage({});
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].substr(0, 11), u"Empty File|");
    PlayPage({});
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(RasterPage, SameBandsDitherTheSameEveryTime) {
    Make();
    pdev->DevMode.DitherType = DitherErrorDiffusion;
    PlayPage({{0x808080, 5, 5, 95, 400}});
    const auto first = Levels();
    host.spooled.clear();
    PlayPage({{0x808080, 5, 5, 95, 400}});
    EXPECT_EQ(Levels(), first);
    int burnt = 0;
    for (auto& [at, level] : first.at(0)) burnt += level == 255;
    EXPECT_NEAR(burnt, 90 * 395 / 2, 90 * 395 / 20);
}

}  // namespace
}  // namespace klv::test
