// KLV2000 as the graphics engine drives it: loaded from its DLL, enabled, a
// document printed page by page and band by band, reset and disabled, with the
// engine's services and the spooler played by the harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "driver/render/BandLoop.h"
#include "driver/render/DebugOutputs.h"
#include "driver/render/Pdev.h"
#include "driver/render/tests/RenderTestSupport.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/engine/PageReplay.h"
#include "harness/engine/tests/TestBitmaps.h"
#include "harness/picture/ScanPicture.h"

namespace klv::engine {
namespace {

using test::ListRecords;

EngraverDevMode SmallPageSettings() {
    test::FakeDevModeHost host;
    EngraverDevMode dm{};
    SetDefaultDevMode(host, test::SomePrinter(), &dm);
    dm.dm.dmPaperLength = 254;  // 100 pixels at 100 DPI
    dm.dm.dmPaperWidth = 2540;  // 1000 lines: four bands
    dm.DPI = dm.LPI = 100;
    dm.MaterialCode = 0;
    return dm;
}

std::vector<std::string> Spooled() {
    const uint8_t* bytes = KlvEngineSpooledBytes();
    return ListRecords(std::vector<uint8_t>(bytes, bytes + KlvEngineSpooledSize()));
}

std::vector<std::string> Tail(const std::vector<std::string>& records, size_t n) {
    return std::vector<std::string>(records.end() - static_cast<long>(std::min(n, records.size())),
                                    records.end());
}

const std::vector<std::string> kPageEnd = {"COMMENT(PAGETRAILER)", "COMMENT(JOBTRAILER)", "END"};

// Marks pen `pen` as drawn in every preview band, as the drawing calls would.
BandPainter DrawPenEverywhere(int32_t pen) {
    return [pen](SURFOBJ*, DHPDEV dhpdev, POINTL, SIZEL) {
        auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
        if (!pdev->bs.bPreviewPass) return;
        const int32_t k = PhysicalBandIndex(CurrentBandPage(*pdev), pdev->bs.iBandCode);
        *PenUsageSlot(*pdev, k, pen) = 1;
    };
}

class DriverThroughEngine : public ::testing::Test {
protected:
    void SetUp() override {
        KlvEngineReset();
        ASSERT_TRUE(driver.Load(L"KLV2000.dll"));
    }
    HANDLE printer = reinterpret_cast<HANDLE>(0x5150);
    EngraverDevMode settings = SmallPageSettings();
    LoadedDriver driver;
};

TEST_F(DriverThroughEngine, HooksTheTwentyOneCalls) {
    const DRVENABLEDATA& data = driver.EnableData();
    EXPECT_EQ(data.iDriverVersion, 0x20000u);
    std::set<ULONG> indices;
    for (ULONG i = 0; i < data.c; ++i) indices.insert(data.pdrvfn[i].iFunc);
    EXPECT_EQ(indices,
              (std::set<ULONG>{0, 1, 2, 3, 4, 7, 8, 14, 15, 18, 19, 20, 23, 24, 32, 33, 34, 35, 57, 58, 75}));

    auto enable = reinterpret_cast<PFN_DrvEnableDriver>(
        reinterpret_cast<void (*)()>(GetProcAddress(driver.Module(), "DrvEnableDriver")));
    DRVENABLEDATA small{};
    EXPECT_FALSE(enable(DDI_DRIVER_VERSION_NT5, 11, &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    auto query = reinterpret_cast<BOOL(APIENTRY*)(DWORD, PVOID, DWORD, PDWORD)>(
        reinterpret_cast<void (*)()>(GetProcAddress(driver.Module(), "DrvQueryDriverInfo")));
    struct Case {
        DWORD mode;
        DWORD size;
        BOOL ok;
        DWORD error;
    };
    const Case cases[] = {
        {1, 4, TRUE, 0}, {1, 2, FALSE, ERROR_INSUFFICIENT_BUFFER}, {2, 4, FALSE, ERROR_INVALID_PARAMETER}};
    for (const Case& c : cases) {
        DWORD answer = 0xCCCC, needed = 0;
        SetLastError(0);
        EXPECT_EQ(query(c.mode, &answer, c.size, &needed), c.ok) << c.mode << "/" << c.size;
        EXPECT_EQ(needed, 4u);
        EXPECT_EQ(answer, c.ok ? 1u : 0xCCCCu);
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

TEST_F(DriverThroughEngine, PrintsADocumentIntoOneStreamPerPage) {
    KlvEngineSetDocument(L"C:\\Jobs\\Sign.txt");
    {
        EngineJob job(driver);
        ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
        EXPECT_EQ(job.GdiInfo().ulHorzRes, 100u);
        EXPECT_EQ(job.GdiInfo().ulVertRes, 1000u);
        EXPECT_EQ(job.DevInfo().flGraphicsCaps, 0x104u);
        EXPECT_TRUE(KlvEngineIsBandingSurface(job.SurfaceHandle()));
        EXPECT_EQ(KlvEngineSurfaceHooks(job.SurfaceHandle()), 0x46Bu);
        ASSERT_TRUE(job.StartDoc(L"Sign", 7));
        EXPECT_EQ(job.PlayPage(DrawPenEverywhere(1)), 4 + 4 + 1);  // preview, pen 1, vector band
        EXPECT_EQ(job.BandSizes().front().cx, 100);
        EXPECT_EQ(job.BandSizes().front().cy, 250);
        EXPECT_EQ(job.BandSizes().back().cy, 1000);  // the vector band is the whole page
        EXPECT_EQ(job.PlayPage(DrawPenEverywhere(1)), 9);
        EXPECT_TRUE(job.EndDoc());
    }
    const auto records = ListRecords(
        std::vector<uint8_t>(KlvEngineSpooledBytes(), KlvEngineSpooledBytes() + KlvEngineSpooledSize()));
    EXPECT_EQ(std::count(records.begin(), records.end(), "HEADER"), 2);
    EXPECT_EQ(std::count(records.begin(), records.end(), "END"), 2);
    EXPECT_EQ(std::count(records.begin(), records.end(), "PENCOLOR(0)"), 2);
    EXPECT_EQ(Tail(records, 3), kPageEnd);

    // The title is the document's file title, carried in UTF-16.
    const uint8_t* bytes = KlvEngineSpooledBytes();
    const size_t size = KlvEngineSpooledSize();
    size_t offset = 0;
    JobRecordHead head{};
    std::u16string title;
    while (ReadRecordAt(bytes, size, offset, head) == RecordRead::Ok) {
        TokenView token{};
        if (ParseTokenRecord(bytes + offset, head.size, token) && token.text == "JOBNAMEW()") {
            title.assign(reinterpret_cast<const char16_t*>(token.payload));
            break;
        }
        offset += head.size;
    }
    EXPECT_EQ(title, u"Sign.txt");
    EXPECT_EQ(KlvEngineLiveSurfaces(), 0);
    EXPECT_EQ(KlvEngineLivePalettes(), 0);
    EXPECT_EQ(KlvEngineMisuseCount(), 0);
}

TEST_F(DriverThroughEngine, EscapesAnswerThroughTheSurface) {
    EngineJob job(driver);
    ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
    auto escape = driver.Call<PFN_DrvEscape>(INDEX_DrvEscape);
    ULONG asked = 19;
    EXPECT_EQ(escape(job.Surface(), 8, 4, &asked, 0, nullptr), 1u);
    SetLastError(0);
    EXPECT_EQ(escape(job.Surface(), 4242, 4, &asked, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    SURFOBJ stranger{};
    EXPECT_EQ(escape(&stranger, 8, 4, &asked, 0, nullptr), 0u);
}

TEST_F(DriverThroughEngine, ResetContinuesTheJobOnTheNewRecord) {
    KlvEngineSetDocument(L"Badge.bmp");
    EngineJob job(driver);
    ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
    ASSERT_TRUE(job.StartDoc(L"Badge", 3));
    job.PlayPage(DrawPenEverywhere(1));
    ASSERT_TRUE(job.Reset(reinterpret_cast<DEVMODEW*>(&settings)));
    auto* pdev = reinterpret_cast<PDEV*>(job.Pdev());
    EXPECT_EQ(pdev->bNewJob, 0u);
    EXPECT_EQ(pdev->iPageNumber, 1u);
    EXPECT_EQ(pdev->iFirstRasterPen, 1u);
    EXPECT_EQ(std::u16string(pdev->wszJobTitle), u"Badge.bmp");
    job.PlayPage(DrawPenEverywhere(1));
    EXPECT_EQ(pdev->iPageNumber, 2u);
    job.Disable();
    EXPECT_EQ(KlvEngineLiveSurfaces(), 0);
    EXPECT_EQ(KlvEngineMisuseCount(), 0);
}

TEST_F(DriverThroughEngine, CancelledOrFailedJobsStillEndTheirPage) {
    struct Case {
        int abortAtCheck;
        bool failWrites;
        uint32_t flag;
    };
    const Case cases[] = {{5, false, kAbortRequested}, {-1, true, kAbortWriteFailed}};
    for (const Case& c : cases) {
        KlvEngineReset();
        EngineJob job(driver);
        ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
        KlvEngineAbortAtCheck(c.abortAtCheck);
        const int bands = job.PlayPage(
            c.failWrites ? BandPainter([](SURFOBJ*, DHPDEV, POINTL, SIZEL) { KlvEngineFailWrites(TRUE); })
                         : DrawPenEverywhere(1));
        auto* pdev = reinterpret_cast<PDEV*>(job.Pdev());
        EXPECT_EQ(pdev->flAbort & c.flag, c.flag);
        if (c.failWrites) {
            EXPECT_EQ(bands, 1);  // the page ends at the first band request after the failure
        } else {
            EXPECT_EQ(bands, 6);
            EXPECT_EQ(Tail(Spooled(), 3), kPageEnd);
        }
    }
}

// The driver installs its own render stages: a page drawn through its hooks
// comes out as raster lines of the pens drawn, and the red shape's lines
// follow the black pen's.
TEST_F(DriverThroughEngine, ArtworkDrawnThroughTheHooksBecomesRasterLines) {
    EngineJob job(driver);
    ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
    ASSERT_TRUE(job.StartDoc(L"Art", 9));
    auto counts = std::make_shared<ReplayCounts>();
    const std::vector<PageItem> page = {FilledRect(0x000000, {10, 100}, {30, 120}),
                                        FilledRect(0xFF0000, {50, 600}, {70, 610})};
    EXPECT_EQ(job.PlayPage(ReplayPage(page, DriverDrawingHooks(driver), counts)), 4 + 1 + 1 + 1);
    EXPECT_EQ(counts->refused, 0);
    const auto records = Spooled();
    const auto pen = [&](const char* text) { return std::find(records.begin(), records.end(), text); };
    ASSERT_NE(pen("PENCOLOR(0)"), records.end());
    ASSERT_NE(pen("PENCOLOR(1)"), records.end());
    const auto scans = [&](auto from, auto to) {
        return std::count_if(from, to, [](const std::string& r) { return r.rfind("SCAN(", 0) == 0; });
    };
    EXPECT_EQ(scans(pen("PENCOLOR(0)"), pen("PENCOLOR(1)")), 20);  // one line per line of the black box
    EXPECT_EQ(scans(pen("PENCOLOR(1)"), records.end()), 10);
}

constexpr ULONG kRed = 0xFF0000;
constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;
constexpr int32_t kBlackPen = 0;  // pen indices of the SCAN records' PENCOLOR
constexpr int32_t kRedPen = 1;

// The page `job` spooled, read back as levels per pen.
picture::PageLevels SpooledLevels(const EngraverDevMode& settings) {
    const std::string path = ::testing::TempDir() + "engine-page.job";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(KlvEngineSpooledBytes()),
               static_cast<std::streamsize>(KlvEngineSpooledSize()));
    picture::PageLevels levels;
    std::string error;
    const int32_t dpi = static_cast<int32_t>(settings.DPI);
    EXPECT_TRUE(picture::ReadPageLevels(path, 0, 0, dpi, static_cast<int32_t>(settings.LPI),
                                        PageWidthPixels(settings), PageHeightLines(settings), levels, error))
        << error;
    return levels;
}

// The pixels of `box` that `pen` engraves.
int EngravedIn(const picture::PageLevels& levels, int32_t pen, const RECTL& box) {
    if (!levels.pens.count(pen)) return 0;
    int count = 0;
    for (LONG y = box.top; y < box.bottom; ++y) {
        for (LONG x = box.left; x < box.right; ++x) count += levels.Level(pen, x, y) != 0;
    }
    return count;
}

LONG Area(const RECTL& r) { return (r.right - r.left) * (r.bottom - r.top); }

// Blits that keep part of their target over a red shape: a transparent
// sprite (SRCAND of a white bitmap, which changes nothing), a blit through a
// mask, and a blend the engine makes by reading the band back and writing it
// again. Painting any of their rectangles white in the red pass would cut a
// hole in the red shape.
TEST_F(DriverThroughEngine, BlitsThatKeepTheirTargetLeaveTheShapesBeneathWhole) {
    EngineJob job(driver);
    ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
    ASSERT_TRUE(job.StartDoc(L"Sprites", 11));
    Bitmap white(10, 10);
    white.Fill(kWhite);
    Bitmap photo(10, 10);
    photo.Fill(kBlack);
    MaskBitmap mask(10, 10);
    mask.Set(0, 0);
    Bitmap shade(10, 10);
    shade.Fill(kBlack);
    const RECTL red{20, 300, 80, 340};
    const std::vector<PageItem> page = {
        FilledRect(kRed, {red.left, red.top}, {red.right, red.bottom}),
        MaskedBlit(white.Surface(), nullptr, {25, 305}, 0x8888),         // SRCAND
        MaskedBlit(photo.Surface(), mask.Surface(), {40, 305}, 0xAACC),  // the photo's one pixel
        Blended(shade.Surface(), {60, 320}, 128),
    };
    auto counts = std::make_shared<ReplayCounts>();
    EXPECT_EQ(job.PlayPage(ReplayPage(page, DriverDrawingHooks(driver), counts)), 4 + 1 + 1 + 1);
    EXPECT_EQ(counts->refused, 0);
    const picture::PageLevels levels = SpooledLevels(settings);
    EXPECT_EQ(EngravedIn(levels, kRedPen, red), Area(red)) << "the red shape is engraved whole";
    // The grey pen engraves the photo's pixel and the blend, never the red shape.
    EXPECT_NE(levels.Level(kBlackPen, 40, 305), 0);
    EXPECT_EQ(levels.Level(kBlackPen, 41, 305), 0);
    EXPECT_EQ(levels.Level(kBlackPen, 30, 310), 0);
    EXPECT_GT(EngravedIn(levels, kBlackPen, {60, 320, 70, 330}), 0);
}

// Text on an opaque box: the box is an object of its own pen, engraved whole
// in that pen's pass with the glyphs left out, while the grey pen engraves the
// glyphs alone.
TEST_F(DriverThroughEngine, TextOnAnOpaqueBoxEngravesTheBoxInItsOwnPen) {
    EngineJob job(driver);
    ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
    ASSERT_TRUE(job.StartDoc(L"Label", 9));
    const PageItem label = TextOnBox(kBlack, kRed, {10, 300}, 30, L"KLV");
    const RECTL box = ItemBounds(label);
    ASSERT_GT(Area(box), 0);
    auto counts = std::make_shared<ReplayCounts>();
    EXPECT_EQ(job.PlayPage(ReplayPage({label}, DriverDrawingHooks(driver), counts)), 4 + 1 + 1 + 1);
    EXPECT_EQ(counts->refused, 0);
    const picture::PageLevels levels = SpooledLevels(settings);
    const int glyphs = EngravedIn(levels, kBlackPen, box);
    EXPECT_GT(glyphs, 20);
    EXPECT_EQ(EngravedIn(levels, kRedPen, box) + glyphs, Area(box));
}

// An application's pass-through escape played between the artwork: its bytes
// lie in the page unframed between the two comments, and the page read back
// holds the shapes drawn around them. Read as a record head, "KLVFOCUS" has a
// size that runs past the page.
TEST_F(DriverThroughEngine, APassThroughEscapeLeavesThePageAroundItReadable) {
    EngineJob job(driver);
    ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
    ASSERT_TRUE(job.StartDoc(L"Focus", 12));
    const RECTL black{10, 100, 30, 120};
    const RECTL red{50, 600, 70, 610};
    const std::string focus = "KLVFOCUS";
    const std::vector<PageItem> page = {
        FilledRect(kBlack, {black.left, black.top}, {black.right, black.bottom}),
        PassedThrough(std::vector<uint8_t>(focus.begin(), focus.end())),
        FilledRect(kRed, {red.left, red.top}, {red.right, red.bottom})};
    auto counts = std::make_shared<ReplayCounts>();
    EXPECT_EQ(job.PlayPage(ReplayPage(page, DriverDrawingHooks(driver), counts)), 4 + 1 + 1 + 1);
    EXPECT_EQ(counts->refused, 0);
    EXPECT_EQ(counts->escapes, 7);  // one per band, taken in the first
    EXPECT_EQ(counts->escapesTaken, 1);
    const std::string spooled(reinterpret_cast<const char*>(KlvEngineSpooledBytes()), KlvEngineSpooledSize());
    const size_t start = spooled.find("COMMENT(PASSTHROUGH START)");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(spooled.find(focus), spooled.find(focus, start));
    EXPECT_LT(spooled.find(focus), spooled.find("COMMENT(PASSTHROUGH END)"));
    const picture::PageLevels levels = SpooledLevels(settings);
    EXPECT_EQ(EngravedIn(levels, kBlackPen, black), Area(black));
    EXPECT_EQ(EngravedIn(levels, kRedPen, red), Area(red));
}

// Band dumps of an earlier debug run are cleared only by a job that writes
// them again, and only the driver's own: a file of another kind that bears a
// dump's name stays.
TEST_F(DriverThroughEngine, ClearsOldBandDumpsOnlyWhenDumping) {
    const wchar_t kDump[] = L"C:\\PREVIEW_9.BMP";
    const wchar_t kNotADump[] = L"C:\\PRN8DATA_9.BMP";
    struct Bytes : ByteSink {
        std::vector<uint8_t> bytes;
        bool Put(const void* data, size_t size) override {
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(data),
                         static_cast<const uint8_t*>(data) + size);
            return true;
        }
    } dump;
    const uint8_t pixels[4] = {1, 2, 3, 4};
    ASSERT_EQ(SurfBMP_fwrite(dump, {pixels, 2, 2, 2, 8}, 0, 0, -1, -1, nullptr), 1);
    const auto place = [](const wchar_t* path, const void* data, DWORD size) {
        HANDLE file =
            CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, data, size, &written, nullptr);
        CloseHandle(file);
        return written == size;
    };
    for (int32_t debug : {0, 1}) {
        ASSERT_TRUE(place(kDump, dump.bytes.data(), static_cast<DWORD>(dump.bytes.size())));
        ASSERT_TRUE(place(kNotADump, "notes", 5));
        settings.SaveBandBitmaps = debug;
        EngineJob job(driver);
        ASSERT_TRUE(job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer));
        EXPECT_EQ(GetFileAttributesW(kDump) == INVALID_FILE_ATTRIBUTES, debug == 1) << debug;
        EXPECT_NE(GetFileAttributesW(kNotADump), INVALID_FILE_ATTRIBUTES) << debug;
    }
    DeleteFileW(kDump);
    DeleteFileW(kNotADump);
}

}  // namespace
}  // namespace klv::engine
