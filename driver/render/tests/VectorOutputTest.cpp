#include "driver/render/VectorOutput.h"

#include <gtest/gtest.h>

#include "driver/render/tests/VectorTestSupport.h"

namespace klv::test {
namespace {

// A class-12 model with a material on the rotary fixture: the cached Y values
// are laid on the rotary object, as the raster lines are.
class RotaryScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
        pdev = MakeVectorDevice(host, u"BRX6.60", [](EngraverDevMode& dm) {
            dm.MaterialCode = 7;
            dm.FixtureType = 1;
            dm.RotaryOverlap = 20000;
        });
        AddPath(*pdev, 2, {{100, 1600}, {200, 3200}});
    }
    std::vector<Point> Scaled() {
        ScaleVectorsForRotary(*pdev);
        return CachedGroups(*pdev)[0].points;
    }
    RecordingHost host;
    PdevPtr pdev;
};

// Artwork from line 10 to line 30 (10 mils a line): 200 mils tall, starting
// at 100 mils.
TEST_F(RotaryScalingTest, ArtworkTallerThanTheRotorIsSqueezedOntoTheOverlap) {
    pdev->rclArtwork = {0, 10, 100, 30};
    pdev->DevMode.RotorCircumference = 40;  // 0.1 mm, below 200 mils (50.8 mm)
    // Y := trunc(20000 / 200 x (Y - 1600))
    EXPECT_EQ(Scaled(), (std::vector<Point>{{100, 0}, {200, 160000}}));
}

TEST_F(RotaryScalingTest, ArtworkSmallerThanTheRotorIsCentredOnIt) {
    pdev->rclArtwork = {0, 10, 100, 30};
    pdev->DevMode.RotorCircumference = 1000;  // 100 mm = 3937.0079 mils
    const double f = 1000 * 3.937007874015748;
    const int32_t e = 1600 - static_cast<int32_t>((f - 200.0) * 8 + 0.5);
    EXPECT_EQ(Scaled(), (std::vector<Point>{{100, static_cast<int32_t>(20000 / f * (1600 - e))},
                                            {200, static_cast<int32_t>(20000 / f * (3200 - e))}}));
}

// Nothing to divide by: no rotor size, or no artwork seen. The raster lines
// keep their plain scale then, and the vectors stay where they are.
TEST_F(RotaryScalingTest, NoRotorOrNoArtworkLeavesTheVectorsAsTheyAre) {
    pdev->rclArtwork = {0, 10, 100, 30};
    pdev->DevMode.RotorCircumference = 0;
    EXPECT_EQ(Scaled(), (std::vector<Point>{{100, 1600}, {200, 3200}}));
    pdev->rclArtwork = {0, 10, 100, 10};
    pdev->DevMode.RotorCircumference = -5;
    EXPECT_EQ(Scaled(), (std::vector<Point>{{100, 1600}, {200, 3200}}));
}

TEST_F(RotaryScalingTest, OutsideTheRotaryFixtureNothingIsScaled) {
    pdev->DevMode.FixtureType = 0;
    pdev->rclArtwork = {0, 10, 100, 30};
    pdev->DevMode.RotorCircumference = 40;
    EXPECT_EQ(Scaled(), (std::vector<Point>{{100, 1600}, {200, 3200}}));
}

}  // namespace
}  // namespace klv::test
