/*
 * Checks the preview's calculations without a job file: the plot rectangle, the field size, the
 * zoom rectangles and text, the content extents, the ink palette and the reduction of a raster
 * line to screen pixels. Most tests compare results with figures worked out by hand, often from
 * tables of named cases. The raster tests paint small canvases through a grey palette and read the
 * pixels back; the last one watches the memory behind the line buffer instead.
 */
#include "Control/panel/preview/PreviewGeometry.h"

#include <gtest/gtest.h>

#include "Control/panel/preview/InkPalette.h"
#include "Control/panel/preview/RasterRow.h"
#include "Control/panel/preview/tests/PreviewPages.h"
#include "Control/queue/PrintJob.h"

namespace klv {
namespace {

void ExpectRect(const JobRect& r, const JobRect& expected, const char* name) {
    // Prints the actual edges, since a failed SameRect alone would only report false.
    EXPECT_TRUE(SameRect(r, expected))
        << name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

// The bands take 30 pixels from the left and top; the largest rectangle of the field's proportions
// is then centred in the rest. At 1030 x 330 that rest is 1000 x 300, a 2:1 plot is 600 wide, and
// half of the spare 400 puts its left edge at 30 + 200 = 230. Without room or field the result is
// all zeros.
TEST(PreviewPlot, TheFieldsProportionsInsideTheControlLessTheBands) {
    const struct {
        const char* name;
        int32_t width, height;
        JobPoint field;
        JobRect plot;
    } cases[] = {
        {"exact", 630, 330, {24000, 12000}, {30, 30, 630, 330}},
        {"wide control: height fills, centred", 1030, 330, {24000, 12000}, {230, 30, 830, 330}},
        {"tall control: width fills, centred", 630, 630, {24000, 12000}, {30, 180, 630, 480}},
        {"square field", 530, 330, {12000, 12000}, {130, 30, 430, 330}},
        {"no room", 30, 300, {24000, 12000}, {0, 0, 0, 0}},
        {"no field", 630, 330, {0, 12000}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) ExpectRect(PreviewPlotRect(c.width, c.height, c.field), c.plot, c.name);
}

TEST(PreviewPlot, FieldSizeFollowsTheMachineThenTheJob) {
    CriticalSection lock;
    PrintJob job(&lock);
    job.SetMachineID(40);  // a 48000-step wide model
    job.UpdateMachineField();
    // Without a machine field or a job, the size falls back to 24000 x 12000.
    EXPECT_EQ(PreviewFieldSize(false, {}, nullptr).x, 24000);
    EXPECT_EQ(PreviewFieldSize(false, {}, nullptr).y, 12000);
    EXPECT_EQ(PreviewFieldSize(true, {32000, 18000}, &job).x, 32000);
    EXPECT_EQ(PreviewFieldSize(true, {32000, 0}, &job).x, 48000);  // a field of 0 is no field
    // With the first argument false, the size passed beside it is ignored and the job's own is
    // used.
    EXPECT_EQ(PreviewFieldSize(false, {32000, 18000}, &job).x, 48000);
    job.SetFixture(kFixtureRotary);
    job.SetRotaryCircumf(3048);  // 304.8 mm: 12000 steps round
    job.UpdateMachineField();
    // On a rotary fixture the height comes from the circumference even though a machine field of
    // 18000 is passed; the width still follows the machine.
    EXPECT_EQ(PreviewFieldSize(true, {32000, 18000}, &job).y, 12000);
    EXPECT_EQ(PreviewFieldSize(true, {32000, 18000}, &job).x, 32000);
}

TEST(PreviewZoom, RectanglesOfTheClicks) {
    const JobPoint field{24000, 12000};
    // The content grown to the field's proportions, kept inside.
    ExpectRect(GrowToFieldProportions({1000, 1000, 3000, 2000}, field), {1000, 1000, 3000, 2000},
               "already 2:1");
    // A height of 2000 needs a width of 4000. Around the centre 1500 that would be -500 to 3500,
    // so the rectangle is shifted right by 500 rather than cut.
    ExpectRect(GrowToFieldProportions({1000, 1000, 2000, 3000}, field), {0, 1000, 4000, 3000},
               "tall content widened, moved inside");
    ExpectRect(GrowToFieldProportions({0, 0, 1000, 6000}, field), {0, 0, 12000, 6000},
               "widened against the edge");
    // 3/4 around the point, the point keeping its place.
    ExpectRect(ZoomInAround({0, 0, 24000, 12000}, {12000, 6000}), {3000, 1500, 21000, 10500}, "centre");
    ExpectRect(ZoomInAround({0, 0, 24000, 12000}, {0, 0}), {0, 0, 18000, 9000}, "corner");
    // The clicked point keeps its relative place: at the far corner, the right and bottom edges
    // stay and the left and top move in by a quarter of the size.
    ExpectRect(ZoomInAround({0, 0, 24000, 12000}, {24000, 12000}), {6000, 3000, 24000, 12000}, "far corner");
    // 4/3 around the point, inside the field, the whole field when too big.
    ExpectRect(ZoomOutAround({3000, 1500, 21000, 10500}, {12000, 6000}, field), {0, 0, 24000, 12000}, "back");
    ExpectRect(ZoomOutAround({0, 0, 3000, 1500}, {0, 0}, field), {0, 0, 4000, 2000}, "from the corner");
    // Keeping the point at the left edge would give 21000 to 25000, so the rectangle moves back by
    // 1000.
    ExpectRect(ZoomOutAround({21000, 0, 24000, 1500}, {21000, 0}, field), {20000, 0, 24000, 2000},
               "moved inside");
    // 20000 * 4 / 3 is wider than the field, hence the whole field.
    ExpectRect(ZoomOutAround({0, 0, 20000, 10000}, {0, 0}, field), {0, 0, 24000, 12000}, "too big");
    // Never below one raster pixel per screen pixel.
    ExpectRect(GrowToOneRasterPixel({1000, 1000, 1300, 1150}, 600, 1, field), {850, 925, 1450, 1225},
               "grown");
    ExpectRect(GrowToOneRasterPixel({1000, 1000, 2200, 1600}, 600, 1, field), {1000, 1000, 2200, 1600},
               "enough");
    // 600 screen pixels at two steps per raster pixel need 1200 steps across. Growing around the
    // centre would pass the field's left and top edges, so the result starts at 0, 0.
    ExpectRect(GrowToOneRasterPixel({0, 0, 300, 150}, 600, 2, field), {0, 0, 1200, 600}, "two steps a pixel");
}

TEST(PreviewZoom, TheZoomText) {
    // The zoom is given in tenths of a percent. The three trailing spaces are part of the text.
    EXPECT_EQ(ZoomText(u"Zoom", 95), u"Zoom: 9.5%   ");
    EXPECT_EQ(ZoomText(u"Zoom", 1500), u"Zoom: 150%   ");
    EXPECT_EQ(ZoomText(u"Zoom", 1000), u"Zoom: 100%   ");
    EXPECT_EQ(ZoomText(u"Zoom", 7), u"Zoom: 0.7%   ");
}

TEST(PreviewExtents, WidenedToAnInchAndKeptInsideTheField) {
    const JobPoint field{24000, 12000};
    ContentExtents none;
    ExpectRect(none.OptimalZoom(1000, 1000, field), {0, 0, 24000, 12000}, "nothing measured");
    ContentExtents small;
    small.Add(5000, 5000);
    small.Add(5200, 5100);
    // At 1000 steps per inch, the 200 x 100 content becomes 1000 x 1000 around its centre (5100,
    // 5050).
    ExpectRect(small.OptimalZoom(1000, 1000, field), {4600, 4550, 5600, 5550}, "an inch around the centre");
    ContentExtents corner;
    corner.Add(-300, 100);
    corner.Add(100, 200);
    ExpectRect(corner.OptimalZoom(1000, 1000, field), {0, 0, 1000, 1000}, "moved inside at the corner");
    ContentExtents wide;
    wide.Add(-5000, -5000);
    wide.Add(30000, 20000);
    ExpectRect(wide.OptimalZoom(1000, 1000, field), {0, 0, 24000, 12000}, "beyond the field");
}

TEST(PreviewPalette, InkByPenColourAndPerMilleValue) {
    uint32_t table[kRasterLevels] = {};
    table[1] = 1000;
    table[2] = 500;
    InkPalette palette;
    // The pen colour holds red in its low byte. The palette stores ink, the amount taken away from
    // white, so a red pen has no red ink and full green and blue. Half power gives 255 * 500 /
    // 1000, cut to 127.
    ASSERT_TRUE(BuildInkPalette(table, 0x0000FF, 1000, palette));  // red pen
    EXPECT_EQ(palette.levels[1].red, 0);
    EXPECT_EQ(palette.levels[1].green, 255);
    EXPECT_EQ(palette.levels[1].blue, 255);
    EXPECT_EQ(palette.levels[2].green, 127);
    EXPECT_EQ(palette.levels[0].green, 0);
    ASSERT_TRUE(BuildInkPalette(table, 0x000000, 1000, palette));  // black pen
    EXPECT_EQ(palette.levels[2].red, 127);
    // A pen of power 0 draws nothing.
    ASSERT_TRUE(BuildInkPalette(table, 0x000000, 0, palette));
    EXPECT_EQ(palette.levels[1].red, 0);
    // A table above 1000 or all zero keeps the palette.
    ASSERT_TRUE(BuildInkPalette(table, 0x000000, 1000, palette));
    uint32_t over[kRasterLevels] = {};
    over[5] = 1001;
    EXPECT_FALSE(BuildInkPalette(over, 0xFF0000, 1000, palette));
    const uint32_t zeros[kRasterLevels] = {};
    EXPECT_FALSE(BuildInkPalette(zeros, 0xFF0000, 1000, palette));
    // Both refused tables hold 0 at level 1, so a rebuilt palette would show 0 here; 255 is still
    // the black pen's ink.
    EXPECT_EQ(palette.levels[1].red, 255);
}

// A palette where level v inks v on every component.
InkPalette GreyPalette() {
    InkPalette p;
    for (int i = 0; i < kRasterLevels; ++i)
        p.levels[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    return p;
}

TEST(PreviewRasterRow, AveragingRasterPixelsIntoScreenPixels) {
    const InkPalette grey = GreyPalette();
    std::vector<uint8_t> buffer(kLineBufferBytes);
    const struct {
        const char* name;
        double rasterPerScreen;
        std::vector<uint8_t> levels;
        std::vector<uint32_t> expected;  // the first screen pixels (grey value 255 - ink)
    } cases[] = {
        {"one to one", 1.0, {10, 20, 30}, {245, 235, 225, 0}},
        {"two to one", 2.0, {10, 30, 0, 40}, {235, 235, 0}},  // level 0 counts, adds no ink
        {"one and a half: 1, 2, 1, 2 bytes", 1.5, {30, 30, 30, 60, 60, 60}, {225, 225, 195, 195, 0}},
        {"half: each pixel shown twice", 0.5, {20, 40}, {235, 235, 215, 215, 0}},
        {"level 0 leaves the pixel", 1.0, {0, 50, 0}, {0, 205, 0}},
    };
    // At a ratio of 1.5, screen pixels 0 to 3 cover raster pixels [0,1), [1,3), [3,4) and [4,6).
    // At 2, the bytes 0 and 40 average to 20 because the empty pixel still counts in the divisor,
    // giving 255 - 20 = 235.
    for (const auto& c : cases) {
        test::OwnCanvas canvas(20, 3, 0);
        RasterPlacement place;
        place.shown = {0, 0, 100, 100};
        place.plot = {0, 0, 20, 3};
        place.rasterPerScreen = c.rasterPerScreen;
        ASSERT_TRUE(DrawRasterRow(canvas.Canvas(), 1,
                                  {0, c.levels.data(), static_cast<uint32_t>(c.levels.size())}, place, grey,
                                  buffer.data()))
            << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // The canvas starts at 0, so an expected 0 means an untouched pixel; a 0 at the end of
            // a case shows that painting stopped with the line.
            const uint32_t g = c.expected[i];
            EXPECT_EQ(canvas.At(static_cast<int32_t>(i), 1), g == 0 ? 0u : (g << 16 | g << 8 | g))
                << c.name << ", pixel " << i;
        }
        EXPECT_EQ(canvas.Count({0, 0, 20, 1}, 0), 0) << c.name << ": other rows untouched";
    }
}

TEST(PreviewRasterRow, ALineClippedAtBothShownEdges) {
    const InkPalette grey = GreyPalette();
    std::vector<uint8_t> buffer(kLineBufferBytes);
    test::OwnCanvas canvas(40, 2, 0);
    RasterPlacement place;
    place.shown = {100, 0, 110, 100};  // steps 100..109 on pixels 10..19
    place.plot = {10, 0, 20, 2};
    place.stepsPerPixel = 1;
    place.rasterPerScreen = 1;
    std::vector<uint8_t> levels(30);
    // Levels start at 1, so no pixel is skipped as empty and a pixel's grey tells which byte it
    // came from.
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(i + 1);
    // The line runs from step 90 to 120: pixels of steps 100..109 are shown.
    ASSERT_TRUE(DrawRasterRow(canvas.Canvas(), 0, {90 * 16, levels.data(), 30}, place, grey, buffer.data()));
    // The line starts 10 steps left of the shown edge, so 10 bytes are skipped and byte 10, level
    // 11, comes first: 255 - 11 = 244, or F4.
    EXPECT_EQ(canvas.At(10, 0), 0xF4F4F4u);  // step 100: level 11
    EXPECT_EQ(canvas.At(19, 0), 0xEBEBEBu);  // step 109: level 20
    EXPECT_EQ(canvas.Count({0, 0, 10, 1}, 0), 0);
    EXPECT_EQ(canvas.Count({20, 0, 40, 1}, 0), 0);
    // Lines wholly outside, or off the plot's rows, draw nothing.
    EXPECT_FALSE(
        DrawRasterRow(canvas.Canvas(), 0, {110 * 16, levels.data(), 30}, place, grey, buffer.data()));
    // This line covers steps 69 to 98 and ends before the shown left edge. The one above starts at
    // 110, which is already outside because the right edge is exclusive.
    EXPECT_FALSE(
        DrawRasterRow(canvas.Canvas(), 0, {(70 - 1) * 16, levels.data(), 30}, place, grey, buffer.data()));
    // Row 2 equals the plot's bottom, which is exclusive too.
    EXPECT_FALSE(DrawRasterRow(canvas.Canvas(), 2, {90 * 16, levels.data(), 30}, place, grey, buffer.data()));
}

// Job files sit in a folder every signed-in user can write: whatever a line
// or the field says, the line buffer is never written past its end.
TEST(PreviewRasterRow, TheLineBufferIsNeverWrittenPastItsEnd) {
    constexpr size_t kGuard = 4096;
    constexpr uint8_t kPattern = 0xA5;
    std::vector<uint8_t> buffer(kLineBufferBytes + kGuard, 0);
    // The guard belongs to the same allocation, so an overrun of up to 4096 bytes lands in it and
    // can be seen; the level 7 copied from the lines differs from the pattern.
    std::fill(buffer.begin() + kLineBufferBytes, buffer.end(), kPattern);
    const InkPalette grey = GreyPalette();
    // As long as the largest count below, so reading the source line stays within its bytes.
    std::vector<uint8_t> levels(300000, 7);
    const struct {
        const char* name;
        int32_t x16;
        uint32_t count;
        JobRect shown;
        int32_t stepsPerPixel;
        double rasterPerScreen;
    } cases[] = {
        {"a line wider than the buffer", 0, 300000, {0, 0, 400000, 100}, 1, 1000},
        {"a line far right in a huge field", 127990 * 16, 300000, {0, 0, 2000000000, 100}, 1, 0.001},
        {"a line at the largest X", INT32_MAX, 300000, {0, 0, INT32_MAX, 100}, 1, 1},
        {"a negative start", INT32_MIN, 300000, {INT32_MIN, 0, INT32_MAX, 100}, 1, 1},
        {"one step per pixel past the buffer", 128000 * 16, 10, {0, 0, 129000, 100}, 1, 1},
        {"wide pixels", 0, 300000, {0, 0, INT32_MAX, 100}, 7, 3},
        {"a shown rectangle left of the page", 0, 300000, {-1000000, 0, 1000000, 100}, 1, 2},
        {"a tiny ratio", 0, 300000, {0, 0, 128001, 100}, 1, 1e-12},
        {"a huge ratio", 0, 300000, {0, 0, 128001, 100}, 1, 1e12},
    };
    // The cases push the start, the length or the ratio to extremes. In "one step per pixel past
    // the buffer" the line starts at index 128000 with 10 bytes, but the buffer holds 128001, so
    // just one byte is copied.
    for (const auto& c : cases) {
        test::OwnCanvas canvas(600, 2, 0);
        RasterPlacement place;
        place.shown = c.shown;
        place.plot = {0, 0, 600, 2};
        place.stepsPerPixel = c.stepsPerPixel;
        place.rasterPerScreen = c.rasterPerScreen;
        // The result is not checked, because some cases draw and others, such as the line at the
        // largest X, have nothing left to copy.
        DrawRasterRow(canvas.Canvas(), 0, {c.x16, levels.data(), c.count}, place, grey, buffer.data());
        EXPECT_TRUE(std::all_of(buffer.begin() + kLineBufferBytes, buffer.end(), [](uint8_t b) {
            return b == kPattern;
        })) << c.name;
    }
}

}  // namespace
}  // namespace klv
