#include <gtest/gtest.h>

#include "harness/picture/BurnPicture.h"

namespace klv::picture {
namespace {

// A 20 x 5 page whose job burns row 2 from x 5 to 14; the laser's steps are
// 8 counts a pixel.
PageLevels Row() {
    PageLevels levels;
    levels.width = 20;
    levels.height = 5;
    std::vector<uint8_t> pixels(100, 0);
    for (int x = 5; x < 15; ++x) pixels[2 * 20 + x] = 200;
    levels.pens[0] = pixels;
    levels.pens[3] = std::vector<uint8_t>(100, 90);  // a SKIP pen: never burnt
    return levels;
}

std::vector<BurnStep> Burnt(int32_t shiftX, int32_t row) {
    std::vector<BurnStep> steps;
    for (int x = 5; x < 15; ++x) steps.push_back({8 * (x + shiftX), 8 * row + 3, 100, 400});
    return steps;
}

TEST(BurnPictureTest, BurnsWithinTheMechanicsSlackMatchTheJob) {
    const std::vector<uint8_t> expected = ExpectedBurns(Row(), {3});
    struct Case {
        const char* name;
        int32_t shiftX, row;
        double covered, stray;
    };
    const Case cases[] = {
        {"in place", 0, 2, 1.0, 0.0},
        {"a lead-in's 3 pixels late", 3, 2, 1.0, 0.0},
        {"5 pixels late", 5, 2, 0.8, 0.2},
        {"two rows off", 0, 4, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        const BurnMap burns = MapBurns(Burnt(c.shiftX, c.row), 8, 20, 5);
        const BurnAgreement a = CompareBurns(expected, burns, 3, 1);
        EXPECT_EQ(a.expected, 10u) << c.name;
        EXPECT_DOUBLE_EQ(a.covered, c.covered) << c.name;
        EXPECT_DOUBLE_EQ(a.stray, c.stray) << c.name;
    }
    EXPECT_EQ(MapBurns(Burnt(0, 2), 8, 20, 5).At(7, 2), 100u);  // the laser's on-time
}

// A solid fill of 8 pixels, 2 steps a pixel and the same pulse every step;
// the head runs at half speed over the left half (steps twice as long), as
// it does while it speeds up. The material takes the same energy in every
// pixel, so the fill is burnt evenly.
TEST(BurnPictureTest, AFillShadesByItsEnergyWhateverTheHeadsSpeed) {
    constexpr int32_t kCountsPerPixel = 8, kPixels = 8;
    std::vector<BurnStep> steps;
    for (int32_t x = 0; x < kPixels; ++x)
        for (int32_t k = 0; k < 2; ++k)
            steps.push_back({kCountsPerPixel * x + 4 * k, 3, 100, x < kPixels / 2 ? 800u : 400u});
    RgbImage image = RenderBurns(MapBurns(steps, kCountsPerPixel, kPixels, 1));
    const std::vector<uint8_t> first(image.At(0, 0), image.At(0, 0) + 3);
    EXPECT_NE(first, std::vector<uint8_t>(3, 255)) << "burnt";
    for (int32_t x = 1; x < kPixels; ++x)
        EXPECT_EQ(std::vector<uint8_t>(image.At(x, 0), image.At(x, 0) + 3), first) << "pixel " << x;
}

// More energy burns darker; the few pixels that take far more than the rest
// (a cut crossing a fill) do not wash the page's fills out to nothing.
TEST(BurnPictureTest, MoreEnergyBurnsDarkerAndAFewHotSpotsDoNotWashOutTheFills) {
    constexpr int32_t kCountsPerPixel = 8, kWidth = 200;
    RgbImage once_twice =
        RenderBurns(MapBurns({{0, 0, 100, 400}, {8, 0, 100, 400}, {8, 0, 100, 400}}, kCountsPerPixel, 2, 1));
    EXPECT_LT(once_twice.At(1, 0)[0], once_twice.At(0, 0)[0]);

    std::vector<BurnStep> steps;
    for (int32_t x = 0; x < kWidth; ++x) steps.push_back({kCountsPerPixel * x, 0, 100, 400});  // a fill
    for (int32_t k = 0; k < 100; ++k) steps.push_back({0, 0, 100, 400});                       // a hot spot
    RgbImage image = RenderBurns(MapBurns(steps, kCountsPerPixel, kWidth, 2));
    EXPECT_LT(image.At(3, 0)[0], 255 / 2) << "the fill, most of the page, is burnt dark";
    EXPECT_EQ(image.At(3, 1)[0], 255) << "not burnt";
}

TEST(BurnPictureTest, PolylinesAreBurntOnePixelWide) {
    PageLevels levels;
    levels.width = levels.height = 10;
    levels.polylines.push_back({1, {{0, 0}, {9, 9}}});
    const std::vector<uint8_t> mask = ExpectedBurns(levels, {});
    size_t lit = 0;
    for (uint8_t m : mask) lit += m;
    EXPECT_EQ(lit, 10u);
    EXPECT_EQ(mask[5 * 10 + 5], 1);
}

}  // namespace
}  // namespace klv::picture
