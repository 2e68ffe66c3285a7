// A page of SCAN records written with the job stream codec, read back with
// the job processor into levels per pen, and drawn.
#include "harness/picture/ScanPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "common/jobstream/JobStreamWriter.h"
#include "common/jobstream/RunLength.h"

namespace klv::picture {
namespace {

// The file name is fixed, so each call replaces the job written before it. The stream is a
// temporary that closes at the end of its statement, so the bytes are on file before the path is
// returned.
std::string WriteJob(const std::vector<uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + "scan-picture.job";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// Two pens, both directions and a line off the page, followed from records to levels to colours.
TEST(ScanPicture, ScanRecordsBecomeLevelsPerPen) {
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    WriteTokenHeader(sink);
    WriteTokenRecord(sink, "COMMENT(PAGEHEADER)");
    WriteTokenRecord(sink, "PENCOLOR(0)");
    const uint8_t grey[4] = {255, 128, 128, 0};
    std::vector<uint8_t> code(RunLengthBound(4));
    // 100 DPI: pixel n (from 1) at n x 160 sixteenths; line 3 at 640.
    WriteScanRecord(sink, {1760, 640, 'E'}, grey, 4, code.data());
    WriteTokenRecord(sink, "PENCOLOR(1)");
    const uint8_t red[2] = {255, 255};
    WriteScanRecord(sink, {160, 960, 'W'}, red, 2, nullptr);
    WriteScanRecord(sink, {160, 999999, 'E'}, red, 2, nullptr);  // below the page
    WriteEndRecord(sink);

    PageLevels levels;
    std::string error;
    ASSERT_TRUE(ReadPageLevels(WriteJob(bytes), 0, 0, 100, 100, 20, 10, levels, error)) << error;
    // The line below the page counts here as well as among the skipped ones.
    EXPECT_EQ(levels.scanLines, 3);
    EXPECT_EQ(levels.skippedLines, 1);
    EXPECT_EQ(levels.Level(0, 10, 3), 255);
    EXPECT_EQ(levels.Level(0, 11, 3), 128);
    // The four grey levels start at pixel 1760 / 160 - 1 = 10, so the last one, 0, falls on pixel
    // 13.
    EXPECT_EQ(levels.Level(0, 13, 3), 0);
    EXPECT_EQ(levels.Level(1, 0, 5), 255);
    EXPECT_EQ(levels.Level(1, 1, 5), 255);
    // The same spot burnt by pen 1 must not show in pen 0's plane.
    EXPECT_EQ(levels.Level(0, 0, 5), 0);

    const RgbImage image = RenderLevels(levels);
    const uint8_t* black = const_cast<RgbImage&>(image).At(10, 3);
    EXPECT_EQ(black[0] + black[1] + black[2], 0);
    const uint8_t* half = const_cast<RgbImage&>(image).At(11, 3);
    // Level 128 of black leaves 255 - 128 = 127.
    EXPECT_EQ(half[0], 127);
    const uint8_t* red0 = const_cast<RgbImage&>(image).At(0, 5);
    EXPECT_EQ(red0[0], 255);
    EXPECT_EQ(red0[1], 0);
    const uint8_t* paper = const_cast<RgbImage&>(image).At(5, 5);
    EXPECT_EQ(paper[1], 255);
}

// An open corner of two sides, checked as points and then as drawn pixels.
TEST(ScanPicture, PolylinesAreReadWithTheirPenAndDrawn) {
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    WriteTokenHeader(sink);
    WriteTokenRecord(sink, "PENCOLOR(4)");
    // 100 DPI: pixel n (from 1) at n x 160 sixteenths.
    const PolylinePoint corner[3] = {{160, 160}, {1600, 160}, {1600, 1600}};
    // On the page the points are (0,0), (9,0) and (9,9), since 1600 / 160 - 1 = 9.
    WritePolylineRecord(sink, corner, 3);
    WriteEndRecord(sink);

    PageLevels levels;
    std::string error;
    ASSERT_TRUE(ReadPageLevels(WriteJob(bytes), 0, 0, 100, 100, 20, 20, levels, error)) << error;
    ASSERT_EQ(levels.polylines.size(), 1u);
    EXPECT_EQ(levels.polylines[0].pen, 4);
    ASSERT_EQ(levels.polylines[0].points.size(), 3u);
    EXPECT_EQ(levels.polylines[0].points[1].x, 9);
    EXPECT_EQ(levels.polylines[0].points[1].y, 0);
    // Polylines do not count as scan lines.
    EXPECT_EQ(levels.scanLines, 0);

    RgbImage image = RenderLevels(levels);
    const uint8_t* along = image.At(5, 0);  // on the first side, in the blue pen's ink
    EXPECT_EQ(along[0], 0);
    EXPECT_EQ(along[2], 255);
    // On the second side, which runs down column 9.
    const uint8_t* down = image.At(9, 6);
    EXPECT_EQ(down[0], 0);
    // Inside the corner, off both sides: it would be inked if the area were filled.
    const uint8_t* paper = image.At(5, 6);
    EXPECT_EQ(paper[0], 255);
}

// Generation 7 names its pens; its polylines are cut by the named pen.
TEST(ScanPicture, PolylinesOfANamedPenAreReadWithThatPen) {
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    WriteTokenHeader(sink);
    // The name must give index 4, the pen the test above selects by number.
    WriteTokenRecord(sink, "PENCOLOR(Blue)");
    const PolylinePoint side[2] = {{160, 160}, {1600, 160}};
    WritePolylineRecord(sink, side, 2);
    // The numbered pen must displace the name; if the name stayed in force, the second polyline
    // would read as pen 4 too.
    WriteTokenRecord(sink, "PENCOLOR(1)");
    WritePolylineRecord(sink, side, 2);
    WriteEndRecord(sink);

    PageLevels levels;
    std::string error;
    ASSERT_TRUE(ReadPageLevels(WriteJob(bytes), 0, 0, 100, 100, 20, 20, levels, error)) << error;
    ASSERT_EQ(levels.polylines.size(), 2u);
    EXPECT_EQ(levels.polylines[0].pen, 4);
    EXPECT_EQ(levels.polylines[1].pen, 1);
}

// A record whose decoded pixels fall short of its claim must fail the page and say why.
TEST(ScanPicture, RecordsThatLieAboutTheirSizeAreRefused) {
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    WriteTokenHeader(sink);
    WriteTokenRecord(sink, "PENCOLOR(0)");
    const uint8_t run[2] = {3, 255};  // three pixels coded, ten claimed
    // The payload length of 2 is true, so the record passes the length check and is refused only
    // after decoding, when 3 pixels do not match the 10 claimed.
    WriteTokenRecord(sink, "SCAN(160,160,e,2,A)", run, 2);
    WriteEndRecord(sink);
    PageLevels levels;
    std::string error;
    EXPECT_FALSE(ReadPageLevels(WriteJob(bytes), 0, 0, 100, 100, 20, 10, levels, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace klv::picture
