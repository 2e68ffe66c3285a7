// The Motion Parameters dialog under Wine: run modally on the test thread
// while a second thread types into its controls and presses its buttons,
// the way a person would; then what reached the parameters, the registry,
// the ramps and the Print file. One run leaves a picture of the dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>

#include "Control/motion/MotionDialogIds.h"
#include "Control/motion/RampTable.h"
#include "Control/motion/tests/FakeMotionRegistry.h"
#include "Control/motion/win/MotionParametersDialog.h"
#include "common/base/Thread.h"
#include "common/framework/tests/FakeStrings.h"
#include "common/framework/win/FrameworkBuild.h"
#include "harness/pictures/WindowPicture.h"

namespace klv {
namespace {

constexpr int32_t kModel38 = 38;
constexpr wchar_t kTitle[] = L"Motion Parameters";
constexpr wchar_t kModelTitle[] = L"Model 38 engraver";

const FakeStrings& Strings() {
    static const FakeStrings strings = {
        {2046, u"OK"}, {2047, u"Cancel"}, {2051, u"Save File As..."}, {2066, u"Motion Parameters"}};
    return strings;
}

std::u16string ModelTitle(int32_t code) { return code == kModel38 ? u"Model 38 engraver" : u""; }

// The file the stand-in save dialog "chooses".
wchar_t gPrintPath[MAX_PATH];
int gSaveDialogs = 0;

BOOL WINAPI ChooseFile(OPENFILENAMEW* dialog) {
    ++gSaveDialogs;
    wcsncpy(dialog->lpstrFile, gPrintPath, dialog->nMaxFile);
    return TRUE;
}
BOOL WINAPI CancelFile(OPENFILENAMEW*) {
    ++gSaveDialogs;
    return FALSE;
}
DWORD WINAPI NoError() { return 0; }
const FileDialogCalls kChooseFile = {ChooseFile, nullptr, NoError};
const FileDialogCalls kCancelFile = {CancelFile, nullptr, NoError};

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

struct Found {
    const wchar_t* title;
    HWND window;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
    Found* found = reinterpret_cast<Found*>(parameter);
    if (::IsWindowVisible(window) && TextOf(window) == found->title) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of the thread with that title, waiting at
// most 10 s; a skinned message box has an empty one.
HWND WaitForWindow(DWORD thread, const wchar_t* title) {
    for (int i = 0; i < 500; ++i) {
        Found found = {title, nullptr};
        ::EnumThreadWindows(thread, &FindVisible, reinterpret_cast<LPARAM>(&found));
        if (found.window) {
            ::Sleep(50);  // its first paint
            return found.window;
        }
        ::Sleep(20);
    }
    return nullptr;
}

class MotionDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFrameworkBuild(ControlPanelBuild(::GetModuleHandleW(nullptr), &Strings()));
        set_default_motion_parameters(params_, kModel38);
        ASSERT_TRUE(build_all_ramps(*ramps_, params_));
        host_.params = &params_;
        host_.ramps = ramps_.get();
        host_.registry = &registry_;
        host_.modelName = &ModelTitle;
        host_.fileDialog = &kChooseFile;
        gSaveDialogs = 0;
    }

    // Runs the dialog on this thread while act works it from another; act
    // gets the UI thread's id and must end the dialog.
    INT_PTR Run(int32_t modelCode, const std::function<void(DWORD)>& act) {
        model_ = modelCode;
        Hidden dialog(&model_, host_);
        const DWORD ui = ::GetCurrentThreadId();
        Thread actor([&] { act(ui); });
        // Owned by a window as the main view owns it.
        const HWND owner = ::CreateWindowExW(0, L"STATIC", L"Main view", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                             nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        const INT_PTR result =
            ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MOTION_PARAMETERS), owner,
                              &DialogProcedure, reinterpret_cast<LPARAM>(&dialog));
        if (owner) ::DestroyWindow(owner);
        actor.Join();
        copy_ = dialog.WorkingCopy();
        return result;
    }

    // Opens the dialog for model 38, presses Print and cancels.
    void PrintThenCancel() {
        Run(kModel38, [&](DWORD ui) {
            const HWND dialog = WaitForWindow(ui, kModelTitle);
            ASSERT_NE(dialog, nullptr);
            Press(dialog, IDC_MOTION_PRINT);
            Press(dialog, IDCANCEL);
            EnsureClosed(dialog);
        });
    }

    // Types the text into an edit and leaves it, as tabbing out does.
    static void Type(HWND dialog, int id, const wchar_t* text) {
        ::SetDlgItemTextW(dialog, id, text);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    }
    static void Select(HWND dialog, int id, int index) {
        ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    }
    static void Press(HWND window, int id) {
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    static std::wstring Shown(HWND dialog, int id) { return TextOf(::GetDlgItem(dialog, id)); }
    // Answers the skinned message box that shows now (OK or Cancel).
    static bool AnswerWarning(DWORD ui, int button) {
        const HWND box = WaitForWindow(ui, L"");
        if (!box) return false;
        ::PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
        return true;
    }
    // Ends a dialog that a failed step left open, so a failure cannot hang the run.
    static void EnsureClosed(HWND dialog) {
        for (int i = 0; i < 250 && ::IsWindow(dialog); ++i) ::Sleep(20);
        if (::IsWindow(dialog)) ::PostMessageW(dialog, WM_CLOSE, kMotionDialogCancelled, 0);
    }

    MotionParameters params_;
    std::unique_ptr<RampTable> ramps_ = std::make_unique<RampTable>();
    FakeMotionRegistry registry_;
    HiddenHost host_;
    int32_t model_ = 0;
    MotionWorkingCopy copy_;
};

TEST_F(MotionDialogTest, ShowsTheModelsValuesAndLeavesAPicture) {
    params_.PrintToFile = true;
    const INT_PTR result = Run(kModel38, [&](DWORD ui) {
        const HWND dialog = WaitForWindow(ui, kModelTitle);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Shown(dialog, IDC_VECT_MAX_DWELL), L"20000 uSec");
        EXPECT_EQ(Shown(dialog, IDC_TWO_BEAM_MAX_DWELL), L"20000 uSec");
        EXPECT_EQ(Shown(dialog, IDC_MANUAL_SPEED), L"10.0%");
        EXPECT_EQ(Shown(dialog, IDC_VECT_PEN_UP_DELAY), L"20 ms");
        EXPECT_EQ(Shown(dialog, IDC_MIN_RAST_MARGIN), L"10 mils");
        EXPECT_EQ(Shown(dialog, IDC_VECT_EXPONENT), L"1.50");
        EXPECT_EQ(Shown(dialog, IDC_RAST_RAMP_FACTOR), L"1.000");
        EXPECT_EQ(Shown(dialog, IDC_VECT_CONST_POWER_Y), L"TBL5");
        EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_RAST_CONST_POWER_Y, CB_GETCURSEL, 0, 0), 4);
        EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_Z_POWER, CB_GETCOUNT, 0, 0), kMotionPowerChoices);
        EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_MOTION_PRINT_TO_FILE), BST_CHECKED);
        EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_MOTION_PRINT_V_DATA), BST_UNCHECKED);
        EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(dialog, IDC_TWO_BEAM_MAX_DWELL), GWL_STYLE) & ES_READONLY);
        EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_VECT_MAX_DWELL, WM_GETFONT, 0, 0),
                  reinterpret_cast<LRESULT>(::GetStockObject(SYSTEM_FONT)));
        // Without a window manager on the test display Wine paints the frame
        // and caption itself (scripts/setup marks this program), once the
        // window has moved.
        ::SetWindowPos(dialog, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        ::Sleep(300);
        ::RedrawWindow(dialog, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ::Sleep(300);
        test::WindowPicture picture;
        EXPECT_TRUE(test::TakeWindowPicture(dialog, picture));
        EXPECT_TRUE(test::SavePng(picture, L"motion-parameters-dialog.png"));
        Press(dialog, IDCANCEL);
        EnsureClosed(dialog);
    });
    EXPECT_EQ(result, kMotionDialogCancelled);
}

// Typed values are limited as they are left; OK stores them (dwell limits in
// ns), saves them under the model's key, rebuilds the ramps and marks the
// jog ramps stale.
TEST_F(MotionDialogTest, OkAppliesSavesAndRebuildsTheRamps) {
    const double slowestBefore = ramps_->slots[0].minVelocity;
    const INT_PTR result = Run(kModel38, [&](DWORD ui) {
        const HWND dialog = WaitForWindow(ui, kModelTitle);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, IDC_VECT_MAX_DWELL, L"10");
        EXPECT_EQ(Shown(dialog, IDC_VECT_MAX_DWELL), L"400 uSec");
        EXPECT_EQ(Shown(dialog, IDC_TWO_BEAM_MAX_DWELL), L"400 uSec");
        Type(dialog, IDC_RAST_MAX_DWELL, L"50000");
        EXPECT_EQ(Shown(dialog, IDC_RAST_MAX_DWELL), L"40000 uSec");
        Type(dialog, IDC_MANUAL_SPEED, L"-5");
        EXPECT_EQ(Shown(dialog, IDC_MANUAL_SPEED), L"10.0%");
        Type(dialog, IDC_Z_SPEED, L"0");
        EXPECT_EQ(Shown(dialog, IDC_Z_SPEED), L"20.0%");
        Type(dialog, IDC_VECT_PEN_UP_SPEED, L"12.34");
        EXPECT_EQ(Shown(dialog, IDC_VECT_PEN_UP_SPEED), L"12.3%");
        Type(dialog, IDC_VECT_PEN_UP_DELAY, L"99999999");
        EXPECT_EQ(Shown(dialog, IDC_VECT_PEN_UP_DELAY), L"4000 ms");
        Type(dialog, IDC_VECT_MIN_RAMP_TIME, L"600");
        EXPECT_EQ(Shown(dialog, IDC_VECT_MIN_RAMP_TIME), L"90 ms");
        Type(dialog, IDC_MAX_RAST_MARGIN, L"1");
        EXPECT_EQ(Shown(dialog, IDC_MAX_RAST_MARGIN), L"10 mils");
        Select(dialog, IDC_Z_POWER, 1);
        // Typed but not left: OK reads it again.
        ::SetDlgItemTextW(dialog, IDC_Z_EXPONENT, L"3.5");
        ::CheckDlgButton(dialog, IDC_MOTION_PRINT_V_DATA, BST_CHECKED);
        Press(dialog, IDOK);
        EnsureClosed(dialog);
    });
    EXPECT_EQ(result, kMotionDialogApplied);
    EXPECT_EQ(params_.DmaxVX, 400000);
    EXPECT_EQ(params_.DmaxRX, 40000000);
    EXPECT_EQ(params_.ManualSpeed, 100);
    EXPECT_EQ(params_.ZSpeed, 200);
    EXPECT_EQ(params_.PenUpSpeedVect, 123);
    EXPECT_EQ(params_.PenUpDelayVect, 4000000);
    EXPECT_EQ(params_.MinTimeToRampVect, 90);
    EXPECT_EQ(params_.CPVZ, 1);
    EXPECT_EQ(params_.ExponentZ, 3.5);
    EXPECT_TRUE(params_.VectorCsvEnable);
    EXPECT_FALSE(params_.PrintToFile);
    EXPECT_TRUE(params_.JogRampsStale);

    const std::u16string key = motion_parameters_key(kModel38);
    uint32_t saved = 0;
    ASSERT_TRUE(registry_.ReadDword(key, u"DmaxVX", saved));
    EXPECT_EQ(saved, 400000u);
    ASSERT_TRUE(registry_.ReadDword(key, u"CPVZ", saved));
    EXPECT_EQ(saved, 1u);
    ASSERT_TRUE(registry_.ReadDword(key, u"PrintToFile", saved));
    EXPECT_EQ(saved, 0u);
    double exponent = 0;
    ASSERT_TRUE(registry_.ReadBinary(key, u"ExponentZ", &exponent, sizeof exponent));
    EXPECT_EQ(exponent, 3.5);

    // Slot 0's slowest velocity is 10^6 / DmaxVX: 0.05 in/s before, 2.5 now.
    EXPECT_EQ(slowestBefore, 0.05);
    EXPECT_EQ(ramps_->slots[0].minVelocity, 2.5);
}

TEST_F(MotionDialogTest, CancelChangesNothing) {
    const MotionParameters before = params_;
    const double slowestBefore = ramps_->slots[0].minVelocity;
    const INT_PTR result = Run(kModel38, [&](DWORD ui) {
        const HWND dialog = WaitForWindow(ui, kModelTitle);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, IDC_VECT_MAX_DWELL, L"1000");
        Type(dialog, IDC_MANUAL_SPEED, L"50");
        Select(dialog, IDC_VECT_CONST_POWER_X, 0);
        ::CheckDlgButton(dialog, IDC_MOTION_PRINT_TO_FILE, BST_CHECKED);
        Press(dialog, IDCANCEL);
        EnsureClosed(dialog);
    });
    EXPECT_EQ(result, kMotionDialogCancelled);
    EXPECT_EQ(copy_.values.DmaxVX, 1000);  // the working copy took the edits
    EXPECT_EQ(params_.DmaxVX, before.DmaxVX);
    EXPECT_EQ(params_.ManualSpeed, before.ManualSpeed);
    EXPECT_EQ(params_.CPVX, before.CPVX);
    EXPECT_EQ(params_.PrintToFile, before.PrintToFile);
    EXPECT_FALSE(params_.JogRampsStale);
    EXPECT_TRUE(registry_.keys.empty());
    EXPECT_EQ(ramps_->slots[0].minVelocity, slowestBefore);
}

// Print writes the working copy, unapplied edits included, as the section's
// exact keys; a cancelled file dialog writes nothing.
TEST_F(MotionDialogTest, PrintWritesTheExactKeys) {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    std::swprintf(gPrintPath, MAX_PATH, L"%lsklv-motion-print-%lu.ini", folder, ::GetCurrentProcessId());
    ::DeleteFileW(gPrintPath);
    const INT_PTR result = Run(kModel38, [&](DWORD ui) {
        const HWND dialog = WaitForWindow(ui, kModelTitle);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, IDC_VECT_MAX_DWELL, L"1234");
        Press(dialog, IDC_MOTION_PRINT);
        Press(dialog, IDCANCEL);
        EnsureClosed(dialog);
    });
    EXPECT_EQ(result, kMotionDialogCancelled);
    EXPECT_EQ(gSaveDialogs, 1);

    std::string text;
    if (std::FILE* file = _wfopen(gPrintPath, L"rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
        std::fclose(file);
    }
    EXPECT_EQ(text, set_ini_section("", kMotionPrintSection, motion_print_entries(copy_)));
    EXPECT_EQ(text.rfind("[MOTION PARAMETERS]\r\nShort Length =50\r\nK Short =0.999900\r\nSHPIX=TBL2\r\n", 0),
              0u);
    EXPECT_NE(text.find("\r\nMax Dwell VX  =1234\r\nMax Dwell VX  TW and TE=1234\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nVect Pen Up Delay =20 ms\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nZ Speed =20.0%\r\n"), std::string::npos);
    EXPECT_EQ(params_.DmaxVX, 20000000);  // printing applies nothing
    ::DeleteFileW(gPrintPath);

    host_.fileDialog = &kCancelFile;
    PrintThenCancel();
    EXPECT_EQ(gSaveDialogs, 2);
    EXPECT_EQ(::GetFileAttributesW(gPrintPath), INVALID_FILE_ATTRIBUTES);
}

std::string FileBytes(const wchar_t* path) {
    std::string bytes;
    if (std::FILE* file = _wfopen(path, L"rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}

void WriteBytes(const wchar_t* path, const std::string& bytes) {
    if (std::FILE* file = _wfopen(path, L"wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// The system's own profile files are UTF-16: Print sets the section in such
// a file as UTF-16 and keeps what it held (8-bit lines appended used to leave
// a file the profile functions misread). A file that holds no text the
// section can go into is left alone, and the engineer is told.
TEST_F(MotionDialogTest, PrintKeepsAProfileFileInUtf16AndLeavesABinaryFileAlone) {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    std::swprintf(gPrintPath, MAX_PATH, L"%lsklv-motion-print-utf16-%lu.ini", folder,
                  ::GetCurrentProcessId());
    // Made as the system makes its profile files: the UTF-16 mark first.
    WriteBytes(gPrintPath, "\xFF\xFE");
    const wchar_t kName[] = L"Caf\u00e9 \u2603";
    ASSERT_TRUE(::WritePrivateProfileStringW(L"PRINTJOB", L"JobName", kName, gPrintPath));
    PrintThenCancel();
    const std::string bytes = FileBytes(gPrintPath);
    ASSERT_EQ(bytes.size() % 2, 0u);
    ASSERT_EQ(bytes.rfind("\xFF\xFE", 0), 0u);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(L"\r\n[MOTION PARAMETERS]\r\nShort Length =50\r\nK Short =0.999900\r\n"),
              std::wstring::npos)
        << "the section as UTF-16";
    wchar_t read[64] = {};
    ::GetPrivateProfileStringW(L"PRINTJOB", L"JobName", L"", read, 64, gPrintPath);
    EXPECT_STREQ(read, kName);
    ::GetPrivateProfileStringW(L"MOTION PARAMETERS", L"SHPIX", L"", read, 64, gPrintPath);
    EXPECT_STREQ(read, L"TBL2");

    const std::string binary("MZ\x90\0\x03\0\0\0\x04\0\n", 11);
    WriteBytes(gPrintPath, binary);
    Run(kModel38, [&](DWORD ui) {
        const HWND dialog = WaitForWindow(ui, kModelTitle);
        ASSERT_NE(dialog, nullptr);
        // Posted: the press returns only once its message box is answered.
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MOTION_PRINT, BN_CLICKED), 0);
        EXPECT_TRUE(AnswerWarning(ui, IDOK)) << "the refusal is shown";
        Press(dialog, IDCANCEL);
        EnsureClosed(dialog);
    });
    EXPECT_EQ(FileBytes(gPrintPath), binary);
    ::DeleteFileW(gPrintPath);
}

// Model 0: the warning at open (Cancel ends the dialog at once) and again at
// OK (Cancel keeps the dialog open and applies nothing).
TEST_F(MotionDialogTest, UnknownModelWarnsAtOpenAndAtOk) {
    const INT_PTR refused = Run(0, [&](DWORD ui) { EXPECT_TRUE(AnswerWarning(ui, IDCANCEL)); });
    EXPECT_EQ(refused, kMotionDialogCancelled);

    host_.modelName = nullptr;
    const INT_PTR result = Run(0, [&](DWORD ui) {
        ASSERT_TRUE(AnswerWarning(ui, IDOK));
        const HWND dialog = WaitForWindow(ui, kTitle);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, IDC_VECT_MAX_DWELL, L"500");
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(AnswerWarning(ui, IDCANCEL));
        ::Sleep(200);
        EXPECT_TRUE(::IsWindow(dialog));
        EXPECT_EQ(params_.DmaxVX, 20000000);
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(AnswerWarning(ui, IDOK));
        EnsureClosed(dialog);
    });
    EXPECT_EQ(result, kMotionDialogApplied);
    EXPECT_EQ(params_.DmaxVX, 500000);
    uint32_t saved = 0;
    EXPECT_TRUE(registry_.ReadDword(motion_parameters_key(0), u"DmaxVX", saved));
    EXPECT_EQ(saved, 500000u);
}

}  // namespace
}  // namespace klv
