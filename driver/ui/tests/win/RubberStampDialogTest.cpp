// The driver's rubber-stamp dialog under Wine: run modally on the test thread
// while a second thread works its controls; then what reached the record and
// the taper file. One run leaves a picture of the dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/base/Thread.h"
#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"
#include "common/taper/win/ProfileTaperFile.h"
#include "driver/ui/win/PrinterInfo.h"
#include "driver/ui/win/RubberStampDialog.h"
#include "driver/ui/win/RubberStampIds.h"
#include "harness/pictures/WindowPicture.h"

namespace klv {
namespace {

// Works a modal dialog from outside and checks what it leaves behind. Each test prepares the taper
// file and the record, then Run blocks the test thread in the dialog while an actor thread finds
// the window by its title, sends it messages and reads its controls back. Sent messages return
// once the dialog has handled them, so the next expectation sees their effect; commands that open
// a message box are posted instead. When the dialog has closed and the actor is joined, the tests
// that check results compare the record and the file with what was done.
constexpr wchar_t kTitle[] = L"KLV Rubber Stamp";
constexpr int kStep5Switch = IDC_RS_SWITCH_FIRST + 4;
// The percent fields have no even numbering: step 1 is 1551, step 5 is 1555, but step 14 is 1583,
// so an id cannot be had by adding the step to a base.
constexpr int kStep5Percent = 1555;  // column 5
// Scroll bars are offset by the step's own number, while the count fields are offset by one less:
// step 14's count is IDC_RS_COUNT_FIRST + 13.
constexpr int kStep5Scroll = IDC_RS_SCROLL_FIRST + 5;

// Text beyond 511 characters is cut. The zeroed buffer makes a window without text, or a missing
// control, read as an empty string.
std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// Carries the wanted title in and the window out through the single parameter of the enumeration.
// The title is borrowed and must outlive the call.
struct Found {
    const wchar_t* title;
    HWND window;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<Found*>(parameter);
    if (IsWindowVisible(window) && TextOf(window) == found->title) {
        found->window = window;
        // FALSE ends the enumeration, so the first match wins.
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of the thread with that title, waiting at most 10 s.
HWND WaitForWindow(DWORD thread, const wchar_t* title) {
    // 500 looks, 20 ms apart, make the 10 s. The sleep follows the look, so a window that is
    // already up is returned at once.
    for (int i = 0; i < 500; ++i) {
        Found found = {title, nullptr};
        EnumThreadWindows(thread, &FindVisible, reinterpret_cast<LPARAM>(&found));
        if (found.window) return found.window;
        Sleep(20);
    }
    return nullptr;
}

// Sends the notification straight to the dialog, without the button taking part; a test that cares
// whether the button is enabled has to check that itself.
void Press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// For a command that opens a message box: the actor must not wait for it.
void PressLater(HWND dialog, int id) {
    // Sent, this would return only after the box had closed, and the box is answered by this same
    // thread, so both threads would wait for each other.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// Here the button itself acts as if clicked and then tells the dialog, unlike Press, which
// delivers only the notification.
void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
void Type(HWND dialog, int id, const wchar_t* text) {
    SetDlgItemTextW(dialog, id, text);
    // Setting the text moves no focus, so the loss of focus that ends an entry is reported by
    // hand.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
void Select(HWND dialog, int index) {
    SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // LB_SETCURSEL sends no notification of its own; without this line the dialog would not learn
    // of the new selection.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_RS_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_RS_LIST)));
}
void Scroll(HWND dialog, int bar, int code) {
    SendMessageW(dialog, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, bar)));
}
std::wstring Shown(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }
int Count(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_GETCOUNT, 0, 0));
}
int Selected(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_GETCURSEL, 0, 0));
}
std::wstring EntryName(HWND dialog, int index) {
    wchar_t text[512] = {};
    SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_GETTEXT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(text));
    const std::wstring entry = text;
    // Keeps what stands before the first tab: "Deep", tab, "2,500" gives "Deep". With no tab, find
    // returns npos and the whole text is kept.
    return entry.substr(0, entry.find(L'\t'));
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool ReadOnly(HWND dialog, int id) {
    // Read-only is a style bit of the edit control, apart from being enabled, so IsWindowEnabled
    // would not show it.
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & ES_READONLY) != 0;
}
// Ends a dialog that a failed step left open, so a failure cannot hang the run.
void EnsureClosed(HWND dialog) {
    if (IsWindow(dialog)) PostMessageW(dialog, WM_CLOSE, 0, 0);
}

// Holds the record and file path that the dialog works on. The dialog runs on the test thread, so
// tests set record_ before Run and read it after Run has returned.
class RubberStampDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDriverUiModule(GetModuleHandleW(nullptr));
        record_ = DefaultTestRecord();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the folder name, which is why the file is deleted before and after each.
        folder_ = std::wstring(temp) + L"klv_rubber_stamp_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"\\KLVTAPER.INI";
        DeleteFileW(path_.c_str());
    }
    void TearDown() override {
        // A folder can be removed only when empty, so its contents go first. The ".new" entry is a
        // directory made by one test; for the others that call simply fails.
        DeleteFileW(path_.c_str());
        RemoveDirectoryW((path_ + L".new").c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    static EngraverDevMode DefaultTestRecord() {
        EngraverDevMode record{};
        LoadShoulderProfile(&record.Shoulder, 1);  // "Wide"
        return record;
    }

    // Runs the dialog on this thread while act works it from another.
    INT_PTR Run(const std::function<void(HWND dialog, DWORD ui)>& act) {
        // Taken before the actor starts, since inside the lambda the same call would give the
        // actor's own thread.
        const DWORD ui = GetCurrentThreadId();
        Thread actor([&] {
            const HWND dialog = WaitForWindow(ui, kTitle);
            if (dialog == nullptr) {
                ADD_FAILURE() << "the dialog did not show";
                return;
            }
            act(dialog, ui);
            // A failed ASSERT inside act returns only from act, so this still runs and the modal
            // call below can end.
            EnsureClosed(dialog);
        });
        const INT_PTR result = RunRubberStampDialog(nullptr, record_, path_);
        // The actor uses this function's locals by reference, so it must finish before they go out
        // of scope.
        actor.Join();
        return result;
    }
    std::vector<std::u16string> FileEntries() const {
        std::vector<std::u16string> entries;
        for (const TaperProfile& p : ReadTaperProfileFile(path_.c_str(), DriverTaperFileWords()))
            entries.push_back(TaperProfileEntry(p));
        return entries;
    }

    EngraverDevMode record_{};
    std::wstring folder_;
    std::wstring path_;
};

TEST_F(RubberStampDialogTest, NewTwiceOnWideAppendsTwoNumberedCustomShoulders) {
    const INT_PTR result = Run([](HWND dialog, DWORD) {
        EXPECT_EQ(Selected(dialog), 1);
        EXPECT_EQ(EntryName(dialog, 1), L"Wide");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_RS_DELETE)));
        EXPECT_FALSE(Enabled(dialog, IDC_RS_APPLY));
        Press(dialog, IDC_RS_NEW);
        // New selects the profile it made, so "Wide" is chosen again to make the second copy from
        // the same source.
        Select(dialog, 1);
        Press(dialog, IDC_RS_NEW);
        // Five built-in shoulders at 0 to 4, then the two copies at 5 and 6.
        EXPECT_EQ(Count(dialog), 7);
        EXPECT_EQ(EntryName(dialog, 5), L"Custom Shoulder");
        EXPECT_EQ(EntryName(dialog, 6), L"Custom Shoulder2");
        EXPECT_EQ(Selected(dialog), 6);
        EXPECT_EQ(Shown(dialog, IDC_RS_NAME), L"Custom Shoulder2");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_RS_DELETE)));
        EXPECT_TRUE(Enabled(dialog, IDC_RS_APPLY));
        // A rename to a name in other letter case changes nothing.
        SetDlgItemTextW(dialog, IDC_RS_NAME, L"custom SHOULDER");
        EXPECT_TRUE(Enabled(dialog, IDC_RS_RENAME));
        Press(dialog, IDC_RS_RENAME);
        EXPECT_EQ(EntryName(dialog, 6), L"Custom Shoulder2");
        Press(dialog, IDC_RS_APPLY);
        EXPECT_FALSE(Enabled(dialog, IDC_RS_APPLY));
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kRubberStampClosed);
    EXPECT_EQ(FieldView(record_.Shoulder.ShoulderName), u"Custom Shoulder2");
    EXPECT_EQ(record_.Shoulder.ShoulderResourceID, 0);
    EXPECT_EQ(record_.Shoulder.ShoulderMils, 31);
    const std::vector<std::u16string> file = FileEntries();
    // Only the two custom profiles are in the file; the five built-in ones are not written.
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(TaperEntryName(file[1]), u"Custom Shoulder2");
}

TEST_F(RubberStampDialogTest, AStepIsSwitchedOnAndScrolledWithinItsRange) {
    Run([](HWND dialog, DWORD) {
        Press(dialog, IDC_RS_NEW);            // a copy of "Wide": twelve steps
        EXPECT_TRUE(ReadOnly(dialog, 1583));  // step 14 (column 14) is off
        Click(dialog, IDC_RS_SWITCH_FIRST + 13);
        EXPECT_EQ(Shown(dialog, 1583), L"99%");
        EXPECT_EQ(Shown(dialog, IDC_RS_COUNT_FIRST + 13), L"1");
        EXPECT_FALSE(ReadOnly(dialog, 1583));
        // Step 5: scrolled to the bottom, then typed into, then to the top.
        Scroll(dialog, kStep5Scroll, SB_BOTTOM);
        EXPECT_EQ(Shown(dialog, kStep5Percent), L"1%");
        // Applies while step 5 stands at 1%. The later scroll to 99% and the typed count are
        // dropped by the cancel.
        Press(dialog, IDC_RS_APPLY);
        Scroll(dialog, kStep5Scroll, SB_TOP);
        EXPECT_EQ(Shown(dialog, kStep5Percent), L"99%");
        Type(dialog, IDC_RS_COUNT_FIRST + 13, L"9");
        // The typed 9 is brought down to 4, the highest count the field accepts here.
        EXPECT_EQ(Shown(dialog, IDC_RS_COUNT_FIRST + 13), L"4");
        // The fixed end changes no step.
        Scroll(dialog, IDC_RS_SCROLL_FIRST + 17, SB_BOTTOM);
        EXPECT_EQ(Shown(dialog, IDC_RS_PERCENT_17), L"100%");
        Press(dialog, IDCANCEL);
    });
    // Applied once, with step 5 at the bottom: 10.
    ShoulderSettings wide{};
    LoadShoulderProfile(&wide, 1);
    EndShoulderAtWidth(wide);
    const TaperCounts counts = CompressProfile(wide);
    // Steps count from 0 here, so 4 is step 5, and values are tenths of a percent: 10 is the 1%
    // shown.
    EXPECT_EQ(TaperStepValue(record_.Shoulder, counts, 4), 10);
}

TEST_F(RubberStampDialogTest, TheRecordsProfileMissingFromTheFileIsListedLastAndWrittenOnApply) {
    ASSERT_TRUE(SaveTaperProfileFile(path_.c_str(), {u"Deep\t2,500"}, DriverTaperFileWords()));
    // Three rows at 400 tenths of a percent, which the dialog shows as count 3 and 40%.
    record_.Shoulder = ExpandTaperSteps(u"Lost", TaperCounts{3}, TaperValues{400});
    Run([](HWND dialog, DWORD) {
        EXPECT_EQ(Count(dialog), 7);
        EXPECT_EQ(EntryName(dialog, 5), L"Deep");
        EXPECT_EQ(EntryName(dialog, 6), L"Lost");
        EXPECT_EQ(Selected(dialog), 6);
        EXPECT_EQ(Shown(dialog, 1551), L"40%");
        EXPECT_EQ(Shown(dialog, IDC_RS_COUNT_FIRST), L"3");
        Press(dialog, IDC_RS_APPLY);
        Press(dialog, IDCANCEL);
    });
    const std::vector<std::u16string> file = FileEntries();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(TaperEntryName(file[1]), u"Lost");
    EXPECT_EQ(record_.Shoulder.ShoulderMils, 4);
}

TEST_F(RubberStampDialogTest, TheNameTakesAtMost31Characters) {
    Run([](HWND dialog, DWORD) {
        Press(dialog, IDC_RS_NEW);
        const HWND name = GetDlgItem(dialog, IDC_RS_NAME);
        // Selects the whole name so that the first typed character replaces it instead of adding
        // to it.
        SendMessageW(name, EM_SETSEL, 0, -1);
        // Typed as characters because an edit control's length limit holds for typing but not for
        // text set by a program. Of the 32 sent, "a" to "z" and then "a" to "f", the last is
        // refused.
        for (int i = 0; i < 32; ++i) SendMessageW(name, WM_CHAR, L'a' + (i % 26), 0);
        EXPECT_EQ(Shown(dialog, IDC_RS_NAME).size(), 31u);
        Press(dialog, IDC_RS_RENAME);
        EXPECT_EQ(EntryName(dialog, 5).size(), 31u);
        Press(dialog, IDC_RS_APPLY);
        Press(dialog, IDCANCEL);
    });
    const std::vector<std::u16string> file = FileEntries();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(TaperEntryName(file[0]).size(), 31u);
    EXPECT_EQ(FieldView(record_.Shoulder.ShoulderName), TaperEntryName(file[0]));
}

TEST_F(RubberStampDialogTest, DeleteAnsweredNoKeepsTheProfileButTakesItIntoTheRecord) {
    ASSERT_TRUE(
        SaveTaperProfileFile(path_.c_str(), {u"Deep\t2,500", u"Flat\t1,100"}, DriverTaperFileWords()));
    Run([](HWND dialog, DWORD ui) {
        Select(dialog, 5);
        PressLater(dialog, IDC_RS_DELETE);
        const HWND box = WaitForWindow(ui, L"Delete");
        ASSERT_NE(box, nullptr);
        PostMessageW(box, WM_COMMAND, IDNO, 0);
        // Waits up to 5 s (250 times 20 ms) for the box to go before looking at the list.
        for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
        EXPECT_EQ(Count(dialog), 7);
        EXPECT_TRUE(Enabled(dialog, IDC_RS_APPLY));
        PressLater(dialog, IDC_RS_DELETE);
        const HWND again = WaitForWindow(ui, L"Delete");
        ASSERT_NE(again, nullptr);
        PostMessageW(again, WM_COMMAND, IDYES, 0);
        for (int i = 0; i < 250 && IsWindow(again); ++i) Sleep(20);
        // The box is gone before the delete command has finished, so the dialog gets a moment to
        // take the entry out of its list.
        Sleep(100);
        EXPECT_EQ(Count(dialog), 6);
        EXPECT_EQ(Selected(dialog), 5);
        // "Flat" moves up from 6 into the deleted entry's place and becomes the selection.
        EXPECT_EQ(EntryName(dialog, 5), L"Flat");
        Press(dialog, IDCANCEL);
    });
    // Taken into the record without Apply: first Deep, then Flat.
    EXPECT_EQ(FieldView(record_.Shoulder.ShoulderName), u"Flat");
    EXPECT_EQ(FileEntries().size(), 2u);  // the file changes only on Apply
}

TEST_F(RubberStampDialogTest, ProfilesThatCannotBeSavedAreToldAndApplyStaysOn) {
    // The directory occupies the name the new file would need, which makes the save fail.
    ASSERT_TRUE(CreateDirectoryW((path_ + L".new").c_str(), nullptr));  // no new file can be made
    Run([](HWND dialog, DWORD ui) {
        Press(dialog, IDC_RS_NEW);
        PressLater(dialog, IDC_RS_APPLY);
        // May return the dialog itself, as the title is the same, so the loop below looks for the
        // box separately.
        const HWND box = WaitForWindow(ui, kTitle);
        // The dialog and the message box share the caption: the box is the other one.
        HWND warning = nullptr;
        for (int i = 0; i < 250 && warning == nullptr; ++i) {
            const HWND found = FindWindowExW(nullptr, nullptr, L"#32770", kTitle);
            if (found != nullptr && found != dialog) warning = found;
            // Continues the search behind the first match: if that was the dialog, the next window
            // with this class and caption is the box.
            HWND next = FindWindowExW(nullptr, found, L"#32770", kTitle);
            if (next != nullptr && next != dialog) warning = next;
            if (warning == nullptr) Sleep(20);
        }
        ASSERT_NE(box, nullptr);
        ASSERT_NE(warning, nullptr);
        PostMessageW(warning, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 250 && IsWindow(warning); ++i) Sleep(20);
        EXPECT_TRUE(Enabled(dialog, IDC_RS_APPLY));
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(RubberStampDialogTest, LeavesAPicture) {
    ASSERT_TRUE(SaveTaperProfileFile(path_.c_str(), {u"Deep\t2,500\t3,700\t1,990"}, DriverTaperFileWords()));
    record_.Mirror = 1;
    Run([](HWND dialog, DWORD) {
        Select(dialog, 5);
        // SWP_NOSIZE makes the two zeros for width and height ignored; only the position changes.
        SetWindowPos(dialog, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        Sleep(300);
        RedrawWindow(dialog, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Sleep(700);  // past the list's redraw hold
        test::WindowPicture picture;
        EXPECT_TRUE(test::TakeWindowPicture(dialog, picture));
        EXPECT_TRUE(test::SavePng(picture, L"driver-rubber-stamp-dialog.png"));
        Press(dialog, IDCANCEL);
    });
}

}  // namespace
}  // namespace klv
