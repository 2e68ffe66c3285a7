#include "Control/panel/preview/PreviewRender.h"

#include <gtest/gtest.h>

#include "Control/jobs/pages/JobPage.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/panel/preview/tests/PreviewPages.h"

namespace klv {
namespace {

using test::PageWriter;

constexpr uint32_t kDark = 0x707072;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;  // canvas order
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr JobPoint kField = {24000, 12000};
// A 630 x 330 control: the plot is (30, 30)-(630, 330), 40 steps a pixel.
constexpr int32_t kControlWidth = 630, kControlHeight = 330;

std::vector<uint8_t> Levels(size_t count, uint8_t level) { return std::vector<uint8_t>(count, level); }

// The power table of a page: level 10 at full power.
const int32_t (&FullLevelTen())[256] {
    static int32_t table[256] = {};
    table[10] = 1000;
    return table;
}

class PreviewRender : public ::testing::Test {
protected:
    PreviewRender() : job(test::DrawableJob(lock)) {}

    PageRender Render(const PageWriter& page, const JobRect& shown = WholeField(kField)) {
        const std::string file = page.WriteFile(
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".job"));
        job->SetDisplayTransform(plot, shown, kField);
        return renderer.RenderPage(canvas.Canvas(), file, *job, nullptr, -1, &extents);
    }
    // The canvas pixel of a page point in steps, whole field shown.
    uint32_t AtStep(int32_t x, int32_t y) const { return canvas.At(30 + x / 40, 30 + y / 40); }

    CriticalSection lock;
    std::unique_ptr<PrintJob> job;
    test::OwnCanvas canvas{kControlWidth, kControlHeight, kDark};
    const JobRect plot = PreviewPlotRect(kControlWidth, kControlHeight, kField);
    PreviewRenderer renderer;
    ContentExtents extents;
};

TEST_F(PreviewRender, AJobWithoutARasterPixelWidthDrawsNothing) {
    job = std::make_unique<PrintJob>(&lock);  // a record's StepsPerPixelX is 0 until a job says otherwise
    ASSERT_EQ(job->GetStepsPerPixelX(), 0);
    EXPECT_EQ(Render(PageWriter().Header().Scan(0, 0, Levels(100, 255)).End()), PageRender::NoPixelWidth);
    EXPECT_EQ(canvas.Count({0, 0, kControlWidth, kControlHeight}, kDark), 0);
}

TEST_F(PreviewRender, OneRasterLineIsDecodedPerScreenRow) {
    PageWriter page;
    page.Header().PowerTable(FullLevelTen()).Pen(0);
    for (int32_t y = 0; y < 1000; ++y) page.Scan(0, y, Levels(2000, 10), y % 2 == 0);
    page.End();
    ASSERT_EQ(Render(page), PageRender::Drawn);
    // 1000 lines of one step land on 26 rows (rows 0..25: 40 steps a row, rounded).
    EXPECT_EQ(renderer.LastCounts().linesDecoded, 26u);
    EXPECT_EQ(renderer.LastCounts().linesSkipped, 974u);
    EXPECT_EQ(AtStep(1000, 500), kBlack);
    EXPECT_EQ(AtStep(3000, 500), kWhite);  // right of the lines: the page is white
    EXPECT_EQ(AtStep(1000, 1200), kWhite);
    EXPECT_EQ(canvas.At(10, 10), kDark);  // the bands are not the plot's
}

// A raster page with nothing running and no power table of its own is
// shaded by level, not left white.
TEST_F(PreviewRender, ARasterPageWithNothingRunningIsShadedByLevel) {
    ASSERT_EQ(Render(PageWriter().Header().Scan(0, 0, Levels(400, 255)).Scan(0, 40, Levels(400, 128)).End()),
              PageRender::Drawn);
    EXPECT_EQ(AtStep(200, 0), kBlack);
    EXPECT_EQ(AtStep(200, 40), 0x808080u);  // 128 x 1000 / 255 per mille
}

TEST_F(PreviewRender, ThePowerTableOfThePreview) {
    const auto source = [&](const PageWriter& page, int32_t printMode, const uint32_t* running,
                            uint32_t(&table)[kRasterLevels]) {
        PJP reader(page.WriteFile("table.job"), nullptr, 0);
        EXPECT_TRUE(reader.MapJobFile(0, 0));
        EXPECT_TRUE(reader.ParseHeader());
        const PowerTableSource chosen = ChoosePreviewPowerTable(reader, printMode, running, table);
        reader.UnmapJobFile();
        return chosen;
    };
    uint32_t table[kRasterLevels];
    const PageWriter plain = PageWriter().Header().Scan(0, 0, Levels(4, 9)).End();
    EXPECT_EQ(source(plain, 3, nullptr, table), PowerTableSource::StampRamp);
    EXPECT_EQ(table[100], 400u);
    EXPECT_EQ(table[255], 1000u);
    uint32_t running[kRasterLevels] = {};
    running[7] = 321;
    EXPECT_EQ(source(plain, 0, running, table), PowerTableSource::RunningJob);
    EXPECT_EQ(table[7], 321u);
    // A running reader whose levels were never built gives no level power:
    // the job's drawing is shaded as when nothing runs, not left white.
    const uint32_t unbuilt[kRasterLevels] = {};
    EXPECT_EQ(source(plain, 0, unbuilt, table), PowerTableSource::LevelRamp);
    EXPECT_EQ(table[255], 1000u);
    EXPECT_EQ(source(PageWriter().Header().PowerTable(FullLevelTen()).End(), 0, nullptr, table),
              PowerTableSource::PagePowerTable);
    EXPECT_EQ(table[10], 1000u);
    EXPECT_EQ(source(plain, 0, nullptr, table), PowerTableSource::LevelRamp);
    EXPECT_EQ(table[255], 1000u);
    EXPECT_EQ(table[0], 0u);
}

TEST_F(PreviewRender, PenColoursAndPensOfNoPower) {
    PenParam silent{};
    silent.colorIndex = 2;
    ASSERT_TRUE(job->SetPenParam(2, silent));
    PageWriter page;
    page.Header().PowerTable(FullLevelTen());
    page.Pen(1).Polyline({{0, 400}, {4000, 400}});
    page.Token("PENCOLOR(x)").Polyline({{0, 800}, {4000, 800}});  // does not parse: still red
    page.Token("PENCOLOR(9)").Polyline({{0, 1200}, {4000, 1200}});
    page.Pen(1).Scan(0, 2000, Levels(400, 10));
    page.Pen(2).Scan(0, 2400, Levels(400, 10));  // a pen of power 0 draws nothing
    ASSERT_EQ(Render(page.End()), PageRender::Drawn);
    EXPECT_EQ(AtStep(2000, 400), kRed);
    EXPECT_EQ(AtStep(2000, 800), kRed);
    EXPECT_EQ(AtStep(2000, 1200), kRed);
    EXPECT_EQ(AtStep(200, 2000), kRed);
    EXPECT_EQ(AtStep(200, 2400), kWhite);
    EXPECT_EQ(renderer.CurrentPen(), 2);
}

TEST_F(PreviewRender, AnOversizedRecordEndsThePage) {
    ASSERT_EQ(Render(PageWriter()
                         .Header()
                         .Polyline({{0, 400}, {4000, 400}})
                         .LargeToken(kTokenBufferBytes)
                         .Polyline({{0, 800}, {4000, 800}})
                         .End()),
              PageRender::Drawn);
    EXPECT_EQ(AtStep(2000, 400), kBlack);
    EXPECT_EQ(AtStep(2000, 800), kWhite);
}

TEST_F(PreviewRender, APageWithoutAHeaderIsNotDrawn) {
    EXPECT_EQ(Render(PageWriter().Token("PRINTMODE(1)").Polyline({{0, 400}, {4000, 400}}).End()),
              PageRender::Unrecognized);
    EXPECT_EQ(canvas.Count(plot, kDark), 0);
    job->SetPrintFile(u"none");
    job->SetDisplayTransform(plot, WholeField(kField), kField);
    EXPECT_EQ(renderer.RenderPage(canvas.Canvas(), "no such file.job", *job, nullptr, -1, nullptr),
              PageRender::Unmapped);
}

TEST_F(PreviewRender, ThePassThroughPageDrawsItsArtwork) {
    ASSERT_EQ(Render(PageWriter()
                         .Header()
                         .PassThrough("KLVFOCUS")
                         .Polyline({{0, 400}, {4000, 400}})
                         .PassThrough(std::string("\x01\0\0\0\xff\xff\0\0", 8))
                         .Scan(0, 800, Levels(400, 255))
                         .End()),
              PageRender::Drawn);
    EXPECT_EQ(AtStep(2000, 400), kBlack);
    EXPECT_EQ(AtStep(200, 800), kBlack);
}

TEST_F(PreviewRender, ExtentsAndRelocation) {
    job->SetRelocation({1000, 2000});
    ASSERT_EQ(Render(PageWriter().Header().Polyline({{5000, 5000}, {5200, 5100}}).End()), PageRender::Drawn);
    EXPECT_EQ(extents.Rect().left, 6000);
    EXPECT_EQ(extents.Rect().bottom, 7100);
    EXPECT_EQ(AtStep(6000, 7000), kBlack);
    EXPECT_EQ(AtStep(5000, 5000), kWhite);
    // Zoomed to the content: drawn at the new scale.
    const JobRect zoom = GrowToFieldProportions(extents.OptimalZoom(1000, 1000, kField), kField);
    canvas = test::OwnCanvas(kControlWidth, kControlHeight, kDark);
    ASSERT_EQ(Render(PageWriter().Header().Polyline({{5000, 5000}, {5200, 5000}}).End(), zoom),
              PageRender::Drawn);
    const DisplayTransform& t = job->GetDisplayTransform();
    EXPECT_EQ(t.ZoomPerMille(), 83);  // 2000 of 24000 steps
    const int32_t row = job->StepYToWindowY(7000);
    EXPECT_EQ(canvas.At(t.Plot().left + static_cast<int32_t>((6100 - t.Shown().left) * t.XScale()), row),
              kBlack);
}

// A running job's preview: the display reader stands where the drawing left
// it, each progress drawing draws what the machine has read since.
TEST_F(PreviewRender, ProgressDrawsOnlyWhatWasAdded) {
    PageWriter page;
    page.Header().PowerTable(FullLevelTen());
    std::vector<int32_t> after;  // the page offset behind each line
    for (int32_t i = 0; i < 4; ++i) {
        page.Scan(0, 400 * i, Levels(400, 10));
        after.push_back(static_cast<int32_t>(page.Size()));
    }
    page.End();
    const std::string file = page.WriteFile("progress.job");
    job->SetDisplayTransform(plot, WholeField(kField), kField);
    PJP display(file, nullptr, 0);
    ASSERT_TRUE(display.MapJobFile(0, 0));
    ASSERT_TRUE(display.ParseHeader());
    uint32_t table[kRasterLevels] = {};
    table[10] = 1000;
    FillCanvasRect(canvas.Canvas(), plot, kWhite);
    display.SeekRecord(0);
    renderer.Restart();
    EXPECT_TRUE(renderer.DrawProgress(canvas.Canvas(), display, *job, table, after[1]));
    EXPECT_EQ(AtStep(200, 0), kBlack);
    EXPECT_EQ(AtStep(200, 400), kBlack);
    EXPECT_EQ(AtStep(200, 800), kWhite);
    // Nothing new: no record is read.
    EXPECT_FALSE(renderer.DrawProgress(canvas.Canvas(), display, *job, table, after[1]));
    EXPECT_EQ(renderer.LastCounts().records, 0u);
    EXPECT_TRUE(renderer.DrawProgress(canvas.Canvas(), display, *job, table, after[2]));
    EXPECT_EQ(renderer.LastCounts().linesDecoded, 1u);  // only the line added
    EXPECT_EQ(AtStep(200, 800), kBlack);
    EXPECT_EQ(AtStep(200, 1200), kWhite);
    // Rewound, the drawing starts again from the page start.
    FillCanvasRect(canvas.Canvas(), plot, kWhite);
    display.SeekRecord(0);
    renderer.Restart();
    EXPECT_TRUE(renderer.DrawProgress(canvas.Canvas(), display, *job, table, after[0]));
    EXPECT_EQ(AtStep(200, 0), kBlack);
    EXPECT_EQ(AtStep(200, 400), kWhite);
    display.UnmapJobFile();
}

// Page 2 of a running job previews while the machine reads page 1: each
// reader maps its own window of the file.
TEST_F(PreviewRender, PageTwoPreviewsWhileTheMachineReadsPageOne) {
    PageWriter pages;
    pages.Header().Polyline({{0, 400}, {4000, 400}}).End();
    const uint64_t second = pages.Size();
    pages.Header().Polyline({{0, 800}, {4000, 800}}).End();
    const std::string file = pages.WriteFile("two pages.job");
    JobPage* page2 = new JobPage(1);
    page2->SetOffset(second);
    job->SetPageList(page2);
    job->SetCurrentPage(1);
    PJP machine(file, nullptr, 0);
    ASSERT_TRUE(machine.MapJobFile(second, 0));
    ASSERT_TRUE(machine.ParseHeader());
    job->SetDisplayTransform(plot, WholeField(kField), kField);
    ASSERT_EQ(renderer.RenderPage(canvas.Canvas(), file, *job, machine.PowerTable(), -1, nullptr),
              PageRender::Drawn);
    EXPECT_EQ(AtStep(2000, 800), kBlack);
    EXPECT_EQ(AtStep(2000, 400), kWhite);
    uint8_t buffer[256];
    EXPECT_EQ(machine.ReadNextToken(buffer, sizeof buffer),
              TokenVector);  // the machine's reader is untouched
    machine.UnmapJobFile();
}

}  // namespace
}  // namespace klv
