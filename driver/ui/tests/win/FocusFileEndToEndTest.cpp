// End to end: on a class-8 printer's field view page a click in Focus mode
// prints a "Focus File" job. The page's print calls are the test bed's
// (Wine cannot give a printer device context of our graphics driver); the
// document they describe is played through the real graphics driver on the
// engine harness, written to the engraver's port of the port monitor and
// queued by the control panel, whose queue is read back once it has closed.
#include <gtest/gtest.h>

#include <windows.h>
#include <prsht.h>
#include <winspool.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Control/queue/JobQueue.h"
#include "common/base/Thread.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/ui/FieldView.h"
#include "driver/ui/win/FieldViewIds.h"
#include "driver/ui/win/FocusPrint.h"
#include "harness/e2e/PrintPath.h"
#include "harness/e2e/QueueReadBack.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/engine/PageReplay.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

constexpr wchar_t kPrinter[] = L"Engraver";
constexpr wchar_t kFieldViewModel[] = L"Model 47";
constexpr unsigned kPort = 1;
constexpr wchar_t kUsbPort[] = L"0,4294967295,ZRV";
constexpr DWORD kJobId = 3;
constexpr DWORD kWaitMs = 15000;
constexpr DWORD kPollMs = 20;

// What the page asked of its print calls.
struct Document {
    std::wstring device;
    std::wstring name;
    std::vector<uint8_t> escape;
    int ended = 0;
};
Document gDocument;
HDC const kTestBedDc = reinterpret_cast<HDC>(0x4B4C57);

HDC WINAPI BedCreateDC(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW*) {
    gDocument.device = device ? device : L"";
    return kTestBedDc;
}
int WINAPI BedStartDoc(HDC, const DOCINFOW* document) {
    gDocument.name = document->lpszDocName ? document->lpszDocName : L"";
    return 1;
}
int WINAPI BedExtEscape(HDC, int code, int size, LPCSTR input, int, LPSTR) {
    if (code == PASSTHROUGH)
        gDocument.escape.assign(reinterpret_cast<const uint8_t*>(input),
                                reinterpret_cast<const uint8_t*>(input) + size);
    return 1;
}
int WINAPI BedPage(HDC) { return 1; }
int WINAPI BedEndDoc(HDC) {
    ++gDocument.ended;
    return 1;
}
BOOL WINAPI BedDeleteDC(HDC) { return TRUE; }

const FocusPrintCalls kBedCalls = {BedCreateDC, BedStartDoc, BedExtEscape, BedPage,
                                   BedPage,     BedEndDoc,   BedDeleteDC};

}  // namespace
}  // namespace klv

extern "C" __declspec(dllexport) const klv::FocusPrintCalls* KlvFocusPrintCalls() { return &klv::kBedCalls; }

namespace klv {
namespace {

struct Found {
    HWND window = nullptr;
};

BOOL CALLBACK KeepVisibleSheet(HWND window, LPARAM context) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    reinterpret_cast<Found*>(context)->window = window;
    return FALSE;
}

BOOL CALLBACK KeepFieldViewPage(HWND window, LPARAM context) {
    if (GetDlgItem(window, IDC_FV_FOCUS) == nullptr) return TRUE;
    reinterpret_cast<Found*>(context)->window = window;
    return FALSE;
}

ViewBox ViewOf(HWND page) {
    RECT help{}, xy{}, readout{}, button{}, pageBox{}, client{};
    GetWindowRect(GetDlgItem(page, IDC_FV_FOCUS_HELP), &help);
    GetWindowRect(GetDlgItem(page, IDC_FV_XY_LABEL), &xy);
    GetWindowRect(GetDlgItem(page, IDC_FV_READOUT), &readout);
    GetWindowRect(GetDlgItem(page, IDC_FV_HELP), &button);
    GetWindowRect(page, &pageBox);
    GetClientRect(page, &client);
    return FieldViewBox({help.bottom, xy.top, readout.left, button.left, pageBox.top, client.right}, 4064,
                        3048);
}

BOOL ToPort(void* context, const void* data, DWORD size) {
    return static_cast<e2e::PrintPath*>(context)->Write(data, size) ? TRUE : FALSE;
}

std::vector<uint8_t> FileBytes(const std::wstring& path) {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FocusFileEndToEnd, AClickInFocusModeQueuesTheFocusFileInTheControlPanel) {
    HMODULE host = LoadLibraryW(L"compstui.dll");
    ASSERT_NE(host, nullptr);
    test::TestFolder work(L"focus-e2e");
    std::string error;
    e2e::PrintPath path;
    ASSERT_TRUE(path.Open(work.Path(), kPrinter, kFieldViewModel, kPort, kUsbPort, error)) << error;
    ASSERT_TRUE(KlvSpoolSetDriverUi(kPrinter, L"klv2kui.dll"));
    EngraverDevMode settings{};
    ASSERT_TRUE(path.StoreSettings(
        settings, [](EngraverDevMode&) {}, error))
        << error;
    ASSERT_EQ(settings.Model.UiClass, 8);

    // The operator clicks the middle of the field in Focus mode.
    std::vector<uint8_t> expected;
    std::atomic<bool> returned{false};
    const DWORD uiThread = GetCurrentThreadId();
    Thread acting([&] {
        HWND page = nullptr, sheet = nullptr;
        const DWORD start = GetTickCount();
        while (!returned && page == nullptr && GetTickCount() - start < kWaitMs) {
            Found found;
            EnumThreadWindows(uiThread, KeepVisibleSheet, reinterpret_cast<LPARAM>(&found));
            sheet = found.window;
            Found pageFound;
            if (sheet) EnumChildWindows(sheet, KeepFieldViewPage, reinterpret_cast<LPARAM>(&pageFound));
            page = pageFound.window;
            if (page == nullptr) Sleep(kPollMs);
        }
        if (page == nullptr) return;
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_FV_FOCUS, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_FV_FOCUS)));
        const ViewBox view = ViewOf(page);
        int32_t x = view.left + view.Width() / 2, y = view.top + view.Height() / 2;
        uint8_t bytes[kFocusEscapeSize];
        BuildFocusEscape(FocusTargetOf(view, x, y, 4064, 3048), bytes);
        expected.assign(bytes, bytes + kFocusEscapeSize);
        SendMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    EngraverDevMode out{};
    DocumentPropertiesW(nullptr, path.Printer(), const_cast<wchar_t*>(kPrinter),
                        reinterpret_cast<DEVMODEW*>(&out), nullptr, DM_PROMPT | DM_COPY);
    returned = true;
    acting.Join();
    FreeLibrary(host);
    ASSERT_EQ(gDocument.ended, 1) << "no focus file was printed";
    ASSERT_EQ(gDocument.escape, expected);
    EXPECT_EQ(gDocument.device, kPrinter);

    // The document through the graphics driver to the engraver's port.
    std::vector<uint8_t> spooled;
    {
        engine::LoadedDriver driver;
        ASSERT_TRUE(driver.Load(L"KLV2000.dll"));
        KlvEngineReset();
        KlvEngineSetDocument(gDocument.name.c_str());  // the spooler job's document, as StartDocW named it
        KlvEngineSetWriteSink(ToPort, &path);
        ASSERT_TRUE(path.StartDoc(kJobId, gDocument.name.c_str(), error)) << error;
        {
            engine::EngineJob print(driver);
            ASSERT_TRUE(print.Enable(reinterpret_cast<DEVMODEW*>(&settings), path.Printer()));
            ASSERT_TRUE(print.StartDoc(gDocument.name.c_str(), kJobId));
            const std::vector<uint8_t> data(gDocument.escape.begin() + 2, gDocument.escape.end());
            EXPECT_GT(print.PlayPage(engine::ReplayPage({engine::PassedThrough(data)},
                                                        engine::DriverDrawingHooks(driver))),
                      0);
            EXPECT_TRUE(print.EndDoc());
        }
        spooled.assign(KlvEngineSpooledBytes(), KlvEngineSpooledBytes() + KlvEngineSpooledSize());
        KlvEngineSetWriteSink(nullptr, nullptr);
    }
    ASSERT_TRUE(path.EndDoc(error)) << error;
    EXPECT_TRUE(path.JobMarkedSent(kJobId));

    // The control panel queued it: closed, its queue read back holds the job.
    ASSERT_TRUE(path.StopPanel()) << "the control panel did not end by itself";
    std::u16string name;
    std::wstring printFile;
    ASSERT_TRUE(e2e::ReadTheOneQueuedJob(
        [&](JobQueue&, const PrintJob& job) {
            name = job.GetJobName();
            const std::u16string file = job.GetPrintFile();
            printFile.assign(file.begin(), file.end());
        },
        error))
        << error;
    const std::vector<uint8_t> queued = FileBytes(printFile);
    EXPECT_EQ(queued, spooled) << "the queued stream is what the driver wrote";
    const std::string stream(queued.begin(), queued.end());
    const size_t start = stream.find("<PASSTHROUGH START>");
    ASSERT_NE(start, std::string::npos);
    const size_t end = stream.find("<PASSTHROUGH END>", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(stream.find(std::string(expected.begin() + 2, expected.end()), start), end);
    // The stream names the job by its document ("Focus File" cut or padded
    // to twelve characters and the page number).
    EXPECT_NE(stream.find("Focus File  -01~"), std::string::npos);
    // What the queue shows as the job's name: for this generation-6 stream it
    // is not read from the stream (noted for the control panel's reader).
    std::printf("queued job name: \"%s\"\n", std::string(name.begin(), name.end()).c_str());
}

}  // namespace
}  // namespace klv
