// Prints a two-page sample document end to end: the engine harness drives
// the graphics driver, whose spooler writes go through the port monitor to a
// spool file; the monitor signals the stand-in control panel, which takes the
// file and acknowledges (or, with --network, uploads it to the engraver's FTP
// server that harness/ftp/with-ftp-server runs); the job file is then read
// back as the control panel reads it. Prints a summary; exit code 0 only when
// every step worked.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/base/Utf16.h"
#include "driver/render/BandLoop.h"
#include "driver/render/Pdev.h"
#include "driver/settings/MachineModel.h"
#include "harness/e2e/JobFileSummary.h"
#include "harness/e2e/PrintPath.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/engine/PageReplay.h"
#include "harness/ftp/TestFtpServer.h"
#include "harness/picture/ScanPicture.h"
#include "harness/spooler/TestFolder.h"

namespace {

using namespace klv;

constexpr wchar_t kPrinter[] = L"Engraver";
// A generation-8 model: the page structure of older generations goes through
// the legacy stage, which the driver does not have yet.
constexpr wchar_t kModel[] = L"BRX6.60";
constexpr unsigned kPort = 1;
constexpr DWORD kJobId = 1;
constexpr int kPages = 2;
constexpr wchar_t kUsbPort[] = L"0,4294967295,ZRV";
constexpr wchar_t kFirstRemoteName[] = L"NEWFILE0.TMP";

// Where the job goes: the stand-in panel on a USB port, or the engraver's
// FTP server by its network id (when names resolve here) or its address.
struct Destination {
    bool network = false;
    std::wstring host;
    std::wstring portValue = kUsbPort;
};

Destination NetworkDestination() {
    Destination to;
    to.network = true;
    if (test::TestFtpServer::NamesResolve()) {
        to.host = L"ZRV07";
        to.portValue = L"1,0,ZRV07";
        return to;
    }
    to.host = test::TestFtpServer::Address();
    unsigned a = 0, b = 0, c = 0, d = 0;
    swscanf(to.host.c_str(), L"%u.%u.%u.%u", &a, &b, &c, &d);
    to.portValue = L"2," + std::to_wstring(a | b << 8 | c << 16 | d << 24) + L",ZRV";
    return to;
}

std::string Narrow(const std::wstring& text) {
    return ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text.c_str()), text.size()));
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "e2e: FAILED: %s\n", message.c_str());
    return 1;
}

// A 4 x 3 inch page at 200 dpi: 800 x 600 pixels in three bands.
constexpr int32_t kDpi = 200;
constexpr int32_t kPageWidth = 800;
constexpr int32_t kPageLines = 600;
constexpr int kSkipPen = 7;  // cyan

void SamplePageSettings(EngraverDevMode& dm) {
    dm.dm.dmPaperLength = 1016;
    dm.dm.dmPaperWidth = 762;
    dm.DPI = dm.LPI = kDpi;
    dm.MaterialCode = 0;
    dm.DitherType = DitherErrorDiffusion;  // the photograph is dithered by the black pen
    dm.Pens[kSkipPen - 1].Mode = PenSkip;
}

// The sample's bitmaps, made as an application would hand them over: a
// greyscale photograph and a small tile that is stretched.
class SampleBitmap {
public:
    SampleBitmap(LONG width, LONG height, ULONG (*pixel)(LONG x, LONG y, LONG w, LONG h)) {
        handle_ = EngCreateBitmap(SIZEL{width, height}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
        surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
        if (!surface_) return;
        for (LONG y = 0; y < height; ++y) {
            BYTE* line = static_cast<BYTE*>(surface_->pvScan0) + y * surface_->lDelta;
            for (LONG x = 0; x < width; ++x) {
                const ULONG c = pixel(x, y, width, height);
                line[3 * x] = static_cast<BYTE>(c);
                line[3 * x + 1] = static_cast<BYTE>(c >> 8);
                line[3 * x + 2] = static_cast<BYTE>(c >> 16);
            }
        }
    }
    ~SampleBitmap() {
        if (surface_) EngUnlockSurface(surface_);
        if (handle_) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
    }
    SampleBitmap(const SampleBitmap&) = delete;
    SampleBitmap& operator=(const SampleBitmap&) = delete;
    SURFOBJ* Surface() const { return surface_; }

private:
    HBITMAP handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

// A lit sphere over a ramp from light to dark: every grey.
ULONG PhotoPixel(LONG x, LONG y, LONG w, LONG h) {
    const double dx = (x - w * 0.55) / (h * 0.45), dy = (y - h * 0.5) / (h * 0.45);
    double g = 235.0 - 200.0 * x / w;
    if (dx * dx + dy * dy < 1.0) {
        const double lit = ((dx + 0.4) * (dx + 0.4) + (dy + 0.4) * (dy + 0.4)) / 1.8;
        g = 40.0 + 190.0 * std::max(0.0, 1.0 - lit);
    }
    return static_cast<ULONG>(std::clamp(g, 0.0, 255.0)) * 0x010101;
}

// A checker of four greys in 4 x 4 pixel cells.
ULONG TilePixel(LONG x, LONG y, LONG, LONG) {
    static const ULONG kGreys[4] = {0x202020, 0x707070, 0xB0B0B0, 0xE0E0E0};
    return kGreys[((x / 4) + 2 * (y / 4)) % 4];
}

std::vector<POINTL> Circle(LONG cx, LONG cy, LONG r, int steps) {
    std::vector<POINTL> points;
    for (int i = 0; i < steps; ++i) {
        const double a = 6.283185307179586 * i / steps;
        points.push_back({cx + std::lround(r * std::cos(a)), cy + std::lround(r * std::sin(a))});
    }
    return points;
}

std::vector<POINTL> Wave(LONG x0, LONG x1, LONG y, LONG amplitude) {
    std::vector<POINTL> points;
    for (LONG x = x0; x <= x1; x += 10)
        points.push_back({x, y + std::lround(amplitude * std::sin(x / 40.0))});
    return points;
}

// Where the sample's objects lie, for the scene and for the checks of what
// the raster lines say.
constexpr RECTL kTitle = {40, 24, 760, 96};
constexpr RECTL kPhoto = {40, 120, 280, 300};
constexpr RECTL kTile = {300, 120, 420, 240};
constexpr RECTL kRedBox = {460, 120, 560, 220};
constexpr RECTL kOrangeBar = {40, 330, 280, 360};
constexpr RECTL kSkipBox = {600, 400, 740, 520};
constexpr POINTL kGreenCentre = {510, 330};

// The thin strokes of the cutting pens: vectors, never raster. Red is pen 2,
// blue pen 5 (PENCOLOR 1 and 4); the blue one is drawn first but cut last.
constexpr POINTL kRedFrame[4] = {{10, 10}, {789, 10}, {789, 589}, {10, 589}};
constexpr POINTL kRedLine[2] = {{300, 520}, {560, 560}};
constexpr POINTL kBlueLine[2] = {{40, 108}, {760, 108}};

// The sample artwork: text, a photograph, a stretched bitmap, filled shapes
// in four pen colours, a thick yellow stroke, a cyan shape in a SKIP pen and
// thin red and blue strokes.
std::vector<engine::PageItem> SampleArtwork(const SampleBitmap& photo, const SampleBitmap& tile) {
    using namespace engine;
    return {
        TextLine(0x000000, {kTitle.left, kTitle.top}, 56, L"KLV sample engraving"),
        Stroke(0x0000FF, {kBlueLine[0], kBlueLine[1]}),
        Photograph(photo.Surface(), {kPhoto.left, kPhoto.top}),
        Stretched(tile.Surface(), {kTile.left, kTile.top}, {kTile.right, kTile.bottom}),
        FilledRect(0xFF0000, {kRedBox.left, kRedBox.top}, {kRedBox.right, kRedBox.bottom}),
        FilledPolygon(0x0000FF, {{600, 220}, {670, 120}, {740, 220}}),
        FilledPolygon(0x00FF00, Circle(kGreenCentre.x, kGreenCentre.y, 60, 48)),
        FilledRect(0xFF8600, {kOrangeBar.left, kOrangeBar.top}, {kOrangeBar.right, kOrangeBar.bottom}),
        Stroke(0xFFFF00, Wave(40, 560, 450, 30), 9),
        FilledRect(0x00FFFF, {kSkipBox.left, kSkipBox.top}, {kSkipBox.right, kSkipBox.bottom}),
        Stroke(0xFF0000, {kRedFrame[0], kRedFrame[1], kRedFrame[2], kRedFrame[3]}, 0, true),
        Stroke(0xFF0000, {kRedLine[0], kRedLine[1]}),
    };
}

BOOL ToPort(void* context, const void* data, DWORD size) {
    if (static_cast<e2e::PrintPath*>(context)->Write(data, size)) return TRUE;
    std::fprintf(stderr, "e2e: the port refused %lu bytes (error %lu)\n", static_cast<unsigned long>(size),
                 static_cast<unsigned long>(GetLastError()));
    return FALSE;
}

// The first model of the table that sends this machine id.
std::string ModelOfMachine(int32_t machineId) {
    for (const MachineModel& model : MachineModelTable)
        if ((model.MachineId & 0xFF) == machineId) return ToUtf8(model.Name);
    return "an unknown model";
}

void PrintSummary(const Destination& to, const e2e::JobSummary& job, size_t spooled, int writes,
                  const engine::ReplayCounts& drawing) {
    std::printf("printer      %s (%s) on port ZRV-%u, stand-in spooler\n", Narrow(kPrinter).c_str(),
                Narrow(kModel).c_str(), kPort);
    std::printf("driver       %d pages printed, %d writes, %zu bytes to WritePrinter\n", kPages, writes,
                spooled);
    std::printf("drawing      %d drawing calls replayed, %d refused by the driver\n", drawing.calls,
                drawing.refused);
    if (to.network) {
        std::printf("monitor      job landed in KLVPRINTFILE-%u.TMP and was uploaded to the engraver %s\n",
                    kPort, Narrow(to.host).c_str());
        std::printf("engraver     its FTP server stored the job as %s; the spooler job is marked sent\n",
                    Narrow(kFirstRemoteName).c_str());
    } else {
        std::printf("monitor      job landed in KLVPRINTFILE-%u.TMP, zrvsignal signalled the panel\n", kPort);
        std::printf("panel        stand-in took the file and acknowledged; the spooler job is marked sent\n");
    }
    std::printf("job file     %llu bytes, identical to what the driver wrote; %zu pages\n",
                static_cast<unsigned long long>(job.fileBytes), job.pages.size());
    for (size_t i = 0; i < job.pages.size(); ++i) {
        const e2e::PageSummary& p = job.pages[i];
        std::printf(
            "page %zu       \"%s\" for %s (machine id %d), %d x %d dpi (%d x %d steps per inch / %d, %d), "
            "%u pens, pen %d selected\n",
            i + 1, ToUtf8(p.jobName).c_str(), ModelOfMachine(p.machineId).c_str(), p.machineId,
            p.stepDpi ? p.spiX / p.stepDpi : 0, p.stepLpi ? p.spiY / p.stepLpi : 0, p.spiX, p.spiY, p.stepDpi,
            p.stepLpi, p.penCount, p.lastPen);
        std::string records;
        for (const auto& [name, count] : p.records)
            records += (records.empty() ? "" : ", ") + name + (count > 1 ? " x" + std::to_string(count) : "");
        std::printf("             %d records: %s\n", p.recordCount, records.c_str());
    }
}

bool SameBytes(const std::wstring& file, const uint8_t* bytes, size_t size) {
    HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> read(size + 1);
    DWORD got = 0;
    const BOOL ok = ReadFile(handle, read.data(), static_cast<DWORD>(read.size()), &got, nullptr);
    CloseHandle(handle);
    return ok && got == size && std::equal(bytes, bytes + size, read.begin());
}

// The share of a rectangle's pixels that a pen burns at any level.
double BurntShare(const picture::PageLevels& levels, int32_t pen, const RECTL& r) {
    int burnt = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) burnt += levels.Level(pen, x, y) != 0;
    return static_cast<double>(burnt) / ((r.right - r.left) * (r.bottom - r.top));
}

double PhotoDarkness() {
    double sum = 0;
    const LONG w = kPhoto.right - kPhoto.left, h = kPhoto.bottom - kPhoto.top;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) sum += 255 - (PhotoPixel(x, y, w, h) & 0xFF);
    return sum / (255.0 * w * h);
}

// What the page's raster lines must say, pen by pen (PENCOLOR index).
std::string CheckPage(const picture::PageLevels& levels) {
    const RECTL inside = {kRedBox.left + 2, kRedBox.top + 2, kRedBox.right - 2, kRedBox.bottom - 2};
    struct Solid {
        const char* what;
        int32_t pen;
        RECTL area;
    };
    const Solid solids[] = {
        {"the red box", 1, inside},
        {"the blue triangle", 4, {660, 190, 680, 210}},
        {"the green disc",
         2,
         {kGreenCentre.x - 20, kGreenCentre.y - 20, kGreenCentre.x + 20, kGreenCentre.y + 20}},
        {"the orange bar",
         7,
         {kOrangeBar.left + 2, kOrangeBar.top + 2, kOrangeBar.right - 2, kOrangeBar.bottom - 2}},
    };
    for (const Solid& s : solids)
        if (BurntShare(levels, s.pen, s.area) < 1.0)
            return std::string(s.what) + " is not burnt whole by its pen";
    if (BurntShare(levels, 0, kTitle) < 0.05) return "the title text is missing from the black pen";
    const double photo = BurntShare(levels, 0, kPhoto);
    if (std::fabs(photo - PhotoDarkness()) > 0.05)
        return "the photograph's dither burns " + std::to_string(photo) + " of its pixels, not about " +
               std::to_string(PhotoDarkness());
    if (BurntShare(levels, 0, kTile) < 0.2) return "the stretched tile is missing from the black pen";
    if (levels.Level(3, 40, 450 + std::lround(30 * std::sin(1.0))) == 0)
        return "the yellow stroke is missing";
    for (int32_t pen = 0; pen < 8; ++pen) {
        if (BurntShare(levels, pen, kSkipBox) > 0) return "the shape of the SKIP pen is engraved";
        if (BurntShare(levels, pen, {100, 10, 700, 11}) > 0 ||
            BurntShare(levels, pen, {100, 108, 700, 109}) > 0)
            return "a thin stroke of a cutting pen is rastered";
        if (pen != 0 && BurntShare(levels, pen, kPhoto) > 0)
            return "the photograph is engraved by a colour pen";
    }
    return {};
}

// A segment of a figure, whichever way it is cut.
using Side = std::pair<std::pair<LONG, LONG>, std::pair<LONG, LONG>>;

Side SideOf(LONG ax, LONG ay, LONG bx, LONG by) {
    return std::minmax(std::make_pair(ax, ay), std::make_pair(bx, by));
}

std::multiset<Side> Sides(const POINTL* points, size_t n, bool closed) {
    std::multiset<Side> out;
    for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        const POINTL a = points[i], b = points[(i + 1) % n];
        out.insert(SideOf(a.x, a.y, b.x, b.y));
    }
    return out;
}

// What the page's polyline records say, read back by the job processor:
// every side of the thin strokes, under the pen of its colour, the red pen's
// polylines before the blue pen's.
std::string CheckVectors(const picture::PageLevels& levels) {
    std::map<int32_t, std::multiset<Side>> cut;
    int32_t lastPen = -1;
    for (const picture::PagePolyline& line : levels.polylines) {
        if (line.pen < lastPen) return "the polylines are not in pen order";
        lastPen = line.pen;
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            const picture::PixelPoint a = line.points[i], b = line.points[i + 1];
            cut[line.pen].insert(SideOf(a.x, a.y, b.x, b.y));
        }
    }
    std::multiset<Side> red = Sides(kRedFrame, 4, true);
    red.merge(Sides(kRedLine, 2, false));
    const std::map<int32_t, std::multiset<Side>> drawn = {{1, red}, {4, Sides(kBlueLine, 2, false)}};
    if (cut != drawn)
        return "the polylines cut " + std::to_string(levels.polylines.size()) +
               " paths that are not the thin red and blue strokes";
    return {};
}

int Run(const Destination& to, const wchar_t* keepJobAs) {
    test::TestFolder work(L"e2e-run");
    std::string error;
    e2e::PrintPath path;
    if (!path.Open(work.Path(), kPrinter, kModel, kPort, to.portValue.c_str(), error)) return Fail(error);
    EngraverDevMode settings{};
    if (!path.StoreSettings(settings, SamplePageSettings, error)) return Fail(error);

    engine::LoadedDriver driver;
    if (!driver.Load(L"KLV2000.dll")) return Fail("cannot load and enable KLV2000.dll");
    KlvEngineReset();
    KlvEngineSetDocument(L"C:\\Samples\\Sample page.txt");
    KlvEngineSetWriteSink(ToPort, &path);
    auto drawing = std::make_shared<engine::ReplayCounts>();
    const SampleBitmap photo(kPhoto.right - kPhoto.left, kPhoto.bottom - kPhoto.top, PhotoPixel);
    const SampleBitmap tile(8, 8, TilePixel);
    const engine::BandPainter painter =
        engine::ReplayPage(SampleArtwork(photo, tile), engine::DriverDrawingHooks(driver), drawing);
    if (!path.StartDoc(kJobId, L"Sample page", error)) return Fail(error);
    {
        engine::EngineJob job(driver);
        if (!job.Enable(reinterpret_cast<DEVMODEW*>(&settings), path.Printer()))
            return Fail("the driver refuses the device settings");
        if (!job.StartDoc(L"Sample page", kJobId)) return Fail("the driver refuses the document");
        for (int page = 0; page < kPages; ++page)
            if (job.PlayPage(painter) <= 0) return Fail("the driver played no band");
        if (!job.EndDoc()) return Fail("the driver failed to end the document");
    }
    KlvEngineSetWriteSink(nullptr, nullptr);
    if (KlvEngineMisuseCount() != 0) return Fail("the driver misused the engine's services");
    if (KlvEngineSpooledSize() == 0) return Fail("the driver wrote nothing");
    if (!path.EndDoc(error)) return Fail(error);
    if (!path.JobMarkedSent(kJobId)) return Fail("the monitor did not mark the job as sent");

    const std::wstring taken =
        to.network ? test::TestFtpServer::RootFile(kFirstRemoteName) : path.TakenFile(1);
    if (!SameBytes(taken, KlvEngineSpooledBytes(), KlvEngineSpooledSize()))
        return Fail(to.network ? "the job file the engraver stored differs from what the driver wrote"
                               : "the job file the panel took differs from what the driver wrote");
    e2e::JobSummary job;
    if (!e2e::SummarizeJobFile(Narrow(taken), job, error)) return Fail(error);
    if (job.pages.size() != static_cast<size_t>(kPages))
        return Fail("the job file holds " + std::to_string(job.pages.size()) + " pages, not " +
                    std::to_string(kPages));
    // The driver reports only through its messages; a page with artwork has
    // none (an empty page would have shown "Empty File").
    for (const std::wstring& message : path.DriverMessages())
        return Fail("the driver showed " + Narrow(message));
    PrintSummary(to, job, KlvEngineSpooledSize(), KlvEngineWriteCount(), *drawing);
    for (size_t i = 0; i < job.pages.size(); ++i) {
        picture::PageLevels levels;
        if (!picture::ReadPageLevels(Narrow(taken), job.pages[i].offset, job.pages[i].length, kDpi, kDpi,
                                     kPageWidth, kPageLines, levels, error))
            return Fail(error);
        std::string wrong = CheckPage(levels);
        if (wrong.empty()) wrong = CheckVectors(levels);
        if (!wrong.empty()) return Fail("page " + std::to_string(i + 1) + ": " + wrong);
        const std::string name = "sample-page-" + std::to_string(i + 1) + ".png";
        if (!picture::WritePng(name, picture::RenderLevels(levels))) return Fail("cannot write " + name);
        std::printf(
            "picture      %s: %d raster lines in %zu pens and %zu polylines, as the engraver will burn and "
            "cut them\n",
            name.c_str(), levels.scanLines, levels.pens.size(), levels.polylines.size());
    }
    if (keepJobAs && !CopyFileW(taken.c_str(), keepJobAs, FALSE))
        return Fail("cannot keep a copy of the job file");
    std::printf("e2e: OK\n");
    return 0;
}

}  // namespace

// Arguments: [--network] [a path that receives a copy of the job file (the
// job reader's fuzz seeds are made this way)].
int wmain(int argc, wchar_t** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int next = 1;
    Destination to;
    if (next < argc && std::wstring(argv[next]) == L"--network") {
        ++next;
        if (!test::TestFtpServer::Running()) return Fail("--network needs the FTP server of with-ftp-server");
        test::TestFtpServer::Reset();
        to = NetworkDestination();
    }
    return Run(to, next < argc ? argv[next] : nullptr);
}
