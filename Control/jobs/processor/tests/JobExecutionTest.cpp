// Job streams written with the codec, read back and executed record by record
// the way the job runner does: every SCAN line and every polyline plans
// without error, and the head follows them to their ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Control/jobs/processor/tests/ExecutionFixture.h"
#include "Control/jobs/processor/tests/RecordRunner.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv {
namespace {

using Bytes = std::vector<uint8_t>;

using test::kRecordBuffer;
constexpr int32_t kFieldWidth = 16 * 24000;  // 24 inches, 1/16 mil

bool Token(JobStreamSink& sink, const std::string& text, const void* payload = nullptr, size_t length = 0) {
    return WriteTokenRecord(sink, text, payload, length);
}

// A page with raster lines of every kind (plain and coded, east and west,
// one and two steps per pixel) and vector paths (short, curved, far away and
// one long enough for the worker), each in its own pen.
Bytes ArtworkPage(int32_t stepDpi, bool enhanced) {
    Bytes bytes;
    ByteVectorSink sink(bytes);
    WriteTokenHeader(sink);
    Token(sink, "COMMENT(JOBHEADER)");
    Token(sink, "MARGINENABLE(1)");
    Token(sink, enhanced ? "RASTERENHANCED(1)" : "RASTERENHANCED(0)");
    Token(sink, "TEXTURIZE(1)");
    Token(sink, "ENHANCECONTRAST(300)");
    Token(sink, "ENHANCEDEFINITION(450)");
    Token(sink, "ENHANCEDENSITY(700)");
    PenSettings pens[PJP::kPenCount] = {};
    for (int n = 0; n < PJP::kPenCount; ++n) {
        pens[n].Speed = static_cast<uint32_t>(150 * (n + 1));
        pens[n].Power = 100 * (n + 2);
        pens[n].Rate = 250 + 100 * n;
    }
    Token(sink, "PENS(8)", pens, sizeof pens);
    uint32_t table[256];
    // Maps 0..255 onto 0..1000. Adding 127, about half the divisor, rounds to the nearest: 128
    // gives 128127 / 255 = 502, and 255 gives 1000.
    for (uint32_t i = 0; i < 256; ++i) table[i] = (i * 1000 + 127) / 255;
    Token(sink, "POWERTABLE()", table, sizeof table);
    Token(sink, "STEPDPI(" + std::to_string(stepDpi) + ")");
    Token(sink, "PENCOLOR(1)");
    // Shared by all the rows; the longest has 200 + 37 * 11 = 607 pixels, well within the 2000 it
    // is sized for.
    Bytes code(RunLengthBound(2000));
    // Direction alternates by row, and rows 0, 3, 6 and 9 are written plain while the others are
    // coded. Since 2 and 3 share no factor, both directions occur in both forms.
    for (int row = 0; row < 12; ++row) {
        Bytes pixels(200 + 37 * row, 0);
        // Each third block of 7 + row pixels is zero and the rest vary. In row 0 pixels 0 to 6 are
        // zero, 7 to 20 vary, and 21 to 27 are zero again.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(((i / (7 + row)) % 3 == 0) ? 0 : (i * 13 + row) % 256);
        const bool east = row % 2 == 0;
        // Positions are in sixteenths of a mil, hence the factor 16: rows lie one mil apart, and
        // each starts 11 mils further along than the one before.
        WriteScanRecord(sink, PlaceScanLine(16 * (300 + 11 * row), 16 * (200 + row), east, true, 24000),
                        pixels.data(), static_cast<uint32_t>(pixels.size()), row % 3 ? code.data() : nullptr);
    }
    Token(sink, "PENCOLOR(4)");
    // Closed: the fifth point repeats the first.
    const PolylinePoint square[] = {{16 * 400, 16 * 400},
                                    {16 * 700, 16 * 400},
                                    {16 * 700, 16 * 700},
                                    {16 * 400, 16 * 700},
                                    {16 * 400, 16 * 400}};
    WritePolylineRecord(sink, square, 5);
    std::vector<PolylinePoint> arc;
    // 91 points from 0 to 4.5 radians, roughly 258 degrees of a circle with a radius of 400 mils,
    // so the path is many short segments that turn a little at each joint.
    for (int k = 0; k <= 90; ++k) {
        const double a = k * 0.05;
        arc.push_back({static_cast<int32_t>(16 * (1500 + 400 * std::cos(a))),
                       static_cast<int32_t>(16 * (1500 + 400 * std::sin(a)))});
    }
    WritePolylineRecord(sink, arc.data(), static_cast<uint32_t>(arc.size()));
    Token(sink, "PENCOLOR(2)");
    const PolylinePoint far[] = {{16 * 9000, 16 * 6000}, {16 * 9100, 16 * 6050}};
    WritePolylineRecord(sink, far, 2);
    // Starts where the previous path ended, then runs 5050 mils in y and 7100 mils in x.
    const PolylinePoint longLine[] = {{16 * 9100, 16 * 6050}, {16 * 9100, 16 * 1000}, {16 * 2000, 16 * 1000}};
    WritePolylineRecord(sink, longLine, 3);
    Token(sink, "COMMENT(PAGETRAILER)");
    WriteEndRecord(sink);
    return bytes;
}

class JobExecution : public test::ExecutionFixture {
protected:
    // Uses the same field width for all the tests of this class.
    test::Executed Run(PJP& job) { return test::RecordRunner(kFieldWidth).Run(job); }
};

TEST_F(JobExecution, EveryLineAndPathOfAPageExecutes) {
    struct Case {
        const char* name;
        int32_t stepDpi;
        bool enhanced;
    };
    const Case cases[] = {{"plain, one step per pixel", 1, false},
                          {"enhanced, two steps per pixel", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = test::WriteTestFile(
            std::string("execution-") + char('0' + c.stepDpi) + ".job", ArtworkPage(c.stepDpi, c.enhanced));
        PJP job(file, nullptr, 0);
        // The fixture's SetUp prepares only its own job_, so a PJP made in a test has to be given
        // the plan context and the absent boost file itself, before anything is planned.
        job.UsePlanContext(&params_, &ramps_);
        job.UseBoostFile("no-such-folder/Boost.txt");
        ASSERT_TRUE(job.MapJobFile(0, 0));
        ASSERT_TRUE(job.ParseHeader());
        job.SetOffset(5, 7);
        const test::Executed done = Run(job);
        // ArtworkPage writes twelve rows and four polylines: the square, the arc, the far line and
        // the long one. A count below these means that a record was skipped.
        EXPECT_EQ(done.lines, 12);
        EXPECT_EQ(done.paths, 4);
        EXPECT_EQ(job.LinesPlanned(), 12u);
        job.UnmapJobFile();
    }
}

TEST_F(JobExecution, SamplePagesOfTheReaderExecute) {
    std::vector<test::SamplePage> pages;
    for (int variant = 0; variant < 2; ++variant) {
        test::SamplePage page = test::MakeSamplePage(variant);
        page.printMode = 1;  // the lines carry the pens' power
        pages.push_back(page);
    }
    const std::string file = test::WriteTestFile("execution-samples.job", test::WriteSampleJob(pages));
    PJP index(file, nullptr, 0);
    std::vector<JobPageStart> starts;
    // Lists the starts of the pages after the first, so two pages give one entry.
    ASSERT_TRUE(index.PaginateMetaFile(starts));
    ASSERT_EQ(starts.size(), 1u);
    for (size_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        // The first page runs from 0 up to the second page's start. The second is mapped with
        // length 0, which means to the end of the file.
        const uint64_t offset = page == 0 ? 0 : starts[0].offset;
        const uint64_t length = page == 0 ? starts[0].offset : 0;
        PJP job(file, nullptr, 0);
        job.UsePlanContext(&params_, &ramps_);
        job.UseBoostFile("no-such-folder/Boost.txt");
        ASSERT_TRUE(job.MapJobFile(length, offset));
        ASSERT_TRUE(job.ParseHeader());
        const test::Executed done = Run(job);
        EXPECT_EQ(done.lines, 3);
        EXPECT_EQ(done.paths, 1);
        job.UnmapJobFile();
    }
}

TEST_F(JobExecution, APausedLineIsReadAgain) {
    Bytes bytes;
    ByteVectorSink sink(bytes);
    WriteTokenHeader(sink);
    // Only value 7 has power. The first line is 50 pixels of 7 and sums to 50 * 300 = 15000; the
    // second is 50 pixels of 0 and sums to 0.
    uint32_t table[256] = {};
    table[7] = 300;
    Token(sink, "POWERTABLE()", table, sizeof table);
    Token(sink, "STEPDPI(1)");
    const Bytes dark(50, 0), burnt(50, 7);
    WriteScanRecord(sink, {16 * 100, 16, 'E'}, burnt.data(), 50, nullptr);
    WriteScanRecord(sink, {16 * 100, 32, 'W'}, dark.data(), 50, nullptr);
    WriteEndRecord(sink);
    const std::string file = test::WriteTestFile("execution-paused.job", bytes);
    PJP job(file, nullptr, 0);
    job.UsePlanContext(&params_, &ramps_);
    ASSERT_TRUE(job.MapJobFile(0, 0));
    ASSERT_TRUE(job.ParseHeader());
    std::vector<uint8_t> buffer(kRecordBuffer);
    // The expected sums, in the order in which the lines were written.
    for (const uint64_t sum : {uint64_t{50 * 300}, uint64_t{0}}) {
        ASSERT_EQ(job.ReadNextToken(buffer.data(), kRecordBuffer), TokenScan);
        // Taken straight after the read, while the last record is still this line's; it is the
        // place the seek has to return to.
        const int32_t offset = job.LastRecordOffset();
        ScanLine line;
        ASSERT_TRUE(job.GetScanLine(buffer.data(), kRecordBuffer, line));
        ASSERT_GT(job.PrepareRasterLine(line, 0, 0, kFieldWidth), 0u);
        // Paused here: the line's record is read again, and whether it burns
        // anything is known before it is.
        EXPECT_EQ(job.SeekPausedLine(buffer.data(), kRecordBuffer), sum);
        // The cursor is back at the start of the record and the abandoned plan is gone, so
        // planning the line again does not add to old paths.
        EXPECT_EQ(job.CursorOffset(), offset);
        EXPECT_EQ(job.Paths().head, nullptr);
        // This second read yields the same record and also moves past it, so the next round of the
        // loop starts at the following line.
        ASSERT_EQ(job.ReadNextToken(buffer.data(), kRecordBuffer), TokenScan);
        EXPECT_EQ(job.LastRecordOffset(), offset);
    }
    job.UnmapJobFile();
}

}  // namespace
}  // namespace klv
