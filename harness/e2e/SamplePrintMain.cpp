// Prints the sample document end to end: the engine harness drives the
// graphics driver, whose spooler writes go through the port monitor to a
// spool file; the monitor signals the control panel zrvcontrol.exe, which queues
// the file in the control panel's job queue and acknowledges (or, with
// --network, the monitor uploads it to the engraver's FTP server that
// harness/ftp/with-ftp-server runs). The queue is then started a second time
// and must find the job again, and the job file is read back: a record stream as the control panel's job
// processor reads it, a legacy command stream (generation 6 and below) as the engraver takes it. A model of
// UI class 11 first runs the materials program (the stand-in klvdb). Prints a summary; exit code 0 only when
// every step worked. The summary lines go to the file named with --summary,
// else among the traces on the standard output.
//
// --all-models prints one page of the sample for every row of the model
// table instead, through the driver alone, and checks each.
#include <windows.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Control/queue/JobQueue.h"
#include "common/base/Utf16.h"
#include "driver/render/BandLoop.h"
#include "driver/render/DeviceRecord.h"
#include "driver/render/Pdev.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/MachineModel.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "harness/e2e/JobFileSummary.h"
#include "harness/e2e/LegacyJobReader.h"
#include "harness/e2e/PageExecution.h"
#include "harness/e2e/PrintPath.h"
#include "harness/e2e/QueueReadBack.h"
#include "harness/e2e/RunSummary.h"
#include "harness/e2e/SampleDocument.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/engine/PageReplay.h"
#include "harness/ftp/TestFtpServer.h"
#include "harness/e2e/SampleEngrave.h"
#include "harness/e2e/SamplePrinter.h"
#include "harness/picture/ScanPicture.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"

// The job processor, the planners and the control panel print their traces
// to the standard output, which scripts/run keeps in its log: this
// program's own lines go through Say, a printf here would hide among them.
#pragma GCC poison printf fprintf

namespace {

using namespace klv;
using namespace klv::e2e;

constexpr wchar_t kPrinter[] = L"Engraver";
constexpr wchar_t kDefaultModel[] = L"BRX6.60";
constexpr unsigned kPort = 1;
constexpr DWORD kJobId = kSampleJobId;
constexpr int kPages = 2;
constexpr wchar_t kUsbPort[] = L"0,4294967295,ZRV";
constexpr wchar_t kFirstRemoteName[] = L"NEWFILE0.TMP";

// What the stand-in materials program answers: the user chose a material.
constexpr char kMaterialAnswer[] =
    "write\n[KLVDB]\r\nExitCode=0\r\nMaterialName=Birch plywood 3 "
    "mm\r\nRasterPower=8000\r\nRasterSpeed=5000\r\n"
    "VectorCutPower=10000\r\nVectorCutSpeed=1000\r\nVectorMarkPower=3000\r\nPrintMode=0\r\nDitherType=0\r\n"
    "ZPosMicronsFromTop=1000\r\n";
constexpr char kMaterialNameRecord[] = "MATERIALNAME(Birch plywood 3 mm)";
constexpr char kMaterialPowerRecord[] = "POWER(80.00)";

// Where the job goes: the control panel on a USB port, or the engraver's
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
    Say("e2e: FAILED: %s\n", message.c_str());
    return 1;
}

bool WriteFileBytes(const std::wstring& path, const void* data, size_t size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    return ok && written == size;
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    uint8_t buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    CloseHandle(file);
    return bytes;
}

// The materials program where the driver looks for it (the program files
// folder is the work folder), answering that the user chose a material.
bool InstallMaterialProgram(const std::wstring& work, std::string& error) {
    const std::wstring folder = work + L"\\KLVDb";
    CreateDirectoryW(folder.c_str(), nullptr);
    if (!CopyFileW((ProgramFolder() + L"\\klvdb.exe").c_str(), (folder + L"\\klvdb.exe").c_str(), FALSE))
        return error = "cannot place klvdb.exe", false;
    if (!WriteFileBytes(folder + L"\\klvdb-script.txt", kMaterialAnswer, sizeof(kMaterialAnswer) - 1))
        return error = "cannot write the materials program's script", false;
    return true;
}

BOOL ToPort(void* context, const void* data, DWORD size) {
    if (static_cast<PrintPath*>(context)->Write(data, size)) return TRUE;
    Say("e2e: the port refused %lu bytes (error %lu)\n", static_cast<unsigned long>(size),
        static_cast<unsigned long>(GetLastError()));
    return FALSE;
}

BOOL ToMemory(void*, const void*, DWORD) { return TRUE; }

// The first model of the table that sends this machine id.
std::string ModelOfMachine(int32_t machineId) {
    for (const MachineModel& model : MachineModelTable)
        if ((model.MachineID & 0xFF) == machineId) return ToUtf8(model.Name);
    return "an unknown model";
}

bool SameBytes(const std::wstring& file, const uint8_t* bytes, size_t size) {
    const std::vector<uint8_t> read = ReadFileBytes(file);
    return read.size() == size && std::equal(bytes, bytes + size, read.begin());
}

// What the second start of the control panel's job queue found.
struct QueuedJob {
    std::wstring infoFile;
    std::wstring printFile;
    std::u16string name;
    int32_t pages = 0;
};

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring FileName(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// The control panel queued the job through its job queue; closed (it must
// end by itself) and the queue started again, the queue reads the job back
// from its info file.
bool FindQueuedJob(PrintPath& path, QueuedJob& found, std::string& error) {
    if (!path.StopPanel()) return error = "the control panel did not end by itself when closed", false;
    std::wstring folder;
    if (!ReadTheOneQueuedJob(
            [&](JobQueue& queue, const PrintJob& job) {
                found.infoFile = Wide(queue.GetInfoFileName(0));
                found.printFile = Wide(job.GetPrintFile());
                found.name = job.GetJobName();
                found.pages = job.GetPageCount();
                folder = Wide(queue.GetFolder());
            },
            error))
        return false;
    if (found.printFile.rfind(folder + L"\\", 0) != 0)
        return error = "the queued job's stream file is not in the queue folder", false;
    return true;
}

// The settings the driver prints with: the stored ones checked as the driver checks them.
EngraverDevMode Effective(const EngraverDevMode& settings) {
    EngraverDevMode dm = settings;
    ValidatePDEV(dm);
    return dm;
}

bool WordArguments(const EngraverDevMode& dm) { return dm.Model.Generation == 5 || dm.Model.Generation == 6; }

// A page's picture, "<prefix><page>.png"; false with `error` set.
bool WritePagePicture(const char* prefix, size_t page, const picture::PageLevels& levels,
                      std::string& error) {
    const std::string name = prefix + std::to_string(page) + ".png";
    if (!picture::WritePng(name, picture::RenderLevels(levels))) return error = "cannot write " + name, false;
    if (levels.polylines.empty())  // a legacy page: its plotter paths are not drawn
        Say("picture      %s: %d raster lines in %zu pens, as the engraver will burn them\n", name.c_str(),
            levels.scanLines, levels.pens.size());
    else
        Say("picture      %s: %d raster lines in %zu pens and %zu polylines, as the engraver will burn and "
            "cut them\n",
            name.c_str(), levels.scanLines, levels.pens.size(), levels.polylines.size());
    return true;
}

// A record stream's pages: read back with the job processor and checked.
// A page run through the control panel's job execution as the job run will
// run it: every SCAN line decoded (and planned where the steps per pixel
// allow), every polyline planned.
bool ExecuteRecordPage(const std::string& file, const e2e::PageSummary& page, size_t number,
                       const picture::PageLevels& levels, std::string& error) {
    e2e::PageExecution run;
    const std::string which = "page " + std::to_string(number);
    if (!e2e::ExecutePage(file, page.offset, page.length, run, error))
        return error = which + ": " + error, false;
    if (levels.scanLines > 0 && run.linesDecoded == 0)
        return error = which + " has no raster line to run", false;
    if (!levels.polylines.empty() && run.paths == 0)
        return error = which + ": no polyline was planned", false;
    if (run.linesPlanned > 0)
        Say("execution    page %zu: %d raster lines and %d paths planned, %llu motor steps\n", number,
            run.linesPlanned, run.paths, static_cast<unsigned long long>(run.steps));
    else
        Say("execution    page %zu: %d raster lines decoded, not planned at %d steps per pixel (the job run "
            "plans 1 or 2); %d paths planned, %llu motor steps\n",
            number, run.linesDecoded, run.stepsPerPixel, run.paths,
            static_cast<unsigned long long>(run.steps));
    return true;
}

bool CheckRecordJob(const std::string& file, const EngraverDevMode& dm, int pages, const char* picturePrefix,
                    e2e::JobSummary& job, std::string& error) {
    job = {};
    if (!e2e::SummarizeJobFile(file, job, error)) return false;
    if (job.pages.size() != static_cast<size_t>(pages))
        return error = "the job file holds " + std::to_string(job.pages.size()) + " pages", false;
    const bool materials = dm.Model.UiClass == kUiClassMaterialDatabase;
    for (size_t i = 0; i < job.pages.size(); ++i) {
        picture::PageLevels levels;
        if (!picture::ReadPageLevels(file, job.pages[i].offset, job.pages[i].length, kSampleDpi, kSampleDpi,
                                     kSamplePageWidth, kSamplePageLines, levels, error))
            return false;
        // The picture comes first: it shows what went wrong when the check fails.
        if (picturePrefix && !WritePagePicture(picturePrefix, i + 1, levels, error)) return false;
        std::string wrong = CheckPage(levels, !materials);
        if (wrong.empty()) wrong = CheckVectors(levels, !materials);
        if (!wrong.empty()) return error = "page " + std::to_string(i + 1) + ": " + wrong, false;
        if (picturePrefix && !ExecuteRecordPage(file, job.pages[i], i + 1, levels, error)) return false;
    }
    return true;
}

// A legacy stream's pages: decoded command by command and checked.
bool CheckLegacyJob(const std::vector<uint8_t>& bytes, const EngraverDevMode& dm, int pages,
                    const char* picturePrefix, std::vector<LegacyPage>& read, std::string& error) {
    if (!ReadLegacyJob(bytes.data(), bytes.size(), WordArguments(dm), read, error)) return false;
    if (read.size() != static_cast<size_t>(pages))
        return error = "the stream holds " + std::to_string(read.size()) + " pages", false;
    for (size_t i = 0; i < read.size(); ++i) {
        // The document's title in 12 characters, and the page number.
        const std::string number = "-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
        const std::string& name = read[i].jobName;
        if (name.size() != 15 || name.rfind("Sample page", 0) != 0 || name.substr(12) != number)
            return error = "page " + std::to_string(i + 1) + " is named " + name, false;
        picture::PageLevels levels;
        if (!ReadLegacyPageLevels(read[i], dm, kSamplePageWidth, kSamplePageLines, levels, error))
            return false;
        if (picturePrefix && !WritePagePicture(picturePrefix, i + 1, levels, error)) return false;
        std::string wrong = CheckPage(levels, true);
        // The thin strokes go as plotter paths after the raster lines.
        if (wrong.empty() && read[i].vectorPaths == 0) wrong = "the thin red and blue strokes are not cut";
        if (!wrong.empty()) return error = "page " + std::to_string(i + 1) + ": " + wrong, false;
    }
    return true;
}

bool HasRecord(const e2e::JobSummary&, const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

void PrintRecordSummary(const e2e::JobSummary& job) {
    Say("job file     %llu bytes, identical to what the driver wrote; %zu pages\n",
        static_cast<unsigned long long>(job.fileBytes), job.pages.size());
    for (size_t i = 0; i < job.pages.size(); ++i) {
        const e2e::PageSummary& p = job.pages[i];
        Say("page %zu       \"%s\" for %s (machine id %d), %d x %d dpi (%d x %d steps per inch / %d, %d), "
            "%u pens, pen %d selected\n",
            i + 1, ToUtf8(p.jobName).c_str(), ModelOfMachine(p.machineId).c_str(), p.machineId,
            p.stepDpi ? p.spiX / p.stepDpi : 0, p.stepLpi ? p.spiY / p.stepLpi : 0, p.spiX, p.spiY, p.stepDpi,
            p.stepLpi, p.penCount, p.lastPen);
        std::string records;
        for (const auto& [name, count] : p.records)
            records += (records.empty() ? "" : ", ") + name + (count > 1 ? " x" + std::to_string(count) : "");
        Say("             %d records: %s\n", p.recordCount, records.c_str());
    }
}

void PrintLegacySummary(const std::vector<LegacyPage>& pages, size_t bytes) {
    Say("job file     %zu bytes of legacy commands, identical to what the driver wrote; %zu pages\n", bytes,
        pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        const LegacyPage& p = pages[i];
        std::string pens;
        for (int32_t pen : p.pens) {
            if (!pens.empty()) pens += ' ';
            pens += std::to_string(pen);
        }
        Say("page %zu       \"%s~\" for %s (machine id %d), %d raster lines, %d vector paths, pen settings "
            "for pens %s\n",
            i + 1, p.jobName.c_str(), ModelOfMachine(p.machineId).c_str(), p.machineId, p.rasterLines,
            p.vectorPaths, pens.c_str());
        std::string commands;
        size_t count = 0;
        for (const auto& [name, n] : p.counts) {
            commands += (commands.empty() ? "" : ", ") + name + (n > 1 ? " x" + std::to_string(n) : "");
            count += static_cast<size_t>(n);
        }
        Say("             %zu commands: %s\n", count, commands.c_str());
    }
}

// The sample at a resolution the job run plans (two motor steps a pixel).
constexpr int32_t kEngraveDpi = 500;
constexpr int32_t kEngravePageWidth = kSamplePageWidth * kEngraveDpi / kSampleDpi;
constexpr int32_t kEngravePageLines = kSamplePageLines * kEngraveDpi / kSampleDpi;
// The burnt picture must cover this share of what the job burns, with at
// most this share of its burns where the job has none.
constexpr double kLeastCovered = 0.97;
constexpr double kMostStray = 0.03;

void EngravePageSettings(EngraverDevMode& dm) {
    SamplePageSettings(dm);
    dm.DPI = dm.LPI = kEngraveDpi;
}

// The first page engraved on the simulator; both pictures left beside each other.
int EngraveFirstPage(const std::string& file) {
    std::string error;
    e2e::JobSummary job;
    if (!e2e::SummarizeJobFile(file, job, error)) return Fail(error);
    if (job.pages.empty()) return Fail("the job has no page");
    const e2e::PageSummary& page = job.pages[0];
    picture::PageLevels levels;
    if (!picture::ReadPageLevels(file, page.offset, page.length, kEngraveDpi, kEngraveDpi, kEngravePageWidth,
                                 kEngravePageLines, levels, error))
        return Fail(error);
    const std::string said = "engrave-page-1.png", burnt = "engraved-page-1.png";
    if (!picture::WritePng(said, picture::RenderLevels(levels))) return Fail("cannot write " + said);
    e2e::EngraveRun run;
    if (!e2e::EngravePage(file, page.offset, page.length, levels, kEngraveDpi, burnt, run, error))
        return Fail(error);
    Say("engraver     page 1 at %d dpi: %llu move packets, %.1f s of engraving on the simulator's clock "
        "in %.1f s (%.0f times real time)\n",
        kEngraveDpi, static_cast<unsigned long long>(run.movePackets), run.plannedSeconds, run.wallSeconds,
        run.wallSeconds > 0 ? run.plannedSeconds / run.wallSeconds : 0.0);
    Say("picture      %s: what the job says; %s: what the laser burnt\n", said.c_str(), burnt.c_str());
    Say("burnt        %zu of the job's pixels, %.1f %% of them covered, %.1f %% of the burns stray\n",
        run.agreement.expected, 100 * run.agreement.covered, 100 * run.agreement.stray);
    if (run.agreement.covered < kLeastCovered || run.agreement.stray > kMostStray)
        return Fail("the burnt picture does not match the job");
    Say("e2e: OK\n");
    return 0;
}

int Run(const Destination& to, const std::wstring& model, const wchar_t* keepJobAs, bool engrave) {
    test::TestFolder work(L"e2e-run");
    std::string error;
    PrintPath path;
    if (!path.Open(work.Path(), kPrinter, model.c_str(), kPort, to.portValue.c_str(), error))
        return Fail(error);
    EngraverDevMode settings{};
    if (!path.StoreSettings(settings, engrave ? EngravePageSettings : SamplePageSettings, error))
        return Fail(error);
    const EngraverDevMode dm = Effective(settings);
    if (FieldView(dm.Model.Name) != std::u16string_view(reinterpret_cast<const char16_t*>(model.c_str())))
        return Fail("the model table has no row " + Narrow(model));
    const bool materials = dm.Model.UiClass == kUiClassMaterialDatabase;
    if (materials && !InstallMaterialProgram(work.Path(), error)) return Fail(error);

    SamplePrinter printer;
    if (!printer.Load()) return Fail("cannot load and enable KLV2000.dll");
    if (!path.StartDoc(kJobId, L"Sample page", error)) return Fail(error);
    if (!printer.Print(settings, path.Printer(), kPages, ToPort, &path, error)) return Fail(error);
    if (!path.EndDoc(error)) return Fail(error);
    if (!path.JobMarkedSent(kJobId)) return Fail("the monitor did not mark the job as sent");

    QueuedJob queued;
    if (!to.network && !FindQueuedJob(path, queued, error)) return Fail(error);
    const std::wstring taken =
        to.network ? test::TestFtpServer::RootFile(kFirstRemoteName) : queued.printFile;
    const uint8_t* spooled = KlvEngineSpooledBytes();
    const size_t size = KlvEngineSpooledSize();
    if (!SameBytes(taken, spooled, size))
        return Fail(to.network ? "the job file the engraver stored differs from what the driver wrote"
                               : "the job file the queue took differs from what the driver wrote");
    // The driver reports only through its messages; a page with artwork has
    // none (an empty page would have shown "Empty File").
    for (const std::wstring& message : path.DriverMessages())
        return Fail("the driver showed " + Narrow(message));

    Say("printer      %s (%s, generation %d) on port ZRV-%u, stand-in spooler\n", Narrow(kPrinter).c_str(),
        Narrow(model).c_str(), dm.Model.Generation, kPort);
    if (materials)
        Say("materials    klvdb ran before the job: \"Birch plywood 3 mm\", pen 1 at 80 %% power, mark and "
            "cut\n");
    Say("driver       %d pages printed, %d writes, %zu bytes to WritePrinter\n", kPages,
        KlvEngineWriteCount(), size);
    Say("drawing      %d drawing calls replayed, %d refused by the driver\n", printer.Drawing().calls,
        printer.Drawing().refused);
    if (to.network) {
        Say("monitor      job landed in KLVPRINTFILE-%u.TMP and was uploaded to the engraver %s\n", kPort,
            Narrow(to.host).c_str());
        Say("engraver     its FTP server stored the job as %s; the spooler job is marked sent\n",
            Narrow(kFirstRemoteName).c_str());
    } else {
        Say("monitor      job landed in KLVPRINTFILE-%u.TMP, zrvsignal signalled the panel\n", kPort);
        Say("panel        queued the file as %s (%s) and acknowledged; the spooler job is marked sent\n",
            Narrow(FileName(queued.infoFile)).c_str(), Narrow(FileName(queued.printFile)).c_str());
        Say("queue        a second start finds the job again: \"%s\", %d pages\n",
            ToUtf8(queued.name).c_str(), queued.pages);
    }
    if (engrave) return EngraveFirstPage(Narrow(taken));
    const std::vector<uint8_t> bytes(spooled, spooled + size);
    const std::string prefix = dm.Model.Generation <= 6 ? "legacy-page-"
                               : materials              ? "material-page-"
                                                        : "sample-page-";
    if (dm.Model.Generation <= 6) {
        std::vector<LegacyPage> pages;
        if (!ReadLegacyJob(bytes.data(), bytes.size(), WordArguments(dm), pages, error)) return Fail(error);
        PrintLegacySummary(pages, size);
        if (!CheckLegacyJob(bytes, dm, kPages, prefix.c_str(), pages, error)) return Fail(error);
    } else {
        e2e::JobSummary job;
        if (!e2e::SummarizeJobFile(Narrow(taken), job, error)) return Fail(error);
        PrintRecordSummary(job);
        if (!to.network && (queued.pages != kPages || queued.name != job.pages[0].jobName))
            return Fail("the queued job's record does not match its job file");
        if (!CheckRecordJob(Narrow(taken), dm, kPages, prefix.c_str(), job, error)) return Fail(error);
        if (materials &&
            (!HasRecord(job, bytes, kMaterialNameRecord) || !HasRecord(job, bytes, kMaterialPowerRecord)))
            return Fail("the job does not carry the material the program chose");
    }
    if (keepJobAs && !CopyFileW(taken.c_str(), keepJobAs, FALSE))
        return Fail("cannot keep a copy of the job file");
    Say("e2e: OK\n");
    return 0;
}

// Every row of the model table prints one page of the sample: the row's own
// record (dual-head rows with two heads, two-beam rows in two-beam mode),
// read back as its generation is read and checked.
int RunAllModels() {
    test::TestFolder work(L"e2e-models");
    std::string error;
    SetEnvironmentVariableW(L"PROGRAMFILES", work.Path().c_str());
    if (!InstallMaterialProgram(work.Path(), error)) return Fail(error);
    GetDesktopWindow();  // the desktop shell the messages and the materials program are started through
    KlvSpoolReset();
    KlvSpoolSetDriverDirectory(work.Path().c_str());
    CreateDirectoryW((work.Path() + L"\\3").c_str(), nullptr);
    const std::wstring messages = work.Path() + L"\\3\\KLVMSG.log";
    if (!CopyFileW((ProgramFolder() + L"\\KLVMSG.exe").c_str(), (work.Path() + L"\\3\\KLVMSG.EXE").c_str(),
                   FALSE))
        return Fail("cannot place KLVMSG.EXE");
    SamplePrinter printer;
    if (!printer.Load()) return Fail("cannot load and enable KLV2000.dll");

    std::map<int32_t, int> byGeneration;
    int twoBeam = 0, materials = 0;
    for (int row = 1; row < kMachineModelCount; ++row) {
        const MachineModel& model = MachineModelTable[row];
        const std::wstring name(reinterpret_cast<const wchar_t*>(model.Name));
        const std::string label = "row " + std::to_string(row) + " (" + ToUtf8(model.Name) + ")";
        KlvSpoolAddPrinter(kPrinter, name.c_str(), L"ZRV-1");
        HANDLE handle = nullptr;
        if (!OpenPrinterW(const_cast<wchar_t*>(kPrinter), &handle, nullptr))
            return Fail(label + ": no printer");
        EngraverDevMode settings{};
        SetDefaultDevMode(handle, &settings);
        settings.Model = model;  // the row itself, also where a lookup by name finds its pair
        settings.DualHeadInstalled =
            row > 1 && model.DualHeadRow == row && MachineModelTable[row - 1].DualHeadRow == row;
        settings.SuperMode = model.TwoBeam && model.Generation <= 6;
        SamplePageSettings(settings);
        DeleteFileW(messages.c_str());
        const bool ok = printer.Print(settings, handle, 1, ToMemory, nullptr, error);
        ClosePrinter(handle);
        if (!ok) return Fail(label + ": " + error);
        const std::vector<uint8_t> bytes = ReadFileBytes(messages);
        if (!bytes.empty()) return Fail(label + ": the driver showed a message");

        const EngraverDevMode dm = Effective(settings);
        const std::vector<uint8_t> job(KlvEngineSpooledBytes(),
                                       KlvEngineSpooledBytes() + KlvEngineSpooledSize());
        if (model.Generation <= 6) {
            std::vector<LegacyPage> pages;
            if (!CheckLegacyJob(job, dm, 1, nullptr, pages, error)) return Fail(label + ": " + error);
        } else {
            const std::wstring file = work.Path() + L"\\job.bin";
            if (!WriteFileBytes(file, job.data(), job.size())) return Fail(label + ": cannot keep its job");
            e2e::JobSummary summary;
            if (!CheckRecordJob(Narrow(file), dm, 1, nullptr, summary, error))
                return Fail(label + ": " + error);
            if (model.UiClass == kUiClassMaterialDatabase && !HasRecord(summary, job, kMaterialNameRecord))
                return Fail(label + ": the job does not carry the material the program chose");
        }
        ++byGeneration[model.Generation];
        twoBeam += settings.SuperMode != 0;
        materials += model.UiClass == kUiClassMaterialDatabase;
    }
    int printed = 0;
    for (const auto& [generation, rows] : byGeneration) {
        Say("generation %d  %2d rows, %s\n", generation, rows,
            generation <= 6 ? "legacy command stream" : "record stream");
        printed += rows;
    }
    Say("two beams     %d rows printed in two-beam mode\n", twoBeam);
    Say("materials     %d rows of UI class 11 printed with the materials program's settings\n", materials);
    Say("e2e: every model prints the sample: %d rows of the model table checked\n", printed);
    return 0;
}

}  // namespace

// Arguments: [--network] [--engrave] [--model <name>] [a path that receives a copy of
// the job file (the job reader's fuzz seeds are made this way)], or
// --all-models alone; and, anywhere, [--summary <file>] for the lines that
// tell the steps, kept apart from the traces.
int wmain(int argc, wchar_t** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::string error;
    if (!TakeSummaryOption(argc, argv, error)) return Fail(error);
    int next = 1;
    if (next < argc && std::wstring(argv[next]) == L"--all-models") return RunAllModels();
    Destination to;
    if (next < argc && std::wstring(argv[next]) == L"--network") {
        ++next;
        if (!test::TestFtpServer::Running()) return Fail("--network needs the FTP server of with-ftp-server");
        test::TestFtpServer::Reset();
        to = NetworkDestination();
    }
    bool engrave = false;
    if (next < argc && std::wstring(argv[next]) == L"--engrave") {
        engrave = true;
        ++next;
    }
    std::wstring model = kDefaultModel;
    if (next + 1 < argc && std::wstring(argv[next]) == L"--model") {
        model = argv[next + 1];
        next += 2;
    }
    return Run(to, model, next < argc ? argv[next] : nullptr, engrave);
}
