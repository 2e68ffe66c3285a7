// The job preview control over a real job queue in a folder of the test's:
// pages written with the codec, drawn into a bitmap of the test's whose
// pixels the tests read; clicks sent to the control's window. The tests
// leave pictures of the preview in their folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/preview/tests/PreviewPages.h"
#include "Control/panel/preview/win/PreviewControl.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "Control/queue/tests/win/OpenTestQueue.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

using test::PageWriter;

constexpr int kWidth = 630, kHeight = 330;  // the plot is (30, 30)-(630, 330) on the default field
constexpr uint32_t kDark = 0x727070;        // the dark brush 0x707072 as a pixel
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kQueueRunning = 1;

class StandInMachine final : public ViewMachine {
public:
    ViewMachineFacts facts;
    ViewMachineFacts Facts() const override { return facts; }
    bool SignalCommand(int) override { return true; }
    LRESULT SendToPanel(UINT, WPARAM, LPARAM) override { return 0; }
};

// The preview's artwork: a shaded raster disc in the black pen, a red and a
// blue filled box, cutting lines of the red and blue pens: 4 x 3 inches
// from (2, 2) inches at 1000 pixels per inch.
PageWriter Artwork() {
    PageWriter page;
    page.Header().Token("SPIX(1000)").Token("SPIY(1000)").Token("STEPDPI(1)");
    int32_t table[256] = {};
    for (int i = 1; i < 256; ++i) table[i] = i * 1000 / 255;
    page.PowerTable(table);
    page.Pen(0);
    const int32_t cx = 3500, cy = 3500, r = 1200;
    for (int32_t y = cy - r; y <= cy + r; y += 2) {
        const int32_t half =
            static_cast<int32_t>(std::sqrt(static_cast<double>(r) * r - (y - cy) * (y - cy)));
        std::vector<uint8_t> levels(static_cast<size_t>(2 * half + 1));
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = static_cast<uint8_t>(40 + 215 * i / levels.size());
        page.Scan(cx - half, y, levels, true);
    }
    page.Pen(1);
    for (int32_t y = 2200; y < 3000; y += 2) page.Scan(5000, y, std::vector<uint8_t>(800, 255), true);
    page.Pen(4);
    for (int32_t y = 4000; y < 4800; y += 2) page.Scan(5000, y, std::vector<uint8_t>(800, 255), true);
    page.Pen(1).Polyline({{2000, 2000}, {6000, 2000}, {6000, 5000}, {2000, 5000}, {2000, 2000}});
    page.Pen(4).Polyline({{2100, 4900}, {4000, 2100}, {5900, 4900}});
    return page;
}

class PreviewControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitLanguages(::GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
    }

    void SetUp() override {
        queue_ = test::OpenTestQueue(queueHost_, host_, queueFolder_, L"Software\\KLV\\PreviewControlTest");
        window_ = ::CreateWindowW(L"Static", L"", SS_OWNERDRAW | WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        preview_ = std::make_unique<PreviewControl>(PreviewRefs{queue_.get(), &machine_, &display_});
        preview_->Attach(window_);
        // The bitmap the tests read.
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof info.bmiHeader, kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap_ =
            ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        dc_ = ::CreateCompatibleDC(nullptr);
        old_ = ::SelectObject(dc_, bitmap_);
    }

    void TearDown() override {
        preview_.reset();
        ::SelectObject(dc_, old_);
        ::DeleteDC(dc_);
        ::DeleteObject(bitmap_);
        ::DestroyWindow(window_);
        queue_.reset();
    }

    PrintJob& AddJob(const PageWriter& page, const std::wstring& name = L"art") {
        const std::wstring spool = spoolFolder_ + L"\\" + name + L".tmp";
        const std::string narrow(spool.begin(), spool.end());
        page.WriteFile(narrow);
        EXPECT_TRUE(queue_->AddJob(std::u16string(spool.begin(), spool.end()), 0, true));
        queue_->Select(0);
        PrintJob& job = *queue_->GetJobAt(0);
        for (uint32_t pen = 0; pen < 8; ++pen) {
            PenParam param{};
            job.GetPenParamRaw(pen, param);
            param.power = 1000;
            param.colorIndex = pen;
            param.z = 0;
            job.SetPenParam(pen, param);
        }
        return job;
    }

    // Paints the control into the test's bitmap; the pixels, 0x00RRGGBB.
    test::WindowPicture Paint(bool metric = false) {
        preview_->PaintInto(dc_, kWidth, kHeight, metric);
        ::GdiFlush();
        test::WindowPicture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.pixels.assign(bits_, bits_ + kWidth * kHeight);
        for (uint32_t& p : picture.pixels) p &= 0xFFFFFF;
        return picture;
    }

    static int Count(const test::WindowPicture& p, const JobRect& r, uint32_t color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += p.At(x, y) == color;
        return n;
    }
    static int Inked(const test::WindowPicture& p, const JobRect& r) {
        const int area = (r.right - r.left) * (r.bottom - r.top);
        return area - Count(p, r, kWhite);
    }

    void Click(UINT message, int x, int y) { ::SendMessageW(window_, message, 0, MAKELPARAM(x, y)); }

    // A key of the selected job's info file.
    std::wstring InfoKey(const wchar_t* key) {
        const std::u16string file = queue_->GetInfoFileName(queue_->GetSelectedIndex());
        wchar_t text[128] = {};
        ::GetPrivateProfileStringW(L"PRINTJOB", key, L"", text, 128,
                                   reinterpret_cast<const wchar_t*>(file.c_str()));
        return text;
    }

    bool ThumbnailExists(PrintJob& job) {
        const std::u16string name = job.GetThumbnailName(-1);
        return ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(name.c_str())) !=
               INVALID_FILE_ATTRIBUTES;
    }

    test::TestFolder spoolFolderHolder_{L"preview-spool"};
    test::TestFolder queueFolderHolder_{L"preview-queue"};
    const std::wstring spoolFolder_ = spoolFolderHolder_.Path();
    const std::wstring queueFolder_ = queueFolderHolder_.Path();
    Win32QueueHost queueHost_;
    QueueHost host_ = queueHost_.Host();
    std::unique_ptr<JobQueue> queue_;
    SharedBrushes brushes_;
    StandInMachine machine_;
    PJP* display_ = nullptr;
    HWND window_ = nullptr;
    std::unique_ptr<PreviewControl> preview_;
    HBITMAP bitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(PreviewControlTest, TheWholeFieldWithRulersThenRepaintedFromItsThumbnail) {
    PrintJob& job = AddJob(Artwork());
    const test::WindowPicture first = Paint();
    EXPECT_EQ(preview_->LastRender(), PageRender::Drawn);
    EXPECT_FALSE(preview_->LastPaintFromThumbnail());
    const JobRect plot = preview_->PlotRect();
    EXPECT_EQ(plot.left, 30);
    EXPECT_EQ(plot.right, 630);
    // 40 steps a pixel: the red box (5000..5800, 2200..3000) and the disc.
    EXPECT_EQ(first.At(30 + 5400 / 40, 30 + 2600 / 40), 0xFF0000u);
    EXPECT_EQ(first.At(30 + 5400 / 40, 30 + 4400 / 40), 0x0000FFu);
    EXPECT_GT(Inked(first, {30 + 2400 / 40, 30 + 2400 / 40, 30 + 4600 / 40, 30 + 4600 / 40}), 1500);
    EXPECT_EQ(first.At(30 + 20000 / 40, 30 + 10000 / 40), kWhite);
    // The bands are black with white ticks; the corner left of them dark.
    EXPECT_GT(Count(first, {30, 0, 630, 29}, 0xFFFFFF), 50);
    EXPECT_GT(Count(first, {0, 30, 29, 330}, 0xFFFFFF), 20);
    EXPECT_EQ(preview_->LastZoomText(), u"Zoom: 100%   ");
    EXPECT_TRUE(ThumbnailExists(job));
    test::SavePng(first, L"preview-full-field.png");

    // Zoom and field unchanged: the paint comes from the thumbnail, the same.
    const DWORD start = ::GetTickCount();
    const test::WindowPicture second = Paint();
    const DWORD took = ::GetTickCount() - start;
    EXPECT_TRUE(preview_->LastPaintFromThumbnail());
    EXPECT_EQ(Count(second, plot, kWhite), Count(first, plot, kWhite));
    EXPECT_EQ(second.At(30 + 5400 / 40, 30 + 2600 / 40), 0xFF0000u);
    std::printf("repaint from the thumbnail: %lu ms\n", static_cast<unsigned long>(took));
}

TEST_F(PreviewControlTest, ClicksZoomToTheContentThenByThreeQuartersAndOut) {
    PrintJob& job = AddJob(Artwork());
    Paint();
    ASSERT_TRUE(ThumbnailExists(job));
    const JobRect optimal = job.GetOptimalZoomRect();
    EXPECT_EQ(optimal.left, 2000);
    EXPECT_EQ(optimal.right, 6000);
    EXPECT_EQ(optimal.bottom, 5000);
    // The first left click: the content grown to the field's proportions.
    Click(WM_LBUTTONDOWN, 200, 150);
    EXPECT_FALSE(ThumbnailExists(job));
    JobRect zoom = job.GetZoomRect();
    EXPECT_EQ(zoom.bottom - zoom.top, 3000);
    EXPECT_EQ(zoom.right - zoom.left, 6000);
    // Saved in the job's info file.
    EXPECT_NE(InfoKey(L"rcZoom").find(std::to_wstring(zoom.right)), std::wstring::npos) << InfoKey(L"rcZoom");
    EXPECT_NE(InfoKey(L"rcZoomOptimal").find(L"6000"), std::wstring::npos) << InfoKey(L"rcZoomOptimal");
    const test::WindowPicture zoomed = Paint(true);
    EXPECT_EQ(preview_->LastZoomText(), u"Zoom: 25%   ");
    EXPECT_GT(Count(zoomed, preview_->PlotRect(), 0xFF0000), 5000);  // the red box, 16 times larger
    test::SavePng(zoomed, L"preview-zoomed-cm.png");
    // The second: 3/4 around the point.
    Click(WM_LBUTTONDOWN, 330, 180);
    const JobRect second = job.GetZoomRect();
    EXPECT_EQ(second.right - second.left, (zoom.right - zoom.left) * 3 / 4);
    Paint();
    // Right: 4/3 back out; far enough, the whole field.
    Click(WM_RBUTTONDOWN, 330, 180);
    EXPECT_EQ(job.GetZoomRect().right - job.GetZoomRect().left, (second.right - second.left) * 4 / 3);
    for (int i = 0; i < 8; ++i) {
        Paint();
        Click(WM_RBUTTONDOWN, 330, 180);
    }
    zoom = job.GetZoomRect();
    EXPECT_TRUE(SameRect(zoom, {0, 0, 24000, 12000}));
    // Clicks outside the plot do nothing.
    Paint();
    Click(WM_LBUTTONDOWN, 10, 10);
    EXPECT_TRUE(SameRect(job.GetZoomRect(), {0, 0, 24000, 12000}));
}

TEST_F(PreviewControlTest, ZoomStopsAtOneRasterPixelPerScreenPixelAndNotForRotaryJobs) {
    PrintJob& job = AddJob(Artwork());
    Paint();
    // From the content (6000 steps wide) by 3/4 a click: the floor of 600
    // steps on 600 pixels comes within a dozen clicks, then clicks stop.
    for (int i = 0; i < 14; ++i) {
        Click(WM_LBUTTONDOWN, 330, 180);
        Paint();
        EXPECT_GE(job.GetDisplayTransform().RasterPixelsPerScreenPixel(), 1.0) << i;
    }
    const JobRect floor = job.GetZoomRect();
    EXPECT_LT(floor.right - floor.left, 800);
    Click(WM_LBUTTONDOWN, 330, 180);
    EXPECT_TRUE(SameRect(job.GetZoomRect(), floor));
    job.SetZoomRect({0, 0, 0, 0});
    job.SetFixture(kFixtureRotary);
    job.SetRotaryCircumf(3048);
    job.UpdateMachineField();
    Paint();
    const JobRect before = job.GetZoomRect();
    Click(WM_LBUTTONDOWN, 330, 180);
    EXPECT_TRUE(SameRect(job.GetZoomRect(), before));
    Click(WM_RBUTTONDOWN, 330, 180);  // out still works (here: already the whole field)
    EXPECT_TRUE(SameRect(job.GetZoomRect(), {0, 0, 24000, 12000}));
}

TEST_F(PreviewControlTest, NoRasterPixelWidthAndUnrecognizedData) {
    PageWriter page = Artwork();
    PrintJob& job = AddJob(page);
    job.SetStepsPerPixelX(0);  // ignored: the record keeps what the job said
    // A job that said 0: its plot keeps the dark background, the rulers are drawn.
    PageWriter zero;
    zero.Header().Token("STEPDPI(0)").Polyline({{0, 0}, {4000, 4000}}).End();
    PrintJob& none = AddJob(zero, L"zero");
    ASSERT_EQ(none.GetStepsPerPixelX(), 0);
    test::WindowPicture picture = Paint();
    EXPECT_EQ(preview_->LastRender(), PageRender::NoPixelWidth);
    EXPECT_EQ(Count(picture, preview_->PlotRect(), kDark), 600 * 300);
    EXPECT_GT(Count(picture, {30, 0, 630, 29}, 0xFFFFFF), 50);
    // A page that does not start with a header.
    PageWriter bad;
    bad.Token("PRINTMODE(1)").Token("STEPDPI(1)").End();
    AddJob(bad, L"bad");
    picture = Paint();
    EXPECT_EQ(preview_->LastRender(), PageRender::Unrecognized);
    EXPECT_GT(Count(picture, preview_->PlotRect(), kWhite), 170000);
    EXPECT_GT(Count(picture, preview_->PlotRect(), 0x000000), 20);  // the text
}

TEST_F(PreviewControlTest, ARunningJobDrawsOnlyWhatWasSent) {
    PrintJob& job = AddJob(Artwork());
    queue_->SetActiveJob(0);
    queue_->SetMode(kQueueRunning);
    std::string path;
    for (char16_t c : job.GetPrintFile()) path += static_cast<char>(c);
    PJP display(path, nullptr, 0);
    ASSERT_TRUE(display.MapJobFile(0, 0));
    ASSERT_TRUE(display.ParseHeader());
    display_ = &display;
    uint32_t table[kRasterLevels];
    for (int i = 0; i < kRasterLevels; ++i) table[i] = static_cast<uint32_t>(i * 1000 / 255);
    test::WindowPicture picture = Paint();  // nothing sent yet: a white plot
    EXPECT_EQ(Count(picture, preview_->PlotRect(), kWhite), 600 * 300);
    preview_->RewindTokens();
    const int64_t half = display.MappedLength() / 3;
    preview_->DrawProgress(half, table);
    picture = Paint();  // the paint draws up to the same offset
    const int inkedThird = Inked(picture, preview_->PlotRect());
    EXPECT_GT(inkedThird, 500);
    EXPECT_EQ(picture.At(30 + 5400 / 40, 30 + 4400 / 40), kWhite);  // the blue box is not sent yet
    test::SavePng(picture, L"preview-running.png");
    preview_->DrawProgress(display.MappedLength(), table);
    picture = Paint();
    EXPECT_GT(Inked(picture, preview_->PlotRect()), inkedThird);
    EXPECT_EQ(picture.At(30 + 5400 / 40, 30 + 4400 / 40), 0x0000FFu);
    EXPECT_FALSE(ThumbnailExists(job));  // a run's drawing leaves no thumbnail
    display_ = nullptr;
    display.UnmapJobFile();
}

}  // namespace
}  // namespace klv
