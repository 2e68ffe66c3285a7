// Prints a two-page sample document end to end: the engine harness drives
// the graphics driver, whose spooler writes go through the port monitor to a
// spool file; the monitor signals the stand-in control panel, which takes the
// file and acknowledges (or, with --network, uploads it to the engraver's FTP
// server that harness/ftp/with-ftp-server runs); the job file is then read
// back as the control panel reads it. Prints a summary; exit code 0 only when
// every step worked.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BandLoop.h"
#include "EngineControl.h"
#include "EngineRunner.h"
#include "JobFileSummary.h"
#include "MachineModel.h"
#include "PageReplay.h"
#include "Pdev.h"
#include "PrintPath.h"
#include "TestFolder.h"
#include "TestFtpServer.h"
#include "base/Utf16.h"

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

// A 2 x 4 inch page at 100 dpi keeps the run short.
void SamplePageSettings(EngraverDevMode& dm) {
    dm.dm.dmPaperLength = 254;
    dm.dm.dmPaperWidth = 2540;
    dm.DPI = dm.LPI = 100;
    dm.MaterialCode = 0;
}

// The sample artwork: a filled square and a stroked frame.
std::vector<engine::PageItem> SampleArtwork() {
    return {
        {engine::PageItem::FillRect, 0x000000, {{20, 20}, {80, 80}}},
        {engine::PageItem::StrokePath, 0xFF0000, {{10, 10}, {190, 10}, {190, 390}, {10, 390}}, 0, true},
    };
}

// Replays the artwork through the driver's drawing hooks; until those draw,
// pen 1 is marked as used in every preview band, as they would mark it, so
// that the driver sends the page rather than its empty-page notice.
engine::BandPainter SamplePainter(const engine::LoadedDriver& driver,
                                  std::shared_ptr<engine::ReplayCounts> counts) {
    engine::BandPainter replay =
        engine::ReplayPage(SampleArtwork(), engine::DriverDrawingHooks(driver), counts);
    return [replay](SURFOBJ* surface, DHPDEV dhpdev, POINTL origin, SIZEL band) {
        replay(surface, dhpdev, origin, band);
        auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
        if (!pdev->bs.bPreviewPass) return;
        *PenUsageSlot(*pdev, PhysicalBandIndex(CurrentBandPage(*pdev), pdev->bs.iBandCode), 1) = 1;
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
    if (!path.StartDoc(kJobId, L"Sample page", error)) return Fail(error);
    {
        engine::EngineJob job(driver);
        if (!job.Enable(reinterpret_cast<DEVMODEW*>(&settings), path.Printer()))
            return Fail("the driver refuses the device settings");
        if (!job.StartDoc(L"Sample page", kJobId)) return Fail("the driver refuses the document");
        for (int page = 0; page < kPages; ++page)
            if (job.PlayPage(SamplePainter(driver, drawing)) <= 0) return Fail("the driver played no band");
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
    PrintSummary(to, job, KlvEngineSpooledSize(), KlvEngineWriteCount(), *drawing);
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
