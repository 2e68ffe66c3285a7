#include <gtest/gtest.h>

#include "slider/SliderLayout.h"

namespace klv {
namespace {

SliderGeometry Horizontal() {
    SliderGeometry g;
    g.width = 200;
    g.height = 20;
    g.horizontal = true;
    g.low = {0, 0, 20, 20};
    g.high = {0, 0, 20, 20};
    g.thumb = {0, 0, 10, 16};
    return g;
}

TEST(SliderLayout, ThumbFollowsThePositionInsideTheTrack) {
    const struct {
        int position;
        int thumbX;
    } cases[] = {
        {0, 20},     // at the low end the thumb stays inside the track
        {50, 95},    // centred over the middle of the 160-pixel track
        {100, 170},  // at the high end it stops at the high button
    };
    for (const auto& c : cases) {
        SliderGeometry g = Horizontal();
        LayOutSlider(g, 0, 100, c.position);
        EXPECT_EQ(g.thumb.x, c.thumbX) << c.position;
        EXPECT_EQ(g.thumb.y, 2) << c.position;  // centred across
        EXPECT_EQ(g.low.x, 0);
        EXPECT_EQ(g.high.x, 180);
    }
}

TEST(SliderLayout, VerticalSpinnerStacksItsArrows) {
    SliderGeometry g;
    g.width = 13;
    g.height = 23;
    g.horizontal = false;
    g.low = {0, 0, 13, 11};
    g.high = {0, 0, 13, 11};
    g.thumb = {0, 0, 13, 8};
    LayOutSlider(g, 0, 10, 3);
    EXPECT_EQ(g.low.y, 0);
    EXPECT_EQ(g.high.y, 12);
    EXPECT_EQ(SliderTrackLength(g), 1);
    EXPECT_EQ(SliderTrackOffset(g, 5, 11), 0);  // counted from the low (top) button's foot
}

TEST(SliderLayout, EmptyRangeAndClamping) {
    SliderGeometry g = Horizontal();
    LayOutSlider(g, 5, 5, 5);
    EXPECT_EQ(g.thumb.x, 20);
    EXPECT_EQ(ClampPosition(-4, 0, 10), 0);
    EXPECT_EQ(ClampPosition(14, 0, 10), 10);
    EXPECT_EQ(ClampPosition(7, 0, 10), 7);
}

}  // namespace
}  // namespace klv
