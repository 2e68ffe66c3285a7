// The class-12 document sheet as an application opens printing preferences
// (through the spooler stand-in and the property sheet host): its page runs
// the printer settings library from the folder registered under HKLM
// "Software\KLVDb" and presses OK or Cancel on its own sheet. The folder is
// filled per test from the parts beside this program: the slider library,
// a database client that only says where it was loaded from, the tests'
// settings library and the real library's test build.
#include <gtest/gtest.h>

#include <windows.h>
#include <prsht.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/base/Thread.h"
#include "common/jobstream/JobStreamReader.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/PrinterSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/render/BandLoop.h"
#include "driver/render/Pdev.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/settingslib/StandInSettingsLibrary.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv {
namespace {

wchar_t kPrinter[] = L"Engraver";
constexpr wchar_t kLibraryKey[] = L"Software\\KLVDb";
constexpr wchar_t kZrvModel[] = L"ZRV9.150D";  // "ZRVGUI.DLL", machine 38
constexpr wchar_t kKlvModel[] = L"TBR2.30";    // "KLVGUI.DLL"
constexpr DWORD kWaitMs = 15000;
constexpr DWORD kPollMs = 20;
constexpr wchar_t kErrorCaption[] = L"Library Error";
constexpr wchar_t kErrorText[] =
    L"Error loading the KLV GUI library.  The KLV GUI may not be installed on this computer.";

std::wstring Here() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// The parts the build leaves beside this program.
std::wstring Part(const wchar_t* name) { return Here() + L"\\libraryparts\\" + name; }

void SetLibraryFolder(const std::wstring& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLibraryKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void RemoveLibraryFolderValue() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kLibraryKey); }

std::wstring LoadedFrom(const wchar_t* file) {
    wchar_t path[MAX_PATH] = {};
    const std::wstring variable = std::wstring(L"KLV_LOADED_") + file;
    return GetEnvironmentVariableW(variable.c_str(), path, MAX_PATH) ? path : L"";
}

// What the property sheet host logged since it was last asked.
std::wstring SheetLog() {
    using LogFunction = DWORD(WINAPI*)(wchar_t*, DWORD);
    HMODULE host = GetModuleHandleW(L"compstui.dll");
    const auto log =
        host ? reinterpret_cast<LogFunction>(reinterpret_cast<void*>(GetProcAddress(host, "KlvSheetLog")))
             : nullptr;
    if (log == nullptr) return L"(no sheet host)";
    wchar_t text[4096];
    log(text, 4096);
    return text;
}

BOOL CALLBACK KeepStaticText(HWND window, LPARAM context) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpiW(name, L"Static") != 0) return TRUE;
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    auto* texts = reinterpret_cast<std::wstring*>(context);
    *texts += text;
    return TRUE;
}

// A window of the sheet's thread closed, when a test leaves it open.
BOOL CALLBACK CloseWindowOf(HWND window, LPARAM) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// The texts of a box's static controls, run together.
std::wstring BoxText(HWND box) {
    std::wstring texts;
    EnumChildWindows(box, KeepStaticText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

HWND FindVisible(const wchar_t* windowClass, const wchar_t* title) {
    HWND window = FindWindowW(windowClass, title);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// Waits for a window while `until` is false; null after the time limit.
HWND WaitFor(const wchar_t* windowClass, const wchar_t* title, const std::atomic<bool>& until) {
    const DWORD start = GetTickCount();
    while (!until && GetTickCount() - start < kWaitMs) {
        if (HWND window = FindVisible(windowClass, title)) return window;
        Sleep(kPollMs);
    }
    return nullptr;
}

// The tests' library's sheet once the launch has taken it (its window
// shows a moment earlier); null after the time limit.
HWND WaitForStandInSheet(const test::StandInSettingsLibrary& library, const std::atomic<bool>& until) {
    const DWORD start = GetTickCount();
    while (!until && GetTickCount() - start < kWaitMs) {
        if (HWND sheet = library.Sheet()) return sheet;
        Sleep(kPollMs);
    }
    return nullptr;
}

class LibraryLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        host = LoadLibraryW(L"compstui.dll");
        ASSERT_NE(host, nullptr);
        ASSERT_NE(GetProcAddress(host, "KlvSheetLog"), nullptr) << "Wine's compstui was loaded";
        SheetLog();
        SetLibraryFolder(folder.Path());
        for (const wchar_t* name : {L"SLIDER.DLL", L"FBCLIENT.DLL", L"SLIDER.DLL"}) {
            SetEnvironmentVariableW((std::wstring(L"KLV_LOADED_") + name).c_str(), nullptr);
        }
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
        RemoveLibraryFolderValue();
        if (host) FreeLibrary(host);
    }
    // The registered folder with the companions and `library` as `as`.
    void Fill(const wchar_t* library, const wchar_t* as, bool slider = true, bool client = true) {
        if (slider) {
            ASSERT_TRUE(CopyFileW(Part(L"SLIDER.DLL").c_str(), folder.File(L"SLIDER.DLL").c_str(), FALSE));
        }
        if (client) {
            ASSERT_TRUE(
                CopyFileW(Part(L"FBCLIENT.DLL").c_str(), folder.File(L"FBCLIENT.DLL").c_str(), FALSE));
        }
        if (library) {
            ASSERT_TRUE(CopyFileW(Part(library).c_str(), folder.File(as).c_str(), FALSE));
        }
    }
    void Install(const wchar_t* model) {
        if (printer) ClosePrinter(printer);
        printer = nullptr;
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kPrinter, model, L"USB001"));
        ASSERT_TRUE(KlvSpoolSetDriverUi(kPrinter, L"klv2kui.dll"));
        ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
        SetDefaultDevMode(printer, &stored);
        ASSERT_EQ(stored.Model.UiClass, kUiClassSettingsLibrary);
        KlvSpoolSetStored(kPrinter, 2, &stored, sizeof stored);
    }
    // Opens the document sheet on this thread while `user` acts from another;
    // a sheet still open when `user` is done is closed. The answer.
    LONG Open(EngraverDevMode& out, const std::function<void(const std::atomic<bool>& returned)>& user) {
        std::atomic<bool> returned{false};
        const DWORD uiThread = GetCurrentThreadId();
        Thread acting([&] {
            user(returned);
            const DWORD start = GetTickCount();
            while (!returned && GetTickCount() - start < kWaitMs) Sleep(kPollMs);
            if (!returned) {
                stuck = true;
                EnumThreadWindows(uiThread, CloseWindowOf, 0);
            }
        });
        const LONG result = DocumentPropertiesW(nullptr, printer, kPrinter, reinterpret_cast<DEVMODEW*>(&out),
                                                nullptr, DM_PROMPT | DM_COPY);
        returned = true;
        acting.Join();
        return result;
    }
    // The "Library Error" box: its text, and OK pressed.
    std::wstring AnswerLibraryError(const std::atomic<bool>& returned) {
        HWND box = WaitFor(L"#32770", kErrorCaption, returned);
        if (box == nullptr) return L"(no box)";
        const std::wstring text = BoxText(box);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return text;
    }
    EngraverDevMode Stored() {
        EngraverDevMode now{};
        KlvSpoolGetStored(kPrinter, 2, &now, sizeof now);
        return now;
    }

    HMODULE host = nullptr;
    HANDLE printer = nullptr;
    EngraverDevMode stored{};
    test::TestFolder folder{L"klvdb"};
    std::atomic<bool> stuck{false};
};

// The tests' library planned to commit these values.
PrinterSettings Planned(const EngraverDevMode& record) {
    PrinterSettings values{};
    values.Size = kPrinterSettingsSize;
    values.PrintMode = 4;
    values.MaterialCode = 1001;
    values.ImageDensity = 53;
    values.PageWidth = static_cast<uint32_t>(record.dm.dmPaperWidth);
    values.PageHeight = static_cast<uint32_t>(record.dm.dmPaperLength);
    values.VectorXScale = values.VectorYScale = 10000;
    for (PrinterSettingsPen& pen : values.Pens) {
        pen.Speed = 250;
        pen.Power = 640;
        pen.Rate = 400;
        pen.Mode = 1;
    }
    values.Shoulder = record.Shoulder;
    values.Shoulder.ShoulderResourceID = 2105;  // the library's id of the second built-in profile
    return values;
}

// A commit lands in the sheet's record, the stored settings and the
// caller's copy; the block the library received was the driver's record.
TEST_F(LibraryLaunch, ACommitIsStoredAndHandedBack) {
    Fill(L"standin\\ZRVGUI.DLL", L"ZRVGUI.DLL");
    Install(kZrvModel);
    test::StandInSettingsLibrary library;
    ASSERT_TRUE(library.Load(folder.File(L"ZRVGUI.DLL").c_str()));
    library.Reset();
    const PrinterSettings values = Planned(stored);
    library.PlanCommit(&values);
    EngraverDevMode out{};
    const LONG result = Open(out, [&](const std::atomic<bool>& returned) {
        if (WaitForStandInSheet(library, returned) == nullptr) return;
        library.Commit();
        library.Close();
    });
    EXPECT_FALSE(stuck);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(SheetLog(),
              L"page 4096 with callback\nreason 0 1\nreason 1 1\ncallback apply 1 1\nsheet closed 1\n"
              L"reason 3 1\nreason 2 1\n");
    PrinterSettings received{};
    EXPECT_EQ(library.Received(&received), 1);
    EXPECT_EQ(received.DriverMode, kSettingsCallerDriver);
    EXPECT_EQ(received.MachineID, 38u);
    EXPECT_EQ(received.Pens[0].Speed, stored.Pens[0].Speed * 1000 / 10000);
    EXPECT_EQ(LoadedFrom(L"FBCLIENT.DLL"), folder.File(L"FBCLIENT.DLL")) << "only from the registered folder";
    const EngraverDevMode now = Stored();
    for (const EngraverDevMode* record : std::initializer_list<const EngraverDevMode*>{&now, &out}) {
        EXPECT_EQ(record->PrintMode, 4);
        EXPECT_EQ(record->MaterialCode, 1001u);
        EXPECT_EQ(record->Pens[3].Power, 640);
        EXPECT_EQ(record->Pens[3].Speed, 2500u);
        EXPECT_EQ(record->Shoulder.ShoulderResourceID, 20059) << "the driver's own id";
        EXPECT_EQ(record->SettingsDirty, 0);
    }
}

// The library's result 2 leaves the record as it was, even when it wrote
// into the block meanwhile; the sheet is cancelled.
TEST_F(LibraryLaunch, ResultTwoLeavesTheRecordAndCancels) {
    Fill(L"standin\\ZRVGUI.DLL", L"ZRVGUI.DLL");
    Install(kZrvModel);
    test::StandInSettingsLibrary library;
    ASSERT_TRUE(library.Load(folder.File(L"ZRVGUI.DLL").c_str()));
    library.Reset();
    const PrinterSettings values = Planned(stored);
    library.PlanCommit(&values);
    library.PlanResult(2);
    const DWORD writes = KlvSpoolWriteCount(kPrinter, 2);
    EngraverDevMode out{};
    const LONG result = Open(out, [&](const std::atomic<bool>& returned) {
        if (WaitForStandInSheet(library, returned) == nullptr) return;
        library.Commit();
        library.Close();
    });
    EXPECT_FALSE(stuck);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(library.Received(nullptr), 1);
    EXPECT_EQ(KlvSpoolWriteCount(kPrinter, 2), writes);
    EXPECT_EQ(Stored().PrintMode, stored.PrintMode);
    EXPECT_EQ(out.Pens[3].Power, stored.Pens[3].Power);
}

// A second sheet after a commit starts clean and opens the library again.
TEST_F(LibraryLaunch, ASecondSheetAfterACommitOpensTheLibraryAgain) {
    Fill(L"standin\\ZRVGUI.DLL", L"ZRVGUI.DLL");
    Install(kZrvModel);
    test::StandInSettingsLibrary library;
    ASSERT_TRUE(library.Load(folder.File(L"ZRVGUI.DLL").c_str()));
    library.Reset();
    const PrinterSettings values = Planned(stored);
    library.PlanCommit(&values);
    const auto commit = [&](const std::atomic<bool>& returned) {
        if (WaitForStandInSheet(library, returned) == nullptr) return;
        library.Commit();
        library.Close();
    };
    EngraverDevMode out{};
    EXPECT_EQ(Open(out, commit), IDOK);
    EXPECT_EQ(Open(out, commit), IDOK);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(library.Received(nullptr), 2);
}

// A library without the export: Cancel, and no box.
TEST_F(LibraryLaunch, AMissingExportCancelsWithoutABox) {
    Fill(L"FBCLIENT.DLL", L"ZRVGUI.DLL");
    Install(kZrvModel);
    bool boxSeen = false;
    EngraverDevMode out{};
    const LONG result = Open(out, [&](const std::atomic<bool>& returned) {
        while (!returned && !boxSeen) {
            boxSeen = FindVisible(L"#32770", kErrorCaption) != nullptr;
            Sleep(kPollMs);
        }
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(boxSeen);
    EXPECT_FALSE(stuck);
}

// Without the registered folder or any of the three files: the box, then
// Cancel.
TEST_F(LibraryLaunch, AnythingMissingShowsTheLibraryErrorThenCancels) {
    const struct {
        const char* what;
        bool value, slider, client, library;
    } cases[] = {
        {"no registered folder", false, true, true, true},
        {"no slider library", true, false, true, true},
        {"no database client", true, true, false, true},
        {"no settings library", true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestFolder fresh{L"klvdb"};
        Fill(c.library ? L"standin\\ZRVGUI.DLL" : nullptr, L"ZRVGUI.DLL", c.slider, c.client);
        if (!c.value) RemoveLibraryFolderValue();
        Install(kZrvModel);
        std::wstring text;
        EngraverDevMode out{};
        const LONG result =
            Open(out, [&](const std::atomic<bool>& returned) { text = AnswerLibraryError(returned); });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(text, kErrorText);
        EXPECT_FALSE(stuck);
        SetLibraryFolder(folder.Path());
    }
}

// The fault: a missing companion was loaded by its bare name, and the
// printing application's current folder is searched for it.
TEST_F(LibraryLaunch, ASliderLibraryPlantedInTheCurrentFolderIsNeverLoaded) {
    Fill(L"standin\\ZRVGUI.DLL", L"ZRVGUI.DLL", false, true);
    Install(kZrvModel);
    test::TestFolder planted{L"planted"};
    ASSERT_TRUE(CopyFileW(Part(L"FBCLIENT.DLL").c_str(), planted.File(L"SLIDER.DLL").c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(planted.Path().c_str());
    std::wstring text;
    EngraverDevMode out{};
    const LONG result =
        Open(out, [&](const std::atomic<bool>& returned) { text = AnswerLibraryError(returned); });
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(text, kErrorText);
    EXPECT_EQ(LoadedFrom(L"SLIDER.DLL"), L"") << "the planted file ran";
    EXPECT_EQ(GetModuleHandleW(L"SLIDER.DLL"), nullptr);
}

// Both file names of the model table open their library.
TEST_F(LibraryLaunch, EitherLibraryFileNameOpens) {
    const struct {
        const wchar_t* model;
        const wchar_t* file;
    } cases[] = {{kKlvModel, L"KLVGUI.DLL"}, {kZrvModel, L"ZRVGUI.DLL"}};
    for (const auto& c : cases) {
        test::TestFolder fresh{L"klvdb"};
        Fill(L"standin\\ZRVGUI.DLL", c.file);
        Install(c.model);
        bool opened = false;
        EngraverDevMode out{};
        const LONG result = Open(out, [&](const std::atomic<bool>& returned) {
            HWND sheet = WaitFor(nullptr, test::kStandInSheetTitle, returned);
            opened = sheet != nullptr;
            if (sheet) PostMessageW(sheet, WM_CLOSE, 0, 0);
        });
        EXPECT_TRUE(opened) << c.file;
        SheetLog();
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_FALSE(stuck);
    }
}

// Marks pen `pen` as drawn in every preview band, as the drawing calls do
// when a document draws in the pen's colour.
engine::BandPainter DrawPenEverywhere(int32_t pen) {
    return [pen](SURFOBJ*, DHPDEV dhpdev, POINTL, SIZEL) {
        auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
        if (!pdev->bs.bPreviewPass) return;
        const int32_t k = PhysicalBandIndex(CurrentBandPage(*pdev), pdev->bs.iBandCode);
        *PenUsageSlot(*pdev, k, pen) = 1;
    };
}

// Selects the list item whose text is given, as a click would.
bool ChooseItem(HWND page, int listId, const wchar_t* text) {
    const HWND list = GetDlgItem(page, listId);
    const LRESULT item =
        SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (item == LB_ERR) return false;
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return true;
}

// End to end: a class-12 printer's printing preferences open the library's
// sheet; a seeded material is chosen and OK pressed. The printer's stored
// settings carry the material's pens, print mode, shoulder and code, and the
// next print through the graphics driver carries the pens.
TEST_F(LibraryLaunch, AMaterialChosenInTheLibraryIsStoredAndPrinted) {
    Fill(L"library\\ZRVGUI.DLL", L"ZRVGUI.DLL");
    Install(kZrvModel);
    bool chosen = false;
    EngraverDevMode out{};
    const LONG result = Open(out, [&](const std::atomic<bool>& returned) {
        HWND sheet = WaitFor(nullptr, test::kStandInSheetTitle, returned);
        if (sheet == nullptr) return;
        HWND page = nullptr;
        for (int i = 0; i < 200 && page == nullptr && !returned; ++i) {
            page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            if (page == nullptr) Sleep(kPollMs);
        }
        if (page == nullptr) return;
        chosen = ChooseItem(page, IDC_MP_CATEGORIES, L"Acrylic") &&
                 ChooseItem(page, IDC_MP_MATERIALS, L"Cast Acrylic");
        SetDlgItemTextW(page, IDC_MP_THICKNESS, L"0.125");
        RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(300);
        test::WindowPicture picture;
        if (test::TakeWindowPicture(sheet, picture)) test::SavePng(picture, L"driver-sheet-class12.png");
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
    });
    EXPECT_FALSE(stuck);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(result, IDOK);
    const EngraverDevMode now = Stored();
    EXPECT_EQ(now.PrintMode, 4);
    EXPECT_EQ(now.MaterialCode, 1001u);
    EXPECT_EQ(now.MaterialThickness, 125);
    const struct {
        int pen;
        int32_t power;
        uint32_t speed;
        int32_t mode;
    } pens[] = {{0, 800, 3000, 1}, {4, 400, 5000, 2}, {1, 600, 1250, 2}};
    for (const auto& p : pens) {
        SCOPED_TRACE(p.pen);
        EXPECT_EQ(now.Pens[p.pen].Power, p.power);
        EXPECT_EQ(now.Pens[p.pen].Speed, p.speed);
        EXPECT_EQ(now.Pens[p.pen].Mode, p.mode);
        EXPECT_EQ(out.Pens[p.pen].Power, p.power);
    }
    EXPECT_GT(now.Shoulder.ShoulderMils, 0);
    const int32_t shoulder = now.Shoulder.ShoulderResourceID;
    EXPECT_TRUE(shoulder == 0 || (shoulder >= 20000 && shoulder < 21000))
        << shoulder << ": not the driver's own id";

    // The application prints with the printer's settings on a small page,
    // drawing in pen 1's colour.
    EngraverDevMode job = now;
    job.dm.dmPaperLength = 254;
    job.dm.dmPaperWidth = 254;
    engine::LoadedDriver driver;
    ASSERT_TRUE(driver.Load(L"KLV2000.dll"));
    KlvEngineReset();
    {
        engine::EngineJob print(driver);
        ASSERT_TRUE(print.Enable(reinterpret_cast<DEVMODEW*>(&job), printer));
        ASSERT_TRUE(print.StartDoc(L"Sign", 1));
        EXPECT_GT(print.PlayPage(DrawPenEverywhere(0)), 0);
        EXPECT_TRUE(print.EndDoc());
    }
    // A generation-8 job carries the pens whole, in the PENS record's payload.
    std::vector<PenSettings> sent;
    std::string all;
    const uint8_t* bytes = KlvEngineSpooledBytes();
    const size_t size = KlvEngineSpooledSize();
    size_t offset = 0;
    JobRecordHead head{};
    while (ReadRecordAt(bytes, size, offset, head) == RecordRead::Ok) {
        TokenView token{};
        if (ParseTokenRecord(bytes + offset, head.size, token)) {
            all += std::string(token.text) + "\n";
            if (token.text == "PENS(8)" && token.payloadLength >= kPensPayloadSize) {
                sent.resize(kPenCount);
                std::memcpy(sent.data(), token.payload, kPensPayloadSize);
            }
        }
        offset += head.size;
    }
    ASSERT_EQ(sent.size(), static_cast<size_t>(kPenCount)) << all;
    for (const auto& p : pens) {
        SCOPED_TRACE(p.pen);
        EXPECT_EQ(sent[p.pen].Power, p.power);
        EXPECT_EQ(sent[p.pen].Speed, p.speed * 1000 / 10000) << "per mille of the model's maximum";
    }
    EXPECT_NE(all.find("PRINTMODE(4)\n"), std::string::npos);
    EXPECT_NE(all.find("MATERIALCODE(1001)\n"), std::string::npos);
}

}  // namespace
}  // namespace klv
