// The settings library's rubber-stamp profile dialog under Wine: run modally
// on the test thread while a second thread works its controls; then what
// reached the settings block and the taper file. One run leaves a picture.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>

#include "Control/localisation/win/ModuleStrings.h"
#include "common/base/Thread.h"
#include "common/base/Utf16.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/taper/win/ProfileTaperFile.h"
#include "harness/pictures/WindowPicture.h"
#include "settingsui/win/RubberStampDialog.h"
#include "settingsui/win/RubberStampIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

// A second thread works the dialog while the test thread sits in its modal loop. Run starts that
// thread, which waits for the window by its title, calls the test's steps and closes whatever they
// left open; Run then joins it and returns the dialog's result. Messages sent across the threads
// return once the dialog has handled them, so the steps can check at once, but anything that opens
// a message box has to be posted. The fixture gives each test a settings block and a taper file
// path of its own.
constexpr wchar_t kTitle[] = L"Rubber Stamp Profile";
constexpr uint32_t kDriverCalled = 1;
constexpr uint32_t kControlPanelCalled = 0;

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// Carries the title into the enumeration and the window out of it.
struct Found {
    const wchar_t* title;
    HWND window;
};

// A window can exist with its title before it is shown, so visibility is tested too; the steps
// must not start on a dialog still being set up.
BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<Found*>(parameter);
    if (IsWindowVisible(window) && TextOf(window) == found->title) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// Here the dialog goes in, to be passed over, and the other window comes out.
struct Other {
    HWND dialog;
    HWND window;
};

BOOL CALLBACK FindOther(HWND window, LPARAM parameter) {
    auto* other = reinterpret_cast<Other*>(parameter);
    if (IsWindowVisible(window) && window != other->dialog) {
        other->window = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the thread besides the dialog (a message
// box), waiting at most 5 s.
HWND WaitForOtherWindow(DWORD thread, HWND dialog) {
    // 250 rounds of 20 ms make the 5 s.
    for (int i = 0; i < 250; ++i) {
        Other other = {dialog, nullptr};
        EnumThreadWindows(thread, &FindOther, reinterpret_cast<LPARAM>(&other));
        if (other.window) return other.window;
        Sleep(20);
    }
    return nullptr;
}

// Waits up to 10 s, 500 rounds of 20 ms, and gives null if the window never shows.
HWND WaitForWindow(DWORD thread, const wchar_t* title) {
    for (int i = 0; i < 500; ++i) {
        Found found = {title, nullptr};
        EnumThreadWindows(thread, &FindVisible, reinterpret_cast<LPARAM>(&found));
        if (found.window) return found.window;
        Sleep(20);
    }
    return nullptr;
}

// Returns only after the dialog has handled the click. A click that opens a message box would hold
// the calling thread until the box is closed.
void Press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
void Select(HWND dialog, int index) {
    // A list box does not notify its parent when the selection is set by message, so the change is
    // announced separately.
    SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_RS_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_RS_LIST)));
}
void Slide(HWND dialog, int column, int position) {
    const HWND slider = GetDlgItem(dialog, IDC_RS_SLIDER_FIRST + column);
    // Setting the position by message sends no scroll notice, so the dialog gets one by hand.
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                 reinterpret_cast<LPARAM>(slider));
}
// A key pressed in the profile list (its command arrives as a posted message).
void KeyInList(HWND dialog, WPARAM key) {
    SendDlgItemMessageW(dialog, IDC_RS_LIST, WM_KEYDOWN, key, 0);
    // Sending the key does not wait for the command posted because of it; the pause gives the
    // dialog time to handle it.
    Sleep(100);
}
int Count(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_GETCOUNT, 0, 0));
}
int Selected(HWND dialog) {
    // -1 when nothing is selected.
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_GETCURSEL, 0, 0));
}
std::wstring Entry(HWND dialog, int index) {
    // LB_GETTEXT takes no length, so an entry has to fit in here. A bad index leaves the text
    // empty.
    wchar_t text[512] = {};
    SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_GETTEXT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(text));
    return text;
}
std::wstring EntryName(HWND dialog, int index) {
    const std::wstring entry = Entry(dialog, index);
    // An entry is a name, a tab and the steps; without a tab the whole entry is the name.
    return entry.substr(0, entry.find(L'\t'));
}
std::wstring Shown(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

class RubberStampProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, because the build is given its address and it then outlives every test of this
        // fixture.
        static const ModuleStrings strings(GetModuleHandleW(nullptr));
        SetFrameworkBuild(SettingsLibraryBuild(GetModuleHandleW(nullptr), &strings, IDS_ZG_YES, IDS_ZG_NO));
        settings_.DriverMode = kDriverCalled;
        LoadShoulderProfile(&settings_.Shoulder, 1, ShoulderNameIds::SettingsLibrary);  // "WIDE"
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs running at the same time out of each other's folder.
        folder_ = std::wstring(temp) + L"klv_rubber_stamp_profile_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        place_.path = folder_ + L"\\KLVTAPER.INI";
        // Removes a leftover file, so each test starts without one unless it saves its own.
        DeleteFileW(place_.path.c_str());
    }
    void TearDown() override {
        // The file goes first, since only an empty folder can be removed.
        DeleteFileW(place_.path.c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    INT_PTR Run(const std::function<void(HWND dialog, DWORD ui)>& act) {
        // Taken before the second thread starts: called over there, it would give that thread's id
        // and the search would look among the wrong windows.
        const DWORD ui = GetCurrentThreadId();
        Thread actor([&] {
            const HWND dialog = WaitForWindow(ui, kTitle);
            if (dialog == nullptr) {
                ADD_FAILURE() << "the dialog did not show";
                return;
            }
            act(dialog, ui);
            // Closes the dialog when the steps ended early, for instance at a failed ASSERT;
            // otherwise Show would never return. Posted, so this thread need not wait for the
            // closing.
            if (IsWindow(dialog)) PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
        RubberStampDialog dialog(&settings_, place_);
        const INT_PTR result = dialog.Show(nullptr);
        // The thread uses this function's locals by reference, so it must have ended before they
        // go.
        actor.Join();
        return result;
    }
    std::vector<std::u16string> FileEntries() const {
        std::vector<std::u16string> entries;
        for (const TaperProfile& p : ReadTaperProfileFile(place_.path.c_str(), LibraryTaperFileForm()))
            entries.push_back(TaperProfileEntry(p));
        return entries;
    }

    SharedBrushes brushes_;
    PrinterSettings settings_{};
    TaperFilePlace place_;
    std::wstring folder_;
};

// Five built-in profiles come first, then the file's two at 5 and 6. A copy of a built-in goes to
// the end of the list, a copy of a file profile right behind its base. The second copy gets a 2
// because the plain name is taken.
TEST_F(RubberStampProfileTest, InsertAndNewMakeNumberedCustomShouldersWhereTheirBaseSays) {
    ASSERT_TRUE(
        SaveTaperProfileFile(place_.path.c_str(), {u"Deep\t2,500", u"Last\t1,100"}, LibraryTaperFileForm()));
    const INT_PTR result = Run([](HWND dialog, DWORD) {
        EXPECT_EQ(Count(dialog), 7);
        EXPECT_EQ(Selected(dialog), 1);  // "WIDE" found as the start of "Wide"
        KeyInList(dialog, VK_INSERT);    // from "Wide": at the end
        EXPECT_EQ(Count(dialog), 8);
        EXPECT_EQ(EntryName(dialog, 7), L"Custom Shoulder");
        EXPECT_EQ(Selected(dialog), 7);
        Select(dialog, 5);  // from "Deep": right after it
        Press(dialog, IDC_RS_NEW);
        EXPECT_EQ(EntryName(dialog, 6), L"Custom Shoulder2");
        // The new name has 16 characters and "Deep" has 4, so both cuts start at the tab: the copy
        // has the same steps as its base.
        EXPECT_EQ(Entry(dialog, 6).substr(16), Entry(dialog, 5).substr(4));
        EXPECT_EQ(EntryName(dialog, 7), L"Last");
        // The fixed end's slider changes no step and shows its value again.
        const std::wstring before = Entry(dialog, 6);
        Slide(dialog, 17, 60);
        EXPECT_EQ(Shown(dialog, IDC_RS_PERCENT_FIRST + 17), L"100%");
        EXPECT_EQ(Entry(dialog, 6), before);
        // A step's slider: 60 from the top is 40 percent.
        Slide(dialog, 1, 60);
        EXPECT_EQ(Shown(dialog, IDC_RS_PERCENT_FIRST + 1), L"40%");
        Press(dialog, IDC_RS_APPLY);
        EXPECT_FALSE(Enabled(dialog, IDC_RS_APPLY));
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kRubberStampApplied);
    EXPECT_EQ(FieldView(settings_.Shoulder.ShoulderName), u"Custom Shoulder2");
    // 40 percent, stored in tenths.
    EXPECT_EQ(settings_.Shoulder.ShoulderProfile[1], 400);
    const std::vector<std::u16string> file = FileEntries();
    // Only the custom profiles are written, not the five built-ins. It is an ASSERT because more
    // entries would run past the names below.
    ASSERT_EQ(file.size(), 4u);
    const char16_t* names[] = {u"Deep", u"Custom Shoulder2", u"Last", u"Custom Shoulder"};
    for (size_t i = 0; i < file.size(); ++i) EXPECT_EQ(TaperEntryName(file[i]), names[i]);
}

TEST_F(RubberStampProfileTest, FromTheControlPanelNothingChanges) {
    settings_.DriverMode = kControlPanelCalled;
    // A copy of the whole block, so a change to any field shows.
    const PrinterSettings before = settings_;
    const INT_PTR result = Run([](HWND dialog, DWORD) {
        EXPECT_FALSE(Enabled(dialog, IDC_RS_NEW));
        EXPECT_FALSE(Enabled(dialog, IDC_RS_LIST));
        EXPECT_FALSE(Enabled(dialog, IDC_RS_SLIDER_FIRST + 1));
        KeyInList(dialog, VK_INSERT);
        // Just the built-ins: there is no taper file, and the key inserted nothing.
        EXPECT_EQ(Count(dialog), 5);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, kRubberStampUnchanged);
    EXPECT_EQ(std::memcmp(&before, &settings_, sizeof settings_), 0);
}

TEST_F(RubberStampProfileTest, ACustomProfileMissingFromTheFileIsNotSelectedAndApplyKeepsIt) {
    // Three steps of 400 under a name that is neither built in nor in the file.
    settings_.Shoulder = ExpandTaperSteps(u"Lost", TaperCounts{3}, TaperValues{400});
    const ShoulderSettings before = settings_.Shoulder;
    Run([](HWND dialog, DWORD) {
        EXPECT_EQ(Selected(dialog), -1);
        Press(dialog, IDC_RS_APPLY);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(std::memcmp(&before, &settings_.Shoulder, sizeof before), 0);
    wchar_t count[8] = {};
    // The default is an empty text, so "0" can only come from a file that Apply wrote, holding no
    // profiles.
    GetPrivateProfileStringW(L"General", L"HowMany", L"", count, 8, place_.path.c_str());
    EXPECT_STREQ(count, L"0");
}

TEST_F(RubberStampProfileTest, WithoutTheControlPanelsUserTheFileIsNotWrittenAndThatIsTold) {
    // Refuses without calling the write it was given, as if the user could not be had.
    place_.asUser = [](const std::function<bool()>&) { return false; };
    Run([](HWND dialog, DWORD ui) {
        Press(dialog, IDC_RS_NEW);
        // Posted, because Apply opens a message box here and a sent message would not return until
        // someone closed it.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_RS_APPLY, BN_CLICKED), 0);
        const HWND box = WaitForOtherWindow(ui, dialog);
        ASSERT_NE(box, nullptr);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        // Waits up to 5 s for the box to go, so that Apply can finish before its button is
        // checked.
        for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
        // The new profile was not stored, so it can still be applied.
        EXPECT_TRUE(Enabled(dialog, IDC_RS_APPLY));
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(GetFileAttributesW(place_.path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(RubberStampProfileTest, LoadTaperProfileGivesBuiltInsAndTheFilesProfilesWithTheirWidth) {
    ASSERT_TRUE(SaveTaperProfileFile(place_.path.c_str(), {u"First\t1,100", u"Deep\t2,500\t0,1000\t1,700"},
                                     LibraryTaperFileForm()));
    // Never shown: the look-up works without a window.
    const RubberStampDialog dialog(&settings_, place_);
    ShoulderSettings block{};
    for (int index = 0; index < 5; ++index) {
        ASSERT_EQ(dialog.LoadTaperProfile(index, &block), 1);
        EXPECT_EQ(block.ShoulderResourceID, IDS_RS_NORMAL + index);
    }
    // Numbers go on from the built-ins into the file, so 5 is "First" and 6 is "Deep".
    ASSERT_EQ(dialog.LoadTaperProfile(6, &block), 1);
    EXPECT_EQ(block.ShoulderResourceID, 0);
    EXPECT_EQ(FieldView(block.ShoulderName), u"Deep");
    // Counts of 2, 0 and 1 make three steps, which fill indices 1 to 3: 500 up to index 2, then
    // 700. The width is one more than the steps, and the pair with count 0 adds nothing.
    EXPECT_EQ(block.ShoulderMils, 4);
    EXPECT_EQ(block.ShoulderProfile[2], 500);
    EXPECT_EQ(block.ShoulderProfile[3], 700);
    const ShoulderSettings before = block;
    // One past the last profile: the call gives 0 and leaves the block as it was.
    EXPECT_EQ(dialog.LoadTaperProfile(7, &block), 0);
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
    // The materials page's look-up reads the same file.
    EXPECT_TRUE(LoadTaperProfile(ProfileTaperFile(place_.path), LibraryTaperFileForm(), 5, block));
    EXPECT_EQ(FieldView(block.ShoulderName), u"First");
}

TEST_F(RubberStampProfileTest, LeavesAPicture) {
    ASSERT_TRUE(
        SaveTaperProfileFile(place_.path.c_str(), {u"Deep\t2,500\t3,700\t1,990"}, LibraryTaperFileForm()));
    settings_.Mirror = 1;
    Run([](HWND dialog, DWORD) {
        // The file's only profile, right after the five built-ins.
        Select(dialog, 5);
        SetWindowPos(dialog, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        Sleep(300);
        RedrawWindow(dialog, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // Leaves the dialog's thread time to finish painting before the picture is taken from this
        // one.
        Sleep(700);
        test::WindowPicture picture;
        EXPECT_TRUE(test::TakeWindowPicture(dialog, picture));
        EXPECT_TRUE(test::SavePng(picture, L"settings-library-rubber-stamp.png"));
        Press(dialog, IDCANCEL);
    });
}

}  // namespace
}  // namespace klv::zrvgui
