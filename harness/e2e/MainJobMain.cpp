// The main job through the real programs only: the control panel
// zrvcontrol.exe runs as the user has it running, the stand-in engraver
// klvsim.exe is plugged in (found through the registry and announced as a
// USB device) and the panel connects to it; the sample document is printed
// through the graphics driver, the spooler stand-in, the port monitor and
// zrvsignal into the panel's queue; the main view's Estimate View (the
// sheet opened with a tray click) estimates it; the engraver's START key
// starts it, its PAUSE key pauses it and, once the head is home, resumes it
// (each key pressed once, when the panel takes it: a press the engraver
// does not answer fails the run), and it runs to completion on the
// engraver's clock (real time sped up). What the laser burnt is held
// against the page; a picture of the panel during the run is taken (its
// preview, zoomed to the job with a click, draws the part already sent);
// the job's run time and stored estimate are read back; then the engraver is pulled out
// and the panel closed. Tells each step and the figures (to the file named
// with --summary, else among the traces on the standard output); exit code
// 0 only when every step worked.
//
//   e2e_main_job [--speed factor] [--summary file]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Control/queue/JobQueue.h"
#include "common/base/Utf16.h"
#include "common/protocol/JobArrivalProtocol.h"
#include "common/settings/DevModeSettings.h"
#include "harness/e2e/BurntPage.h"
#include "harness/e2e/DesktopRun.h"
#include "harness/e2e/EngraverProcess.h"
#include "harness/e2e/EngraverReport.h"
#include "harness/e2e/JobFileSummary.h"
#include "harness/e2e/PanelWindows.h"
#include "harness/e2e/PrintPath.h"
#include "harness/e2e/QueueReadBack.h"
#include "harness/e2e/RunSummary.h"
#include "harness/e2e/SamplePrinter.h"
#include "harness/pictures/TaskBarDesktop.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"
#include "harness/usbstack/LoadIntoProcess.h"

// The job processor, the planners and the control panel print their traces
// to the standard output, which scripts/run keeps in its log: this
// program's own lines go through Say, a printf here would hide among them.
#pragma GCC poison printf fprintf

namespace {

using namespace klv;
using namespace klv::e2e;

// Room for the control panel's sheet, which fills the work area.
constexpr wchar_t kDesktopSize[] = L"1024x768";
constexpr wchar_t kPrinter[] = L"Engraver";
// The engraver: a model 38 (the "00c5" product), the printer set up for it.
constexpr wchar_t kModel[] = L"ZRV9.150D";
constexpr wchar_t kProductId[] = L"00c5";
constexpr int32_t kModelCode = 38;
// Its X travel (its field's width): homed, it stands at the right end.
constexpr int32_t kFieldWidthMils = 36000;
constexpr unsigned kPort = 1;
constexpr wchar_t kUsbPort[] = L"0,4294967295,ZRV";
constexpr int kPages = 1;
// The sample at a resolution the job run plans (two motor steps a pixel).
constexpr int32_t kEngraveDpi = 500;
constexpr int32_t kEngravePageWidth = kSamplePageWidth * kEngraveDpi / kSampleDpi;
constexpr int32_t kEngravePageLines = kSamplePageLines * kEngraveDpi / kSampleDpi;
// The burnt picture must cover this share of what the job burns, with at
// most this share of its burns where the job has none.
constexpr double kLeastCovered = 0.97;
constexpr double kMostStray = 0.03;
// The pictures the run leaves in its working folder.
constexpr wchar_t kPagePicture[] = L"main-job-page-1.png";    // what the job says
constexpr wchar_t kBurntPicture[] = L"main-job-burnt-1.png";  // what the laser burnt
constexpr wchar_t kPanelPicture[] = L"main-job-panel.png";    // the desktop during the run
// The engraver runs its moves this many times faster than real time.
constexpr double kDefaultSpeed = 8;

// Time limits, ms.
constexpr DWORD kWholeRunMs = 300000;          // everything inside the desktop
constexpr DWORD kAnswerMs = 20000;             // one answer of the engraver program
constexpr DWORD kConnectMs = 60000;            // the panel connects after the arrival
constexpr DWORD kSettleAfterConnectMs = 2000;  // the machine thread reaches its main loop
constexpr DWORD kKeyTakenMs = 15000;           // a key press shows on the engraver (lead-in moves first)
constexpr DWORD kPauseDebounceMs = 2000;       // the panel drops a pause this soon after a start
constexpr DWORD kPauseMarginMs = 1000;
constexpr DWORD kHomeMs = 60000;  // the head goes home after the halt, on the sped-up clock
// Positioning commands (202) of the move home after a stop: one before it,
// one once it is over, after which the machine is stopped and resumes.
constexpr unsigned long kMoveHomePositionings = 2;
// The picture of the run, taken before the pause: a good part of the page sent.
constexpr DWORD kPictureAfterStartMs = 2500;
// The picture is taken again, for at most this long, until it shows one of
// the status strip's lights lit (each lights 250 ms at a time).
constexpr DWORD kLitLightPictureMs = 4000;
constexpr DWORD kPictureAgainMs = 40;
// The whole page at the default speed, and more; slower engravers get longer.
constexpr DWORD kCompleteMs = 180000;
constexpr DWORD kPollMs = 200;
constexpr DWORD kUsbStackLoadMs = 10000;

// Whether the picture shows a lit light of the status strip: a pixel of the
// receive light's green or the transmit light's amber centre in the lower
// left of the desktop (the lights stand left under the view page; the
// run-time field's green is at the top).
bool ShowsALitLight(const test::WindowPicture& picture) {
    constexpr int kLightsRight = 120;
    constexpr int kTaskBarHeight = 24;
    for (int y = picture.height / 2; y < picture.height - kTaskBarHeight; ++y) {
        for (int x = 0; x < kLightsRight && x < picture.width; ++x) {
            const uint32_t p = picture.At(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if ((g >= 0xF0 && r <= 0x70 && b <= 0x70) || (r >= 0xF0 && g >= 0xC0 && b <= 0x50)) return true;
        }
    }
    return false;
}

// The desktop during the run, with a light lit when one lights in time.
bool SavePanelPicture(const std::wstring& path) {
    test::WindowPicture picture;
    const DWORD start = GetTickCount();
    do {
        if (!test::TakeWindowPicture(GetDesktopWindow(), picture)) return false;
        if (ShowsALitLight(picture)) break;
        Sleep(kPictureAgainMs);
    } while (GetTickCount() - start < kLitLightPictureMs);
    return test::SavePng(picture, path.c_str());
}

// The control panel's main view, as the operator reaches it (PanelWindows).
constexpr DWORD kEstimateMs = 120000;  // the estimate plans the whole page

// Estimate View's estimate of the selected job: the time it shows once it
// has ended ("h:mm:ss"); empty on failure, with the reason.
std::wstring EstimateFromTheMainView(std::string& error) {
    const HWND page = OpenMainView(error);
    if (page == nullptr) return {};
    ChooseViewMode(page, kEstimateViewItem);
    const HWND startButton = GetDlgItem(page, kEstimateStart);
    const HWND time = GetDlgItem(page, kEstimateTime);
    if (!IsWindowVisible(startButton) || !IsWindowVisible(time)) {
        error = "Estimate View did not show its Start and its time";
        return {};
    }
    const std::wstring startCaption = WindowText(startButton);
    SendMessageW(startButton, BM_CLICK, 0, 0);
    // Running, the button reads Cancel; once the estimate has ended, Start again.
    const DWORD began = GetTickCount();
    bool ended = false;
    while (!ended && GetTickCount() - began < kEstimateMs) {
        Sleep(kPollMs);
        ended = WindowText(startButton) == startCaption;
    }
    const std::wstring shown = WindowText(time);
    ChooseViewMode(page, kBasicViewItem);  // the start key works from Basic View
    // A left click in the preview zooms it to the job's content, so that
    // the picture during the run shows the part already sent at a size one
    // can see on the engraver's 36-inch field.
    ClickMiddle(GetDlgItem(page, kPreviewControl));
    if (!ended) {
        error = "the estimate did not end within " + std::to_string(kEstimateMs / 1000) + " s";
        return {};
    }
    return shown;
}

int Fail(const std::string& message) {
    Say("main job: FAILED: %s\n", message.c_str());
    return 1;
}

std::string Narrow(const std::wstring& text) {
    return ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text.c_str()), text.size()));
}

std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

BOOL ToPort(void* context, const void* data, DWORD size) {
    return static_cast<PrintPath*>(context)->Write(data, size) ? TRUE : FALSE;
}

void EngravePageSettings(EngraverDevMode& dm) {
    SamplePageSettings(dm);
    dm.DPI = dm.LPI = kEngraveDpi;
}

// The info file the panel's queue wrote for the job.
std::wstring QueuedInfoFile() {
    const std::wstring folder = PrintPath::SpoolFolder();
    WIN32_FIND_DATAW entry;
    UniqueFindHandle search(FindFirstFileW((folder + L"~KLV*.DAT").c_str(), &entry));
    return search ? folder + entry.cFileName : std::wstring();
}

int32_t StoredRunTime(const std::wstring& infoFile) {
    return static_cast<int32_t>(GetPrivateProfileIntW(L"PRINTJOB", L"Timer", 0, infoFile.c_str()));
}

// The job as a second start of the queue reads it back once the panel has closed.
struct StoredJob {
    std::wstring printFile;
    int32_t runTimeMs = 0;
    int32_t estimate = 0;
};

bool ReadStoredJob(StoredJob& job, std::string& error) {
    return ReadTheOneQueuedJob(
        [&](JobQueue&, const PrintJob& stored) {
            const std::u16string file = stored.GetPrintFile();
            job.printFile.assign(file.begin(), file.end());
            job.runTimeMs = stored.GetTimer();
            job.estimate = stored.GetEstimatedTime();
        },
        error);
}

class MainJob {
public:
    explicit MainJob(double speed) : speed_(speed) {}
    int Run();

private:
    int Finish(int code);

    double speed_;
    test::TestFolder work_{L"main-job"};
    PrintPath path_;
    EngraverProcess engraver_;
};

int MainJob::Run() {
    std::string error;
    // The control panel, running as the user has it, and the USB stack's
    // part for an engraver that lives in another program.
    if (!path_.Open(work_.Path(), kPrinter, kModel, kPort, kUsbPort, error)) return Fail(error);
    if (!usb::LoadIntoProcess(path_.PanelProcess(), ProgramFolder() + L"\\klvusbstack.dll", kUsbStackLoadMs))
        return Fail("the USB stack's stand-in cannot be loaded into the control panel");
    Say("panel        zrvcontrol.exe runs in its tray\n");

    // The engraver is plugged in.
    const std::wstring prefix = L"klvmain" + std::to_wstring(GetCurrentProcessId());
    wchar_t speedText[32];
    swprintf(speedText, 32, L"%g", speed_);
    const std::wstring options =
        L"--prefix " + prefix + L" --product-id " + kProductId + L" --model " + std::to_wstring(kModelCode) +
        L" --speed " + speedText + L" --no-rotary --homed --field-width " + std::to_wstring(kFieldWidthMils) +
        L" --announce " + reinterpret_cast<const wchar_t*>(protocol::kPanelWindowClass);
    if (!engraver_.Start(ProgramFolder() + L"\\klvsim.exe", options, error)) return Fail(error);
    // The engraver program's own greeting goes with the traces.
    std::fputs((engraver_.Greeting() + "\n").c_str(), stdout);
    if (!WaitForEngraver(engraver_, kConnectMs, [](const EngraverReport& r) { return r.connected; }))
        return Finish(
            Fail("the control panel did not connect to the engraver after its arrival (the engraver's "
                 "last " +
                 LastReport(engraver_) + ")"));
    Sleep(kSettleAfterConnectMs);
    Say("engraver     klvsim.exe plugged in (product %s, model %d, moves %g times real time); the panel "
        "found it and connected\n",
        Narrow(kProductId).c_str(), kModelCode, speed_);

    // The sample printed.
    EngraverDevMode settings{};
    if (!path_.StoreSettings(settings, EngravePageSettings, error)) return Finish(Fail(error));
    SamplePrinter printer;
    if (!printer.Load()) return Finish(Fail("cannot load and enable KLV2000.dll"));
    if (!path_.StartDoc(kSampleJobId, L"Sample page", error)) return Finish(Fail(error));
    if (!printer.Print(settings, path_.Printer(), kPages, ToPort, &path_, error)) return Finish(Fail(error));
    if (!path_.EndDoc(error)) return Finish(Fail(error));
    if (!path_.JobMarkedSent(kSampleJobId)) return Finish(Fail("the monitor did not mark the job as sent"));
    const std::wstring infoFile = QueuedInfoFile();
    if (infoFile.empty()) return Finish(Fail("the control panel's queue holds no job"));
    Say("printed      the sample at %d dpi through KLV2000, the spooler stand-in, KLVMON and zrvsignal; "
        "the panel queued it as %s\n",
        kEngraveDpi, Narrow(infoFile.substr(infoFile.find_last_of(L'\\') + 1)).c_str());

    // The estimate, from the main view's Estimate View.
    const std::wstring estimateShown = EstimateFromTheMainView(error);
    if (estimateShown.empty()) return Finish(Fail(error));
    Say("estimated    Estimate View of the main view: Start, and once the estimate ended it shows %s\n",
        Narrow(estimateShown).c_str());

    // START on the engraver's front panel, once: the laser starts burning.
    EngraverReport idle;
    if (!Report(engraver_, idle)) return Finish(Fail("the engraver program does not answer"));
    if (!Press(engraver_, "start")) return Finish(Fail("the engraver program took no START key"));
    if (!WaitForEngraver(engraver_, kKeyTakenMs,
                         [&](const EngraverReport& r) { return r.laser > idle.laser; }))
        return Finish(
            Fail("the job did not start: START was pressed once on the engraver's front panel, but the "
                 "engraver burnt nothing (" +
                 LastReport(engraver_) + ")"));
    const DWORD startTick = GetTickCount();
    const double idleAtStart = IdleMs(engraver_);
    Say("started      START on the engraver's front panel: the panel started the job, the laser burns\n");
    Sleep(kPictureAfterStartMs);
    const std::wstring picture = CurrentFolder() + L"\\" + kPanelPicture;
    if (!SavePanelPicture(picture)) return Finish(Fail("cannot take the picture of the control panel"));

    // PAUSE: the engraver stops and stands still; PAUSE again: it burns on.
    const DWORD sinceStart = GetTickCount() - startTick;
    if (sinceStart < kPauseDebounceMs + kPauseMarginMs) Sleep(kPauseDebounceMs + kPauseMarginMs - sinceStart);
    if (StoredRunTime(infoFile) > 0) return Finish(Fail("the job ended before it could be paused"));
    EngraverReport running;
    if (!Report(engraver_, running)) return Finish(Fail("the engraver program does not answer"));
    const double idleAtPause = IdleMs(engraver_);
    if (!Press(engraver_, "pause")) return Finish(Fail("the engraver program took no PAUSE key"));
    if (!WaitForEngraver(engraver_, kKeyTakenMs,
                         [&](const EngraverReport& r) { return r.halts > running.halts; }))
        return Finish(Fail("the engraver was not halted on PAUSE (" + LastReport(engraver_) + ")"));
    // The halt ends the burning at once; the head then travels home. A paused
    // job resumes only from a stopped machine, which it is once the move home
    // is over: the operator resumes then (earlier, the panel refuses).
    EngraverReport still;
    if (!WaitForStandStill(engraver_, kKeyTakenMs, still))
        return Finish(Fail("the engraver did not stop burning on PAUSE (" + LastReport(engraver_) + ")"));
    Say("paused       PAUSE on the engraver: the panel paused the job, the laser stopped (the laser went on "
        "or off %lu times so far)\n",
        still.laser);
    EngraverReport home;
    if (!WaitForEngraver(engraver_, kHomeMs, [&](const EngraverReport& r) {
            return r.positionings >= running.positionings + kMoveHomePositionings && r.queued == 0;
        }))
        return Finish(Fail("the head did not go home after the pause (" + LastReport(engraver_) + ")"));
    if (!Report(engraver_, home)) return Finish(Fail("the engraver program does not answer"));
    if (home.laser != still.laser) return Finish(Fail("the engraver burnt on its way home"));
    Say("home         the head went home, the machine is stopped\n");
    if (!Press(engraver_, "pause")) return Finish(Fail("the engraver program took no PAUSE key"));
    if (!WaitForEngraver(engraver_, kKeyTakenMs,
                         [&](const EngraverReport& r) { return r.laser > home.laser; }))
        return Finish(
            Fail("the job did not resume: PAUSE was pressed once with the head home, but the "
                 "engraver burnt nothing (" +
                 LastReport(engraver_) + ")"));
    const double idleAtResume = IdleMs(engraver_);
    Say("resumed      PAUSE again: the panel resumed the job, the laser burns on\n");

    // Completion: the panel stores the run time, the engraver has nothing left.
    const DWORD waitStart = GetTickCount();
    bool complete = false;
    const DWORD completeMs =
        static_cast<DWORD>(kCompleteMs * (speed_ < kDefaultSpeed ? kDefaultSpeed / speed_ : 1));
    while (!complete && GetTickCount() - waitStart < completeMs) {
        Sleep(kPollMs);
        EngraverReport now;
        complete = StoredRunTime(infoFile) > 0 && Report(engraver_, now) && now.queued == 0;
    }
    if (!complete)
        return Finish(Fail("the job did not complete within " + std::to_string(completeMs / 1000) + " s"));
    const double wallSeconds = (GetTickCount() - startTick) / 1000.0;
    // The engraver's dry time while the job ran: the pause and the move home
    // are the operator's, not the link's.
    const double idleAtEnd = IdleMs(engraver_);
    if (idleAtStart < 0 || idleAtPause < 0 || idleAtResume < 0 || idleAtEnd < 0)
        return Finish(Fail("the engraver program does not say how long it stood idle"));
    const double idleSeconds = (idleAtPause - idleAtStart + idleAtEnd - idleAtResume) / 1000.0 / speed_;
    std::string idles;
    engraver_.Ask("idles", idles, kAnswerMs);
    // The engraver refuses what a real one would; the run sent none of it.
    const std::string account = LastReport(engraver_);
    if (account.find(" refused=0") == std::string::npos) {
        std::string refusals;
        engraver_.Ask("refusals", refusals, kAnswerMs);
        return Finish(
            Fail("the engraver refused what the control panel sent (" + account + "): " + refusals));
    }

    // What the laser burnt.
    const std::wstring burns = work_.Path() + L"\\burns.bin";
    std::string answer;
    if (!engraver_.Ask("burns " + Narrow(burns), answer, kAnswerMs) || answer.rfind("ok", 0) != 0)
        return Finish(Fail("the engraver program did not write what it burnt: " + answer));

    // The engraver pulled out; the panel lets go of it and is closed.
    if (!engraver_.Ask("remove", answer, kAnswerMs) || answer.rfind("ok removed, 1 ", 0) != 0)
        return Finish(Fail("the control panel was not told of the engraver's removal: " + answer));
    if (!engraver_.Close()) return Finish(Fail("the engraver program did not end cleanly"));
    if (!path_.StopPanel()) return Fail("the control panel did not end by itself when closed");
    Say("closed       the engraver pulled out, the panel let go of it and ended\n");

    StoredJob stored;
    if (!ReadStoredJob(stored, error)) return Fail(error);
    e2e::JobSummary job;
    if (!e2e::SummarizeJobFile(Narrow(stored.printFile), job, error)) return Fail(error);
    if (job.pages.empty()) return Fail("the job has no page");
    BurntPage burnt;
    const std::string said = Narrow(CurrentFolder() + L"\\" + kPagePicture);
    const std::string drawn = Narrow(CurrentFolder() + L"\\" + kBurntPicture);
    if (!CompareBurntPage(burns, Narrow(stored.printFile), job.pages[0].offset, job.pages[0].length,
                          kEngraveDpi, kEngravePageWidth, kEngravePageLines, said, drawn, burnt, error))
        return Fail(error);

    Say("run time     %.1f s stored by the panel (%.1f s on the wall, paused included); the engraver ran "
        "%llu move packets, %.1f s of its own time at %g times real time\n",
        stored.runTimeMs / 1000.0, wallSeconds, static_cast<unsigned long long>(burnt.movePackets),
        burnt.engraverSeconds, speed_);
    const double ownSeconds = burnt.engraverSeconds / speed_;
    Say("idle         %.2f s: the engraver's queue stood dry while the job ran (pause and move home "
        "left out), %.1f %% of the run time; its own time is %.1f s at this pace (its moves during the "
        "pause included), the run time %+.1f %% against it\n"
        "             by the command before each dry spell (opcode, times, ms of its clock): %s\n",
        idleSeconds, 100 * idleSeconds / (stored.runTimeMs / 1000.0), ownSeconds,
        100 * (stored.runTimeMs / 1000.0 / ownSeconds - 1), idles.c_str());
    Say("estimate     %.1f s stored for the job by the main view's estimate (%s shown)\n",
        stored.estimate / 1000.0, Narrow(estimateShown).c_str());
    Say("burnt        %zu of the job's pixels, %.1f %% of them covered, %.1f %% of the burns stray\n",
        burnt.agreement.expected, 100 * burnt.agreement.covered, 100 * burnt.agreement.stray);
    Say("pictures     %s: what the job says\n             %s: what the laser burnt\n"
        "             %s: the control panel during the run\n",
        Narrow(kPagePicture).c_str(), Narrow(kBurntPicture).c_str(), Narrow(kPanelPicture).c_str());
    if (stored.runTimeMs <= 0) return Fail("the panel stored no run time");
    if (stored.estimate <= 0) return Fail("the panel stored no estimate");
    if (burnt.agreement.covered < kLeastCovered || burnt.agreement.stray > kMostStray)
        return Fail("the burnt picture does not match the page");
    Say("main job: OK\n");
    return 0;
}

// A failure after the engraver was plugged in: it is pulled out, so that
// the panel lets go of it before it is closed.
int MainJob::Finish(int code) {
    engraver_.Close();
    path_.StopPanel();
    return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const DesktopRun run{"usage: e2e_main_job [--speed factor] [--summary file]",
                         kDefaultSpeed,
                         kDesktopSize,
                         kWholeRunMs,
                         Fail,
                         [](double speed) { return MainJob(speed).Run(); }};
    return RunOnTaskBarDesktop(argc, argv, run);
}
