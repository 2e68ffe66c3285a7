// The main view's work on a job, end to end through the real programs: the
// control panel zrvcontrol.exe connected to the stand-in engraver klvsim.exe
// plugged in as a USB device, the sample printed into the panel's queue.
//  1. The preview of the job, at full field and zoomed to it, held against
//     what the laser burnt when START ran it: the inked pixels of the
//     preview and the burns drawn at the preview's scale agree.
//  2. Relocate View moves the job's reference point one inch to the right
//     (the field typed and Enter pressed), and the Settings button opens
//     the printer settings library (the tests' own ZRVGUI.DLL), which
//     commits pen 0 at half its power: the job's info file holds both.
//  3. START runs the job again: the laser burns the same picture one inch
//     further right, and the pulses of pen 0 carry the new power.
// Tells each step and the figures (to the file named with --summary, else
// among the traces on the standard output); exit code 0 only when every
// step worked.
//
//   e2e_view_job [--speed factor] [--summary file]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/base/Utf16.h"
#include "common/protocol/JobArrivalProtocol.h"
#include "common/settings/DevModeSettings.h"
#include "harness/e2e/BurnComparison.h"
#include "harness/e2e/DesktopRun.h"
#include "harness/e2e/EngraverProcess.h"
#include "harness/e2e/EngraverReport.h"
#include "harness/e2e/JobFileSummary.h"
#include "harness/e2e/PanelWindows.h"
#include "harness/e2e/PreviewAgreement.h"
#include "harness/e2e/PrintPath.h"
#include "harness/e2e/RunSummary.h"
#include "harness/e2e/SampleDocument.h"
#include "harness/e2e/SamplePrinter.h"
#include "harness/picture/BurnPicture.h"
#include "harness/pictures/TaskBarDesktop.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/settingslib/StandInSettingsLibrary.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"
#include "harness/usbstack/LoadIntoProcess.h"
#include "simulator/program/BurnRecord.h"

// The panel and the job processor print their traces to the standard
// output: this program's own lines go through Say.
#pragma GCC poison printf fprintf

namespace {

using namespace klv;
using namespace klv::e2e;

constexpr wchar_t kDesktopSize[] = L"1024x768";
constexpr wchar_t kPrinter[] = L"Engraver";
constexpr wchar_t kModel[] = L"ZRV9.150D";
constexpr wchar_t kProductId[] = L"00c5";
constexpr int32_t kModelCode = 38;
constexpr int32_t kFieldWidthMils = 36000;
constexpr unsigned kPort = 1;
constexpr wchar_t kUsbPort[] = L"0,4294967295,ZRV";
constexpr int kPages = 1;
constexpr int32_t kEngraveDpi = 500;
constexpr int32_t kEngravePageWidth = kSamplePageWidth * kEngraveDpi / kSampleDpi;
constexpr int32_t kEngravePageLines = kSamplePageLines * kEngraveDpi / kSampleDpi;
constexpr double kDefaultSpeed = 16;

// The relocation typed into Relocate View: one inch to the right, in mils.
constexpr int32_t kRelocationMils = 1000;
constexpr int32_t kMilsPerInch = 1000;
constexpr int32_t kCountsPerMil = 8;  // the engraver's position counts
// The pen whose power the settings library changes, and the share of its
// power it commits (tenths of a percent).
constexpr uint32_t kEditedPen = 0;
constexpr uint32_t kPowerDivisor = 2;

// How well the preview must agree with the burns: their extents within two
// preview pixels, and each inking this share of the other's pixels within
// a pixel. Figures of the runs here: full field 1 px apart, 99.5 % and
// 100 %; zoomed 1 px, 98.5 % and 99.8 %.
constexpr int32_t kMostExtentsApart = 2;
constexpr double kLeastPreviewAgreement = 0.9;
// The relocated burns: within this many pixels of the first run's moved
// one inch (lead-in and tweak along the line, a line across), and covering
// this share of them.
constexpr int32_t kRelocationSlackAlong = 3;
constexpr int32_t kRelocationSlackAcross = 1;
constexpr double kLeastRelocatedCovered = 0.97;
constexpr double kMostRelocatedStray = 0.03;
// The pulses of pen 0's pixels scale with its power within this share
// (pulses are truncated to whole dwell units).
constexpr double kPulseRatioTolerance = 0.02;

// The preview while the job runs: sampled this often, at least this many
// times; a drawing finds the pixels of the page to this share at the end
// (and starts below it); a sample may ink this many pixels fewer than the
// one before (a picture of the screen may catch a drawing half done).
constexpr DWORD kGrowthSampleMs = 1000;
constexpr size_t kLeastGrowthSamples = 3;
constexpr size_t kLeastGrownPercent = 95;
constexpr size_t kPercent = 100;
constexpr size_t kInkNoise = 50;

constexpr wchar_t kFullPreviewPicture[] = L"view-job-preview-full.png";
constexpr wchar_t kZoomedPreviewPicture[] = L"view-job-preview-zoomed.png";
constexpr char kFullPairPicture[] = "view-job-preview-burnt-full.png";
constexpr char kZoomedPairPicture[] = "view-job-preview-burnt.png";
constexpr char kRelocatedPicture[] = "view-job-burnt-relocated.png";

// The second job, printed for the stored-jobs dialog.
constexpr DWORD kSecondJobId = kSampleJobId + 1;
constexpr wchar_t kSecondDocument[] = L"Second sample";

// Where Focus View is clicked: this share across and down the plot (on the
// job's picture, inside the field).
constexpr int32_t kFocusAcrossPercent = 50;
constexpr int32_t kFocusDownPercent = 40;
constexpr int32_t kPercentOfPlot = 100;

// Time limits, ms.
constexpr DWORD kSecondJobMs = 30000;    // the main view counts a job printed
constexpr DWORD kFocusMoveMs = 30000;    // the head reaches the clicked point
constexpr DWORD kHeadStillMs = 1000;     // a head at the point that stood still this long has arrived
constexpr DWORD kHeadStoppedMs = 10000;  // a head elsewhere that stood still this long has stopped
constexpr DWORD kWholeRunMs = 300000;
constexpr DWORD kConnectMs = 60000;
constexpr DWORD kSettleAfterConnectMs = 2000;
constexpr DWORD kPreviewDrawnMs = 30000;  // the full render measures the content
constexpr DWORD kPreviewSettleMs = 1000;  // the paint after the stored zoom reaches the screen
constexpr DWORD kKeyTakenMs = 15000;
constexpr DWORD kCompleteMs = 180000;
constexpr DWORD kSettledRunMs = 5000;  // a run whose laser stood still this long with nothing queued
constexpr DWORD kLibraryOpensMs = 15000;
constexpr DWORD kCommitSavedMs = 15000;
constexpr DWORD kPollMs = 200;
constexpr DWORD kUsbStackLoadMs = 10000;
constexpr UINT kSendMs = 20000;

int Fail(const std::string& message) {
    Say("view job: FAILED: %s\n", message.c_str());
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

// With the raster enhancement on: the job processor builds the raster
// power levels from the pen's power as the job runs (without it, the levels
// of the driver's power table reach the laser as they are).
void EngravePageSettings(EngraverDevMode& dm) {
    SamplePageSettings(dm);
    dm.DPI = dm.LPI = kEngraveDpi;
    dm.Enhanced = 1;
}

std::wstring QueuedInfoFile() {
    const std::wstring folder = PrintPath::SpoolFolder();
    WIN32_FIND_DATAW entry;
    UniqueFindHandle search(FindFirstFileW((folder + L"~KLV*.DAT").c_str(), &entry));
    return search ? folder + entry.cFileName : std::wstring();
}

// A key of the job's info file as whole numbers ("1 2 3 4"); fewer than
// `count` read as a failure.
bool ReadInfoNumbers(const std::wstring& infoFile, const wchar_t* key, long long* values, int count) {
    wchar_t text[256] = {};
    GetPrivateProfileStringW(L"PRINTJOB", key, L"", text, 256, infoFile.c_str());
    const wchar_t* at = text;
    for (int i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        values[i] = std::wcstoll(at, &end, 10);
        if (end == at) return false;
        at = end;
    }
    return true;
}

int32_t StoredRunTime(const std::wstring& infoFile) {
    return static_cast<int32_t>(GetPrivateProfileIntW(L"PRINTJOB", L"Timer", 0, infoFile.c_str()));
}

// Pen n's power as the info file holds it ("PenParamN": air assist, colour,
// mode, power, ...).
constexpr int kPenPowerWord = 3;
bool StoredPenPower(const std::wstring& infoFile, uint32_t pen, long long& power) {
    long long words[kPenPowerWord + 1];
    const std::wstring key = L"PenParam" + std::to_wstring(pen);
    if (!ReadInfoNumbers(infoFile, key.c_str(), words, kPenPowerWord + 1)) return false;
    power = words[kPenPowerWord];
    return true;
}

// The printer settings library the panel loads: the tests' own, found
// through the default value of HKLM "Software\KLVDb" naming this program's
// folder. The object puts back what was there before (a library installed
// in the prefix), or removes the key it made.
class SettingsLibraryKey {
public:
    SettingsLibraryKey() = default;
    SettingsLibraryKey(const SettingsLibraryKey&) = delete;
    SettingsLibraryKey& operator=(const SettingsLibraryKey&) = delete;

    bool Set(const std::wstring& folder) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                            &key, &disposition) != ERROR_SUCCESS)
            return false;
        made_ = disposition == REG_CREATED_NEW_KEY;
        DWORD type = 0, bytes = sizeof before_ - sizeof(wchar_t);
        hadValue_ = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(before_),
                                     &bytes) == ERROR_SUCCESS &&
                    type == REG_SZ;
        set_ = true;
        const LONG written = Write(key, folder.c_str());
        RegCloseKey(key);
        return written == ERROR_SUCCESS;
    }
    ~SettingsLibraryKey() {
        if (!set_) return;
        if (made_) {
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey);
            return;
        }
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        if (hadValue_)
            Write(key, before_);
        else
            RegDeleteValueW(key, nullptr);
        RegCloseKey(key);
    }

private:
    static constexpr wchar_t kKey[] = L"Software\\KLVDb";
    static LONG Write(HKEY key, const wchar_t* folder) {
        return RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                              static_cast<DWORD>((wcslen(folder) + 1) * sizeof(wchar_t)));
    }

    bool set_ = false;
    bool made_ = false;
    bool hadValue_ = false;
    wchar_t before_[MAX_PATH + 1] = {};
};

// The preview control's client area as it is on the screen.
bool TakeClientPicture(HWND window, test::WindowPicture& picture) {
    test::WindowPicture desktop;
    if (!test::TakeWindowPicture(GetDesktopWindow(), desktop)) return false;
    RECT client = {};
    POINT origin = {0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return false;
    picture.width = client.right;
    picture.height = client.bottom;
    if (picture.width <= 0 || picture.height <= 0 || origin.x < 0 || origin.y < 0 ||
        origin.x + picture.width > desktop.width || origin.y + picture.height > desktop.height)
        return false;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[static_cast<size_t>(y) * picture.width + x] =
                desktop.At(origin.x + x, origin.y + y);
    return true;
}

// Waits until the info file's key holds `count` numbers for which `done` holds.
template <typename Done>
bool WaitForInfo(const std::wstring& infoFile, const wchar_t* key, long long* values, int count, DWORD ms,
                 Done done) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (ReadInfoNumbers(infoFile, key, values, count) && done(values)) return true;
        Sleep(kPollMs);
    }
    return false;
}

// The burns of one run: those the record holds beyond the first `from`.
std::vector<sim::Burn> BurnsSince(const sim::BurnRecord& record, size_t from) {
    return std::vector<sim::Burn>(
        record.burns.begin() + static_cast<std::ptrdiff_t>(std::min(from, record.burns.size())),
        record.burns.end());
}

// The burns drawn per page pixel, moved left by `shiftCounts` first.
picture::BurnMap PageBurns(const std::vector<sim::Burn>& burns, int32_t shiftCounts) {
    picture::BurnMap map = picture::EmptyBurnMap(kEngravePageWidth, kEngravePageLines);
    const int32_t countsPerPixel = CountsPerPixel(kEngraveDpi);
    for (const sim::Burn& b : burns)
        picture::AddBurn(map, {b.x - shiftCounts, b.y, b.pulse, b.dwell}, countsPerPixel);
    return map;
}

// The median pulse of the burns on pixels only pen `pen` burns.
uint32_t MedianPenPulse(const std::vector<sim::Burn>& burns, int32_t shiftCounts,
                        const picture::PageLevels& levels, int32_t pen) {
    const int32_t countsPerPixel = CountsPerPixel(kEngraveDpi);
    std::vector<uint32_t> pulses;
    for (const sim::Burn& b : burns) {
        if (b.pulse == 0) continue;
        const int32_t x = (b.x - shiftCounts) / countsPerPixel, y = b.y / countsPerPixel;
        if (x < 0 || y < 0 || x >= levels.width || y >= levels.height || levels.Level(pen, x, y) == 0)
            continue;
        bool alone = true;
        for (const auto& other : levels.pens)
            if (other.first != pen && levels.Level(other.first, x, y) != 0) alone = false;
        if (alone) pulses.push_back(b.pulse);
    }
    if (pulses.empty()) return 0;
    std::nth_element(pulses.begin(), pulses.begin() + static_cast<std::ptrdiff_t>(pulses.size() / 2),
                     pulses.end());
    return pulses[pulses.size() / 2];
}

struct Extents {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
Extents BurntExtents(const std::vector<sim::Burn>& burns) {
    Extents e{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const sim::Burn& b : burns) {
        if (b.pulse == 0) continue;
        e.left = std::min(e.left, b.x);
        e.top = std::min(e.top, b.y);
        e.right = std::max(e.right, b.x);
        e.bottom = std::max(e.bottom, b.y);
    }
    return e;
}

// The stored-jobs dialog: the top-level window holding its job list.
BOOL CALLBACK VisitTopForStoredJobs(HWND top, LPARAM data) {
    if (GetDlgItem(top, kStoredJobsList) == nullptr || !IsWindowVisible(top)) return TRUE;
    *reinterpret_cast<HWND*>(data) = top;
    return FALSE;
}
HWND FindStoredJobsDialog() {
    HWND dialog = nullptr;
    EnumWindows(VisitTopForStoredJobs, reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

// While the job runs the preview draws the part already sent: what it inks
// never shrinks, starts below the whole page and ends as the whole page
// (`whole` inked pixels before the start); the last count is the ended job's.
bool CheckGrowth(const std::vector<size_t>& inked, size_t whole, std::string& error) {
    std::string counts;
    for (size_t n : inked) counts += (counts.empty() ? "" : ", ") + std::to_string(n);
    Say("growing      the preview while the job ran, inked pixels every %.1f s: %s (the whole page %zu)\n",
        kGrowthSampleMs / 1000.0, counts.c_str(), whole);
    if (inked.size() < kLeastGrowthSamples)
        return error = "too few pictures of the preview while the job ran", false;
    for (size_t i = 1; i < inked.size(); ++i)
        if (inked[i] + kInkNoise < inked[i - 1])
            return error = "the preview's drawing shrank while the job ran", false;
    if (inked.front() >= whole * kLeastGrownPercent / kPercent)
        return error = "the preview showed the whole page before the job had run", false;
    if (inked.back() < whole * kLeastGrownPercent / kPercent)
        return error = "the preview did not show the whole page once the job had run", false;
    return true;
}

class ViewJob {
public:
    explicit ViewJob(double speed) : speed_(speed) {}
    int Run();

private:
    int Finish(int code);
    // START pressed and the job run to its end; `timerBefore` is the run
    // time the info file held before. With a preview, the pixels it inks are
    // counted every kGrowthSampleMs while the job runs.
    bool RunJob(int32_t timerBefore, HWND preview, std::vector<size_t>* inked, std::string& error);
    // Focus View: a click at a point of the zoomed preview (showing `shown`)
    // and the head stands there.
    bool FocusOnPreviewPoint(HWND page, HWND preview, const ShownField& shown, std::string& error);
    // The sample printed again as a second job, then Open: the stored-jobs
    // dialog, the other job chosen in its list and Select; the main view
    // shows that job.
    bool SelectWithStoredJobs(HWND page, std::string& error);
    bool SaveBurns(const std::wstring& file, sim::BurnRecord& record, std::string& error);
    // The preview's plot held against the burns, its pair picture written.
    bool ComparePreview(const test::WindowPicture& preview, const ShownField& shown,
                        const std::vector<sim::Burn>& burns, const char* pairPng, const char* what,
                        std::string& error);

    double speed_;
    test::TestFolder work_{L"view-job"};
    PrintPath path_;
    EngraverProcess engraver_;
    SettingsLibraryKey libraryKey_;
    std::wstring infoFile_;
    std::wstring printFile_;  // the job's stream file
    PixelBox plot_;
};

bool ViewJob::RunJob(int32_t timerBefore, HWND preview, std::vector<size_t>* inked, std::string& error) {
    EngraverReport idle;
    if (!Report(engraver_, idle)) return error = "the engraver program does not answer", false;
    if (!Press(engraver_, "start")) return error = "the engraver program took no START key", false;
    if (!WaitForEngraver(engraver_, kKeyTakenMs,
                         [&](const EngraverReport& r) { return r.laser > idle.laser; }))
        return error = "START did not start the job (" + LastReport(engraver_) + ")", false;
    // The end: the panel stores a new run time, or (the same to the
    // millisecond) the laser stood still with nothing left queued.
    const DWORD start = GetTickCount();
    EngraverReport last;
    DWORD stillSince = GetTickCount();
    DWORD sampled = 0;
    test::WindowPicture picture;
    while (GetTickCount() - start < kCompleteMs) {
        Sleep(kPollMs);
        if (inked != nullptr && GetTickCount() - sampled >= kGrowthSampleMs &&
            TakeClientPicture(preview, picture)) {
            inked->push_back(CountInkedPixels(picture, plot_));
            sampled = GetTickCount();
        }
        EngraverReport now;
        if (!Report(engraver_, now)) continue;
        if (now.laser != last.laser || now.queued != 0) stillSince = GetTickCount();
        last = now;
        const int32_t timer = StoredRunTime(infoFile_);
        if (now.queued == 0 &&
            ((timer > 0 && timer != timerBefore) || GetTickCount() - stillSince > kSettledRunMs))
            return true;
    }
    return error = "the job did not complete within " + std::to_string(kCompleteMs / 1000) + " s", false;
}

bool ViewJob::SaveBurns(const std::wstring& file, sim::BurnRecord& record, std::string& error) {
    std::string answer;
    if (!engraver_.Ask("burns " + Narrow(file), answer, kEngraverAnswerMs) || answer.rfind("ok", 0) != 0)
        return error = "the engraver program did not write what it burnt: " + answer, false;
    if (!sim::ReadBurnRecord(file, record)) return error = "the engraver's burn record cannot be read", false;
    return true;
}

bool ViewJob::ComparePreview(const test::WindowPicture& preview, const ShownField& shown,
                             const std::vector<sim::Burn>& burns, const char* pairPng, const char* what,
                             std::string& error) {
    PreviewBurnAgreement agreement;
    if (!ComparePreviewWithBurns(preview, plot_, shown, burns, Narrow(CurrentFolder()) + "\\" + pairPng,
                                 agreement, error))
        return false;
    Say("preview      %s (%d x %d plot pixels, field %d,%d to %d,%d mils): inked %d,%d to %d,%d, burnt %d,%d "
        "to "
        "%d,%d (%d px apart); %.1f %% of the %zu burnt pixels inked, %.1f %% of the %zu inked pixels burnt\n",
        what, plot_.Width(), plot_.Height(), shown.left, shown.top, shown.right, shown.bottom,
        agreement.inked.left, agreement.inked.top, agreement.inked.right, agreement.inked.bottom,
        agreement.burnt.left, agreement.burnt.top, agreement.burnt.right, agreement.burnt.bottom,
        agreement.ExtentsApart(), 100 * agreement.burntOnInk, agreement.burntPixels, 100 * agreement.inkBurnt,
        agreement.inkedPixels);
    if (agreement.inkedPixels == 0 || agreement.burntPixels == 0 ||
        agreement.ExtentsApart() > kMostExtentsApart || agreement.burntOnInk < kLeastPreviewAgreement ||
        agreement.inkBurnt < kLeastPreviewAgreement)
        return error = std::string("the preview ") + what + " does not show what the laser burnt", false;
    return true;
}

bool ViewJob::FocusOnPreviewPoint(HWND page, HWND preview, const ShownField& shown, std::string& error) {
    long homeX = 0, homeY = 0;
    if (!HeadCounts(engraver_, homeX, homeY))
        return error = "the engraver program does not say where its head is", false;
    ChooseViewMode(page, kFocusViewItem);
    const int32_t x = plot_.left + plot_.Width() * kFocusAcrossPercent / kPercentOfPlot;
    const int32_t y = plot_.top + plot_.Height() * kFocusDownPercent / kPercentOfPlot;
    Click(preview, x, y);
    // The point under the cursor, mils, and a preview pixel's width in mils.
    const int64_t shownWidth = int64_t{shown.right} - shown.left,
                  shownHeight = int64_t{shown.bottom} - shown.top;
    const int64_t targetX = shown.left + int64_t{x - plot_.left} * shownWidth / plot_.Width();
    const int64_t targetY = shown.top + int64_t{y - plot_.top} * shownHeight / plot_.Height();
    const int64_t pixelMils = std::max(shownWidth / plot_.Width(), shownHeight / plot_.Height()) + 1;
    // The head has arrived when it stands at the point, or stood still for
    // a while away from home (a go-to moves one axis, then the other, and a
    // busy machine may pause between them: only a long stand counts).
    const auto atPoint = [&](long x, long y) {
        return std::llabs(x - targetX * kCountsPerMil) <= pixelMils * kCountsPerMil &&
               std::llabs(y - targetY * kCountsPerMil) <= pixelMils * kCountsPerMil;
    };
    long atX = homeX, atY = homeY, beforeX = 0, beforeY = 0;
    DWORD stillSince = GetTickCount();
    const DWORD start = GetTickCount();
    bool arrived = false;
    while (!arrived && GetTickCount() - start < kFocusMoveMs) {
        Sleep(kPollMs);
        beforeX = atX;
        beforeY = atY;
        if (!HeadCounts(engraver_, atX, atY)) continue;
        if (atX != beforeX || atY != beforeY) stillSince = GetTickCount();
        const DWORD still = GetTickCount() - stillSince;
        arrived = (atPoint(atX, atY) && still >= kHeadStillMs) ||
                  ((atX != homeX || atY != homeY) && still >= kHeadStoppedMs);
    }
    ChooseViewMode(page, kBasicViewItem);
    Say("focused      Focus View: a click at %d,%d of the zoomed preview, the point %lld,%lld mils; the head "
        "went "
        "from %ld,%ld to %ld,%ld counts (%lld,%lld mils)\n",
        x, y, static_cast<long long>(targetX), static_cast<long long>(targetY), homeX, homeY, atX, atY,
        static_cast<long long>(atX / kCountsPerMil), static_cast<long long>(atY / kCountsPerMil));
    if (!arrived) return error = "a click in Focus View did not move the head", false;
    if (!atPoint(atX, atY)) return error = "the head did not go to the point clicked in Focus View", false;
    return true;
}

bool ViewJob::SelectWithStoredJobs(HWND page, std::string& error) {
    EngraverDevMode settings{};
    if (!path_.StoreSettings(settings, EngravePageSettings, error)) return false;
    SamplePrinter printer;
    if (!printer.Load()) return error = "cannot load and enable KLV2000.dll", false;
    if (!path_.StartDoc(kSecondJobId, kSecondDocument, error)) return false;
    if (!printer.Print(settings, path_.Printer(), kPages, ToPort, &path_, error)) return false;
    if (!path_.EndDoc(error)) return false;
    const HWND number = GetDlgItem(page, kJobNumberField);
    const HWND jobs = GetDlgItem(page, kJobList);
    // The page counts the second job.
    const DWORD printed = GetTickCount();
    std::wstring numberBefore;
    while ((numberBefore = WindowText(number)).find(L'2') == std::wstring::npos &&
           GetTickCount() - printed < kSecondJobMs)
        Sleep(kPollMs);
    const std::wstring jobBefore = WindowText(jobs);
    PostMessageW(GetDlgItem(page, kOpenButton), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    const DWORD opening = GetTickCount();
    while ((dialog = FindStoredJobsDialog()) == nullptr && GetTickCount() - opening < kLibraryOpensMs)
        Sleep(kPollMs);
    if (dialog == nullptr) return error = "Open showed no stored-jobs dialog", false;
    const HWND list = GetDlgItem(dialog, kStoredJobsList);
    const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
    const LRESULT current = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (rows != 2 || current < 0)
        return error = "the stored-jobs dialog lists " + std::to_string(rows) + " jobs, not the 2 queued",
               false;
    const LRESULT other = 1 - current;
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(other), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kStoredJobsList, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    const DWORD selecting = GetTickCount();
    std::wstring numberAfter = numberBefore, jobAfter = jobBefore;
    while ((FindStoredJobsDialog() != nullptr || numberAfter == numberBefore || jobAfter == jobBefore) &&
           GetTickCount() - selecting < kLibraryOpensMs) {
        Sleep(kPollMs);
        numberAfter = WindowText(number);
        jobAfter = WindowText(jobs);
    }
    Say("stored jobs  a second job printed; Open, row %ld of the stored-jobs dialog's %ld chosen and Select: "
        "the "
        "main view went from \"%s\" (%s) to \"%s\" (%s)\n",
        static_cast<long>(other) + 1, static_cast<long>(rows), Narrow(jobBefore).c_str(),
        Narrow(numberBefore).c_str(), Narrow(jobAfter).c_str(), Narrow(numberAfter).c_str());
    if (FindStoredJobsDialog() != nullptr)
        return error = "Select did not close the stored-jobs dialog", false;
    if (numberAfter == numberBefore || jobAfter == jobBefore)
        return error = "the main view does not show the job chosen in the stored-jobs dialog", false;
    return true;
}

int ViewJob::Run() {
    std::string error;
    if (!libraryKey_.Set(ProgramFolder())) return Fail("cannot name the printer settings library's folder");
    if (!path_.Open(work_.Path(), kPrinter, kModel, kPort, kUsbPort, error)) return Fail(error);
    if (!usb::LoadIntoProcess(path_.PanelProcess(), ProgramFolder() + L"\\klvusbstack.dll", kUsbStackLoadMs))
        return Fail("the USB stack's stand-in cannot be loaded into the control panel");
    const std::wstring prefix = L"klvview" + std::to_wstring(GetCurrentProcessId());
    wchar_t speedText[32];
    swprintf(speedText, 32, L"%g", speed_);
    const std::wstring options =
        L"--prefix " + prefix + L" --product-id " + kProductId + L" --model " + std::to_wstring(kModelCode) +
        L" --speed " + speedText + L" --no-rotary --homed --field-width " + std::to_wstring(kFieldWidthMils) +
        L" --announce " + reinterpret_cast<const wchar_t*>(protocol::kPanelWindowClass);
    if (!engraver_.Start(ProgramFolder() + L"\\klvsim.exe", options, error)) return Fail(error);
    std::fputs((engraver_.Greeting() + "\n").c_str(), stdout);
    if (!WaitForEngraver(engraver_, kConnectMs, [](const EngraverReport& r) { return r.connected; }))
        return Finish(
            Fail("the control panel did not connect to the engraver (" + LastReport(engraver_) + ")"));
    Sleep(kSettleAfterConnectMs);
    Say("engraver     klvsim.exe plugged in (model %d, moves %g times real time); the panel connected\n",
        kModelCode, speed_);

    EngraverDevMode settings{};
    if (!path_.StoreSettings(settings, EngravePageSettings, error)) return Finish(Fail(error));
    SamplePrinter printer;
    if (!printer.Load()) return Finish(Fail("cannot load and enable KLV2000.dll"));
    if (!path_.StartDoc(kSampleJobId, L"Sample page", error)) return Finish(Fail(error));
    if (!printer.Print(settings, path_.Printer(), kPages, ToPort, &path_, error)) return Finish(Fail(error));
    if (!path_.EndDoc(error)) return Finish(Fail(error));
    infoFile_ = QueuedInfoFile();
    if (infoFile_.empty()) return Finish(Fail("the control panel's queue holds no job"));
    wchar_t printFileName[MAX_PATH] = {};
    GetPrivateProfileStringW(L"PRINTJOB", L"PrintFile", L"", printFileName, MAX_PATH, infoFile_.c_str());
    printFile_ = printFileName;
    if (printFile_.empty()) return Finish(Fail("the job's info file names no print file"));
    Say("printed      the sample at %d dpi into the panel's queue\n", kEngraveDpi);

    // 1. The preview, at full field and zoomed to the job.
    const HWND page = OpenMainView(error);
    if (page == nullptr) return Finish(Fail(error));
    const HWND preview = GetDlgItem(page, kPreviewControl);
    long long optimal[4] = {};
    if (!WaitForInfo(infoFile_, L"rcZoomOptimal", optimal, 4, kPreviewDrawnMs,
                     [](const long long* r) { return r[2] > r[0] && r[3] > r[1]; }))
        return Finish(Fail("the preview did not draw the job (no measured extents in its info file)"));
    Sleep(kPreviewSettleMs);
    test::WindowPicture full;
    if (!TakeClientPicture(preview, full)) return Finish(Fail("cannot take the picture of the preview"));
    test::SavePng(full, (CurrentFolder() + L"\\" + kFullPreviewPicture).c_str());
    plot_ = FindPreviewPlot(full);
    if (plot_.Empty()) return Finish(Fail("the preview shows no plot"));
    // The whole field in the plot's proportions: the engraver's width.
    const ShownField whole{0, 0, kFieldWidthMils,
                           static_cast<int32_t>(int64_t{kFieldWidthMils} * plot_.Height() / plot_.Width())};
    ClickMiddle(preview);
    long long zoom[4] = {};
    if (!WaitForInfo(infoFile_, L"rcZoom", zoom, 4, kPreviewDrawnMs, [](const long long* r) {
            return r[2] > r[0] && r[3] > r[1] && r[2] - r[0] < kFieldWidthMils;
        }))
        return Finish(Fail("a click in the preview did not zoom it to the job"));
    Sleep(kPreviewSettleMs);
    test::WindowPicture zoomed;
    if (!TakeClientPicture(preview, zoomed)) return Finish(Fail("cannot take the picture of the preview"));
    test::SavePng(zoomed, (CurrentFolder() + L"\\" + kZoomedPreviewPicture).c_str());
    const ShownField shownZoomed{static_cast<int32_t>(zoom[0]), static_cast<int32_t>(zoom[1]),
                                 static_cast<int32_t>(zoom[2]), static_cast<int32_t>(zoom[3])};
    Say("previewed    the main view's preview: the whole field, then zoomed to the job with a click "
        "(%lld,%lld to "
        "%lld,%lld mils)\n",
        zoom[0], zoom[1], zoom[2], zoom[3]);

    // Focus View: a click in the zoomed preview sends the head to the point
    // under the cursor.
    if (!FocusOnPreviewPoint(page, preview, shownZoomed, error)) return Finish(Fail(error));

    // The first run.
    std::vector<size_t> growth;
    if (!RunJob(StoredRunTime(infoFile_), preview, &growth, error)) return Finish(Fail(error));
    const int32_t firstTimer = StoredRunTime(infoFile_);
    sim::BurnRecord record;
    if (!SaveBurns(work_.File(L"burns-1.bin"), record, error)) return Finish(Fail(error));
    const std::vector<sim::Burn> first = record.burns;
    Say("burnt        START: the job ran, %zu burns\n", first.size());
    if (!ComparePreview(full, whole, first, kFullPairPicture, "at full field", error) ||
        !ComparePreview(zoomed, shownZoomed, first, kZoomedPairPicture, "zoomed", error))
        return Finish(Fail(error));
    // The ended job's preview is drawn whole again (from the page once the
    // running part's last drawing is done with).
    const size_t wholeInked = CountInkedPixels(zoomed, plot_);
    const DWORD ended = GetTickCount();
    test::WindowPicture last;
    size_t lastInked = 0;
    do {
        Sleep(kPollMs);
        lastInked = TakeClientPicture(preview, last) ? CountInkedPixels(last, plot_) : 0;
    } while (lastInked < wholeInked * kLeastGrownPercent / kPercent &&
             GetTickCount() - ended < kPreviewDrawnMs);
    growth.push_back(lastInked);
    if (!CheckGrowth(growth, wholeInked, error)) return Finish(Fail(error));

    // 2. Relocated one inch to the right in Relocate View: its x field (the
    // reference point, inches) typed one inch further and Enter pressed.
    ChooseViewMode(page, kRelocateViewItem);
    const HWND xField = GetDlgItem(page, kRelocateXField);
    const std::wstring reference = WindowText(xField);
    const double inches = std::wcstod(reference.c_str(), nullptr);
    wchar_t typed[32];
    swprintf(typed, 32, L"%.3f\"", inches + static_cast<double>(kRelocationMils) / kMilsPerInch);
    SendMessageTimeoutW(xField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed), SMTO_NORMAL, kSendMs,
                        nullptr);
    // Enter in the one-line field, as the field tells its page.
    SendMessageTimeoutW(page, WM_COMMAND, MAKEWPARAM(kRelocateXField, EN_MAXTEXT),
                        reinterpret_cast<LPARAM>(xField), SMTO_NORMAL, kSendMs, nullptr);
    long long relocation[2] = {};
    if (!WaitForInfo(infoFile_, L"Relocation", relocation, 2, kCommitSavedMs,
                     [](const long long* r) { return r[0] == kRelocationMils && r[1] == 0; }))
        return Finish(Fail("Relocate View did not store a relocation of one inch to the right (" +
                           Narrow(reference) + " typed as " + Narrow(typed) + ")"));
    ChooseViewMode(page, kBasicViewItem);
    Say("relocated    Relocate View: the reference point's x %s typed as %s and Enter: relocation %lld,%lld "
        "mils\n",
        Narrow(reference).c_str(), Narrow(typed).c_str(), relocation[0], relocation[1]);

    // Printer settings: the library commits pen 0 at half its power.
    long long oldPower = 0;
    if (!StoredPenPower(infoFile_, kEditedPen, oldPower) || oldPower <= 0)
        return Finish(Fail("the job's info file holds no power for pen 0"));
    const uint32_t newPower = static_cast<uint32_t>(oldPower) / kPowerDivisor;
    const HWND settingsButton = GetDlgItem(page, kSettingsButton);
    PostMessageW(settingsButton, BM_CLICK, 0, 0);
    HWND sheet = nullptr;
    const DWORD opening = GetTickCount();
    while ((sheet = FindWindowW(nullptr, test::kStandInSheetTitle)) == nullptr &&
           GetTickCount() - opening < kLibraryOpensMs)
        Sleep(kPollMs);
    if (sheet == nullptr) return Finish(Fail("the Settings button opened no printer settings library"));
    test::StandInPenPower edit{kEditedPen, newPower};
    COPYDATASTRUCT data{test::kStandInEditPenPower, sizeof edit, &edit};
    DWORD_PTR committed = 0;
    if (!SendMessageTimeoutW(sheet, WM_COPYDATA, reinterpret_cast<WPARAM>(page),
                             reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kSendMs, &committed) ||
        committed != 1)
        return Finish(Fail("the printer settings library did not commit"));
    long long words[kPenPowerWord + 1] = {};
    if (!WaitForInfo(infoFile_, L"PenParam0", words, kPenPowerWord + 1, kCommitSavedMs,
                     [&](const long long* w) { return w[kPenPowerWord] == newPower; }))
        return Finish(Fail("the commit did not reach the job's info file"));
    PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    const DWORD closing = GetTickCount();
    while (!IsWindowEnabled(settingsButton) && GetTickCount() - closing < kLibraryOpensMs) Sleep(kPollMs);
    if (!IsWindowEnabled(settingsButton))
        return Finish(Fail("Settings stayed disabled once the library closed"));
    Say("settings     Printer settings: the library committed pen 0 at %u (it had %lld, tenths of a "
        "percent); the job's info file holds it\n",
        newPower, oldPower);

    // 3. The second run: one inch further right, pen 0 at its new power.
    if (!RunJob(firstTimer, nullptr, nullptr, error)) return Finish(Fail(error));
    if (!SaveBurns(work_.File(L"burns-2.bin"), record, error)) return Finish(Fail(error));
    const std::vector<sim::Burn> second = BurnsSince(record, first.size());
    const std::string refusals = LastReport(engraver_);
    if (refusals.find(" refused=0") == std::string::npos)
        return Finish(Fail("the engraver refused what the control panel sent (" + refusals + ")"));
    // 4. A second job, and Open: the stored-jobs dialog selects the first.
    if (!SelectWithStoredJobs(page, error)) return Finish(Fail(error));

    std::string answer;
    if (!engraver_.Ask("remove", answer, kEngraverAnswerMs) || answer.rfind("ok removed, 1 ", 0) != 0)
        return Finish(Fail("the control panel was not told of the engraver's removal: " + answer));
    if (!engraver_.Close()) return Finish(Fail("the engraver program did not end cleanly"));
    if (!path_.StopPanel()) return Fail("the control panel did not end by itself when closed");

    const std::wstring printFile = printFile_;
    JobSummary summary;
    if (!SummarizeJobFile(Narrow(printFile), summary, error)) return Fail(error);
    if (summary.pages.empty()) return Fail("the job has no page");
    picture::PageLevels levels;
    if (!picture::ReadPageLevels(Narrow(printFile), summary.pages[0].offset, summary.pages[0].length,
                                 kEngraveDpi, kEngraveDpi, kEngravePageWidth, kEngravePageLines, levels,
                                 error))
        return Fail(error);

    const int32_t inchCounts = kRelocationMils * kCountsPerMil;
    const Extents a = BurntExtents(first), b = BurntExtents(second);
    Say("relocated    burnt x %d to %d, y %d to %d counts, then x %d to %d, y %d to %d: %+d and %+d counts "
        "across (one inch: %d), %+d and %+d down\n",
        a.left, a.right, a.top, a.bottom, b.left, b.right, b.top, b.bottom, b.left - a.left,
        b.right - a.right, inchCounts, b.top - a.top, b.bottom - a.bottom);
    // The second run's burns moved back one inch hold the first run's picture.
    const picture::BurnMap before = PageBurns(first, 0), after = PageBurns(second, inchCounts);
    std::vector<uint8_t> burntBefore(before.energy.size());
    for (size_t i = 0; i < burntBefore.size(); ++i) burntBefore[i] = before.energy[i] != 0;
    const picture::BurnAgreement moved =
        picture::CompareBurns(burntBefore, after, kRelocationSlackAlong, kRelocationSlackAcross);
    picture::WritePng(Narrow(CurrentFolder()) + "\\" + kRelocatedPicture, picture::RenderBurns(after));
    Say("relocated    the second run's burns one inch back: %.1f %% of the first run's pixels covered, %.1f "
        "%% "
        "stray\n",
        100 * moved.covered, 100 * moved.stray);
    const int32_t slackCounts = CountsPerPixel(kEngraveDpi) * kRelocationSlackAlong;
    if (std::abs(b.left - a.left - inchCounts) > slackCounts ||
        std::abs(b.right - a.right - inchCounts) > slackCounts || std::abs(b.top - a.top) > slackCounts ||
        std::abs(b.bottom - a.bottom) > slackCounts)
        return Fail("the relocated job did not burn one inch to the right of where it burnt before");
    if (moved.covered < kLeastRelocatedCovered || moved.stray > kMostRelocatedStray)
        return Fail("the relocated job did not burn the same picture");

    const uint32_t pulseBefore = MedianPenPulse(first, 0, levels, static_cast<int32_t>(kEditedPen));
    const uint32_t pulseAfter = MedianPenPulse(second, inchCounts, levels, static_cast<int32_t>(kEditedPen));
    const double expected = static_cast<double>(newPower) / static_cast<double>(oldPower);
    const double ratio = pulseBefore ? static_cast<double>(pulseAfter) / pulseBefore : 0;
    Say("power        pen 0's pulses (median of the pixels only it burns): %u dwell units at power %lld, %u "
        "at "
        "%u: %.3f of before (the power's share %.3f)\n",
        pulseBefore, oldPower, pulseAfter, newPower, ratio, expected);
    if (pulseBefore == 0 || std::abs(ratio - expected) > kPulseRatioTolerance * expected)
        return Fail("the laser's pulses for pen 0 do not carry the committed power");
    Say("pictures     %s and %s: the preview (full field, zoomed) beside the burns at its scale; %s: the "
        "relocated run's burns\n",
        kFullPairPicture, kZoomedPairPicture, kRelocatedPicture);
    Say("view job: OK\n");
    return 0;
}

int ViewJob::Finish(int code) {
    engraver_.Close();
    path_.StopPanel();
    return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const DesktopRun run{"usage: e2e_view_job [--speed factor] [--summary file]",
                         kDefaultSpeed,
                         kDesktopSize,
                         kWholeRunMs,
                         Fail,
                         [](double speed) { return ViewJob(speed).Run(); }};
    return RunOnTaskBarDesktop(argc, argv, run);
}
