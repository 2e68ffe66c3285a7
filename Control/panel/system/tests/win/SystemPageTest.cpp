// The system page on the control panel's sheet: Apply and the exact messages
// the control panel's window receives, the edits and spinners, the homing
// options, the lens and units radios, the language list, the sound rows and
// the lens focus procedure's refusals and teach.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>

#include "Control/localisation/ProcessLocalisation.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/system/tests/win/SystemTestSupport.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/system/win/SystemPage.h"
#include "common/base/Thread.h"
#include "common/framework/tests/win/TestSupport.h"

namespace klv::test {
namespace {

using Messages = std::vector<std::pair<UINT, WPARAM>>;
constexpr int32_t kBaseFamilyModel = 0;  // family 0: the base pages (907, 909)

// Gives a pair in the form the recording panel keeps, the message and its wParam, so an expected
// list can be compared with PanelMessages() by ==. The lParam is not recorded and so not checked.
std::pair<UINT, WPARAM> Push(WPARAM code) { return {kMsgPush, code}; }

// The open-file dialog: answers with a path of the test's and notes what it was asked.
std::wstring filter, initial, chosen;
// Copies 60 characters by count because a dialog filter is a list of strings with nulls between
// them, and a plain copy would end at the first null. The file buffer is both input and output, so
// its starting text has to be saved before the answer overwrites it.
BOOL WINAPI FakeOpen(OPENFILENAMEW* dialog) {
    filter.assign(dialog->lpstrFilter, 60);
    initial = dialog->lpstrFile;
    wcscpy(dialog->lpstrFile, chosen.c_str());
    return TRUE;
}
DWORD WINAPI NoError() { return 0; }

class SystemPageTest : public SheetFixture {
protected:
    // Sets the state that the page reads, so the tests call it before Launch. Table 0 is the one
    // for which no lens focus refusal is expected below.
    void ReadyEngraver(int32_t lens, int32_t tuning) {
        state_.ready = true;
        state_.connected = true;
        state_.lensType = lens;
        state_.machineTweak = tuning;
        state_.tableKind = 0;
    }
    // Needs a launched sheet, as sheet_ is null before Launch. This overload hides the fixture's
    // own Page(SheetPage), so the tests here reach page windows through Item() or sheet_->Page().
    SystemPage& Page() { return *static_cast<SystemPage*>(sheet_->Page(SheetPage::kSystem)); }
};

// Each row launches a fresh sheet, edits the page and then leaves it, which applies the edits. The
// expected list is compared in order, so a change in the order of the announcements fails the test
// as well as a missing one.
TEST_F(SystemPageTest, ApplyStoresTheEngraversValuesAndAnnouncesEach) {
    struct Row {
        const char* name;
        bool ready;
        const wchar_t* tuning;
        int lensRadio;     // clicked before Apply (0: none)
        bool metricRadio;  // the Metric radio checked without a click (Apply finds it differs)
        int32_t tuningAfter, lensAfter;
        Messages expected;
    };
    // In the first row the click on lens 3 gives Push(3) at once; Apply then gives Push(1) for the
    // tuning going from -2 to 5, the Z homing message, and Push(4) for inches to metric. In the
    // second, 31 is above the limit of 30, so -2 stays and Push(1) is absent. In the third no
    // engraver is ready, so nothing is announced or changed except the cache size.
    const Row rows[] = {
        {"ready", true, L"+5", IDC_LENS_3, true, 5, 3, {Push(3), Push(1), {kMsgDisableZHoming, 0}, Push(4)}},
        {"tuning out of range", true, L"31", 0, false, -2, 1, {{kMsgDisableZHoming, 0}}},
        {"not ready", false, L"+5", 0, true, -2, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from inches is what makes the checked Metric radio a difference for Apply to
        // find.
        SetMetric(kUnitsInches);
        ReadyEngraver(1, -2);
        state_.ready = row.ready;
        Launch(kBaseFamilyModel, kSystem);
        if (row.ready) {
            EXPECT_TRUE(Checked(IDC_LENS_1));
        }
        // With no engraver ready there is no lens to show, so none of the radios may be checked,
        // although the state still holds type 1.
        for (int id : kLensRadios)
            if (!row.ready) {
                EXPECT_FALSE(Checked(id)) << id;
            }
        SetText(IDC_CACHE_EDIT, L"17");
        SetText(IDC_TUNING_EDIT, row.tuning);
        // Drops what launching and filling the edits may have sent, so that the list starts with
        // the lens click.
        panel_.Clear();
        if (row.lensRadio != 0) Click(row.lensRadio);  // applied at once
        ::SendMessageW(Item(SheetPage::kSystem, IDC_UNITS_METRIC), BM_SETCHECK, row.metricRadio, 0);
        ::SendMessageW(Item(SheetPage::kSystem, IDC_UNITS_INCHES), BM_SETCHECK, !row.metricRadio, 0);
        Select(kDiagnostics);  // leaving the page applies it
        EXPECT_EQ(PanelMessages(), row.expected);
        // The cache size belongs to the queue and not to the engraver, so 17 is stored in the row
        // without a ready engraver too.
        EXPECT_EQ(queue_->GetQueueSize(), 17u);
        EXPECT_EQ(state_.machineTweak.load(), row.tuningAfter);
        EXPECT_EQ(state_.lensType.load(), row.lensAfter);
        EXPECT_EQ(IsMetric(), row.ready && row.metricRadio);
        sheet_.reset();
    }
    SetMetric(kUnitsInches);
}

// Drives the page with the notifications that the controls would send, so neither keyboard focus
// nor a mouse is needed. The cache size is held to 1..2000 and the tuning to -30..+30.
TEST_F(SystemPageTest, TheEditsReadWhatTheyMayAndTheSpinnersStopAtTheirEnds) {
    ReadyEngraver(1, 0);
    Launch(kBaseFamilyModel, kSystem);
    const HWND page = sheet_->Page(SheetPage::kSystem)->GetHandle();
    // SetText does not move the focus, so the notice that makes the page check an edit is sent by
    // hand.
    const auto killFocus = [&](int id) {
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(Item(SheetPage::kSystem, id)));
    };
    // The size shown at launch. Text that is no number goes back to this value and not to the 2000
    // displayed just before it, so correcting the field does not by itself change what the page
    // falls back on.
    const std::wstring current = Text(IDC_CACHE_EDIT);
    // 0 is raised to 1 and 5000 lowered to 2000, while 42 lies within the range and stays as
    // typed.
    for (const auto& [typed, shown] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"0", L"1"}, {L"5000", L"2000"}, {L"abc", current}, {L"42", L"42"}}) {
        SetText(IDC_CACHE_EDIT, typed.c_str());
        killFocus(IDC_CACHE_EDIT);
        EXPECT_EQ(Text(IDC_CACHE_EDIT), shown) << std::string(typed.begin(), typed.end());
    }
    // Builds the notice an up-down control sends before it moves, with iDelta as the proposed
    // step. SendMessage returns only after the page has handled it, so a notice on the stack is
    // enough.
    const auto spin = [&](int spinner, int delta) {
        NMUPDOWN notice = {};
        notice.hdr.hwndFrom = Item(SheetPage::kSystem, spinner);
        notice.hdr.idFrom = static_cast<UINT_PTR>(spinner);
        notice.hdr.code = UDN_DELTAPOS;
        notice.iDelta = delta;
        ::SendMessageW(page, WM_NOTIFY, static_cast<WPARAM>(spinner), reinterpret_cast<LPARAM>(&notice));
    };
    // One step below the top: the first spin reaches 2000 and the second has to leave it there.
    // The bottom is tried the same way from 1.
    SetText(IDC_CACHE_EDIT, L"1999");
    spin(IDC_CACHE_SPIN, 1);
    EXPECT_EQ(Text(IDC_CACHE_EDIT), L"2000");
    spin(IDC_CACHE_SPIN, 1);
    EXPECT_EQ(Text(IDC_CACHE_EDIT), L"2000");
    SetText(IDC_CACHE_EDIT, L"1");
    spin(IDC_CACHE_SPIN, -1);
    EXPECT_EQ(Text(IDC_CACHE_EDIT), L"1");
    // Zero is written without a sign, whereas positive tunings carry a plus, as +30 does below.
    EXPECT_EQ(Text(IDC_TUNING_EDIT), L"0");
    SetText(IDC_TUNING_EDIT, L"+29");
    spin(IDC_TUNING_SPIN, 1);
    EXPECT_EQ(Text(IDC_TUNING_EDIT), L"+30");
    spin(IDC_TUNING_SPIN, 1);
    EXPECT_EQ(Text(IDC_TUNING_EDIT), L"+30");
    // At the lower end a step down changes nothing, but a step up must still work: -30 becomes
    // -29.
    SetText(IDC_TUNING_EDIT, L"-30");
    spin(IDC_TUNING_SPIN, -1);
    EXPECT_EQ(Text(IDC_TUNING_EDIT), L"-30");
    spin(IDC_TUNING_SPIN, 1);
    EXPECT_EQ(Text(IDC_TUNING_EDIT), L"-29");
    sheet_.reset();
    // Disabled (no engraver ready): the tuning shows nothing.
    state_.ready = false;
    // A value other than zero, so that an empty edit shows the tuning is being withheld and is not
    // merely a blank zero.
    state_.machineTweak = -5;
    Launch(kBaseFamilyModel, kSystem);
    EXPECT_EQ(Text(IDC_TUNING_EDIT), L"");
    EXPECT_FALSE(::IsWindowEnabled(Item(SheetPage::kSystem, IDC_TUNING_EDIT)));
}

// Each option clears the other when it is checked. The clicked option is announced first and the
// other second, and the settings are read back to show that both were stored.
TEST_F(SystemPageTest, TheHomingOptionsExcludeEachOtherAndEachChangeIsAnnounced) {
    ReadyEngraver(1, 0);
    Launch(kBaseFamilyModel, kSystem);
    Click(IDC_ALWAYS_HOME_XY);
    EXPECT_TRUE(Checked(IDC_ALWAYS_HOME_XY));
    panel_.Clear();
    {
        // The answer has to be waiting before the click: the click is sent, not posted, and does
        // not return while the question is open. The braces end the watch before the checks.
        const auto yes = Answer(IDOK);
        Click(IDC_DISABLE_GO_HOME);
    }
    EXPECT_TRUE(Checked(IDC_DISABLE_GO_HOME));
    EXPECT_FALSE(Checked(IDC_ALWAYS_HOME_XY));
    EXPECT_EQ(PanelMessages(), (Messages{{kMsgDisableGoHome, 0}, {kMsgAlwaysHomeXy, 0}}));
    int32_t stored = -1;
    EXPECT_EQ(ReadSetting(u"DisableGoHome", stored), 1);
    EXPECT_EQ(ReadSetting(u"AlwaysHomeXy", stored), 0);
    panel_.Clear();
    // No answer is waiting here, because checking this option asks nothing; a question would hold
    // up the click.
    Click(IDC_ALWAYS_HOME_XY);
    EXPECT_FALSE(Checked(IDC_DISABLE_GO_HOME));
    EXPECT_EQ(PanelMessages(), (Messages{{kMsgAlwaysHomeXy, 0}, {kMsgDisableGoHome, 0}}));
    // Answering No leaves "Don't Return Home" unchecked, and still announces both.
    panel_.Clear();
    std::wstring question;
    {
        // At this point the XY option is checked, so a refusal must leave it checked as well as
        // leaving the clicked option clear.
        const auto no = Answer(IDCANCEL, &question);
        Click(IDC_DISABLE_GO_HOME);
    }
    EXPECT_NE(question.find(L"no longer return to the Home position"), std::wstring::npos);
    EXPECT_FALSE(Checked(IDC_DISABLE_GO_HOME));
    EXPECT_TRUE(Checked(IDC_ALWAYS_HOME_XY));
    EXPECT_EQ(PanelMessages(), (Messages{{kMsgDisableGoHome, 0}, {kMsgAlwaysHomeXy, 0}}));
    panel_.Clear();
    Click(IDC_DISABLE_Z_HOMING);
    EXPECT_EQ(PanelMessages(), (Messages{{kMsgDisableZHoming, 0}}));
    EXPECT_EQ(ReadSetting(u"DisableZHoming", stored), 1);
}

TEST_F(SystemPageTest, LensRadiosSetTheLensAndTheUnitsRecaptionThem) {
    SetMetric(kUnitsInches);
    ReadyEngraver(1, 0);
    Launch(kBaseFamilyModel, kSystem);
    // 1.5 inches times 25.4 is the 38.1 mm expected after the change to metric. The caption of
    // type 5 holds no length and reads the same in both units.
    EXPECT_EQ(Text(IDC_LENS_1), L"1.5\"");
    EXPECT_EQ(Text(IDC_LENS_5), L"QZLTA");
    // The base template has the radios of lens types 1, 2, 3 and 5.
    const std::pair<int, int32_t> radios[] = {
        {IDC_LENS_2, 2}, {IDC_LENS_3, 3}, {IDC_LENS_5, 5}, {IDC_LENS_1, 1}};
    // The page starts on type 1, and the list begins with 2 and ends with 1, so each click is a
    // real change and gives exactly one Push(3). It also leaves type 1 set for the click that must
    // send nothing.
    for (const auto& [radio, type] : radios) {
        panel_.Clear();
        Click(radio);
        EXPECT_EQ(state_.lensType.load(), type);
        EXPECT_EQ(PanelMessages(), (Messages{Push(3)}));
    }
    panel_.Clear();
    Click(IDC_LENS_1);  // no change, no message
    EXPECT_EQ(PanelMessages(), Messages{});
    Click(IDC_UNITS_METRIC);
    PumpFor(50);  // code 4 is posted
    EXPECT_TRUE(IsMetric());
    EXPECT_EQ(Text(IDC_LENS_1), L"38.1 mm");
    EXPECT_EQ(Text(IDC_LENS_5), L"QZLTA");
    // Only the units are announced: new captions on the lens radios do not count as a change of
    // lens.
    EXPECT_EQ(PanelMessages(), (Messages{Push(4)}));
    Click(IDC_UNITS_INCHES);
    EXPECT_EQ(Text(IDC_LENS_3), L"2.5\"");
    EXPECT_FALSE(IsMetric());
    // The language list: another language sends code 10.
    panel_.Clear();
    const HWND combo = Item(SheetPage::kSystem, IDC_LANGUAGE_COMBO);
    const int32_t before = GetLanguageIndex();
    // Picks an index that differs from the current one, 1 when it is 0 and otherwise 0.
    // CB_SETCURSEL does not notify the parent, so the selection notice has to be sent separately.
    const int32_t other = before == 0 ? 1 : 0;
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(other), 0);
    ::SendMessageW(::GetParent(combo), WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE_COMBO, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(GetLanguageIndex(), other);
    EXPECT_EQ(PanelMessages(), (Messages{Push(10)}));
    // The languages are set up once per process, so a language left changed here would reach later
    // tests, which compare English text.
    SetLanguage(before);
}

TEST_F(SystemPageTest, EachSoundRowEnablesBrowsesAndPlays) {
    ReadyEngraver(1, 0);
    Launch(kBaseFamilyModel, kSystem);
    const int checks[] = {IDC_SOUND_CHECK_0, IDC_SOUND_CHECK_1, IDC_SOUND_CHECK_2};
    const int paths[] = {IDC_SOUND_PATH_0, IDC_SOUND_PATH_1, IDC_SOUND_PATH_2};
    const int browse[] = {IDC_SOUND_BROWSE_0, IDC_SOUND_BROWSE_1, IDC_SOUND_BROWSE_2};
    const int play[] = {IDC_SOUND_PLAY_0, IDC_SOUND_PLAY_1, IDC_SOUND_PLAY_2};
    // Static, because the page is given a pointer to the table and may use it after this
    // statement.
    static const FileDialogCalls calls = {nullptr, &FakeOpen, &NoError};
    Page().UseFileDialogCalls(&calls);
    for (int row = 0; row < kEventSoundCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(Checked(checks[row]));
        EXPECT_TRUE(::IsWindowVisible(Item(SheetPage::kSystem, browse[row])));
        // A different path for each row, such as row2.wav for row 2, so a button wired to the
        // wrong row is noticed.
        chosen = L"C:\\sounds\\row" + std::to_wstring(row) + L".wav";
        Click(browse[row]);
        // find() looks past embedded nulls, so it reaches the pattern that follows the filter's
        // label.
        EXPECT_NE(filter.find(L"*.wav"), std::wstring::npos);
        EXPECT_EQ(initial.substr(initial.size() - 5), L"*.wav");
        EXPECT_EQ(sounds_->GetPath(row), chosen);
        EXPECT_EQ(Text(paths[row]), chosen);
        Click(play[row]);
        // Stops the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(player_.Plays().empty());
        EXPECT_EQ(player_.Plays().back().index, row);
        EXPECT_EQ(player_.Plays().back().path, chosen);
        // Switching a row off disables its path but hides its two buttons, so the checks differ
        // between them.
        Click(checks[row]);
        EXPECT_FALSE(sounds_->IsEnabled(row));
        EXPECT_FALSE(::IsWindowEnabled(Item(SheetPage::kSystem, paths[row])));
        EXPECT_FALSE(::IsWindowVisible(Item(SheetPage::kSystem, browse[row])));
        EXPECT_FALSE(::IsWindowVisible(Item(SheetPage::kSystem, play[row])));
    }
}

// The browse button opens the system's own open-file dialog, titled for
// sounds, in the folder of the row's sound and with the sound filter; the
// name typed over its pattern on the keyboard is stored as the row's sound.
TEST_F(SystemPageTest, TheBrowseButtonsSystemDialogStoresTheSoundTypedInIt) {
    constexpr int kFileTypeList = 1136;   // the dialog's file type list (cmb1)
    constexpr int kFileNameCombo = 1148;  // its file name field: a combo box (cmb13) or an edit (edt1)
    constexpr int kFileNameEdit = 1152;
    constexpr DWORD kDialogLimitMs = 15000;  // typed and closed by then, or cancelled
    constexpr DWORD kTypistLimitMs = 60000;  // the typist's whole watch
    constexpr DWORD kFirstPaintMs = 300;     // the dialog has filled its lists and taken the focus
    TestFolder folder(L"system-page-sounds");
    ASSERT_TRUE(WriteFileBytes(folder.File(L"chime.wav"), {'R', 'I', 'F', 'F'}));
    ASSERT_TRUE(WriteFileBytes(folder.File(L"notes.txt"), {'x'}));
    ReadyEngraver(1, 0);
    constexpr int kRow = 1;
    // Only the folder of this path matters, as old.wav is never written. The dialog opens there,
    // which lets the bare name chime.wav stand for the file in the test folder.
    sounds_->SetPath(kRow, folder.File(L"old.wav"));
    Launch(kBaseFamilyModel, kSystem);
    // Written by the typist and read by the test only after the block that holds the thread has
    // ended. The flag that both threads use while the dialog is open is atomic.
    std::wstring title, types, leftInField;
    int nameField = 0;
    std::atomic<bool> returned{false}, typed{false}, cancelled{false};
    {
        // Types into the dialog once it shows, and cancels one that the
        // typing does not close, so that the page's call always returns.
        const HWND sheet = sheet_->Window();
        // Taken here because inside the typist the same call would give the typist's own thread.
        const DWORD pageThread = ::GetCurrentThreadId();
        // A second thread is needed because the click below stays inside the modal dialog until it
        // closes, and this thread can type nothing meanwhile.
        Thread typist([&, sheet, pageThread] {
            DWORD typedAt = 0;
            const DWORD start = ::GetTickCount();
            // The unsigned difference stays right even if the tick count wraps to zero during the
            // watch.
            while (!returned.load() && ::GetTickCount() - start < kTypistLimitMs) {
                // The sheet is itself a dialog window of that thread, so it has to be excluded by
                // handle.
                const HWND dialog = FindThreadWindow(
                    pageThread, [sheet](HWND window) { return IsDialogWindow(window) && window != sheet; });
                // The typing happens once. After it sets the flag, later rounds can only reach the
                // branch that cancels a dialog still open after 15 seconds.
                if (dialog != nullptr && !typed.load()) {
                    ::Sleep(kFirstPaintMs);
                    title = WindowText(dialog);
                    wchar_t type[128] = {};
                    ::SendDlgItemMessageW(dialog, kFileTypeList, CB_GETLBTEXT, 0,
                                          reinterpret_cast<LPARAM>(type));
                    types = type;
                    // The file name field clicked, as a hand does.
                    HWND name = ::GetDlgItem(dialog, kFileNameCombo);
                    if (name == nullptr) name = ::GetDlgItem(dialog, kFileNameEdit);
                    ::SetForegroundWindow(dialog);
                    MouseAt(name);
                    MouseButton(true);
                    MouseButton(false);
                    ::Sleep(kFirstPaintMs);
                    nameField = name != nullptr ? ::GetDlgCtrlID(name) : 0;
                    // The pattern it shows selected and typed over.
                    Key(VK_HOME, true);
                    Key(VK_HOME, false);
                    // Home has put the caret at the start, so End with Shift held selects the
                    // whole text and the first letter replaces it.
                    Key(VK_SHIFT, true);
                    Key(VK_END, true);
                    Key(VK_END, false);
                    Key(VK_SHIFT, false);
                    // These are virtual keys without Shift, so letter case depends on the keyboard
                    // state; the paths are therefore compared without regard to case below.
                    for (const WORD key :
                         {WORD('C'), WORD('H'), WORD('I'), WORD('M'), WORD('E'), WORD(VK_OEM_PERIOD),
                          WORD('W'), WORD('A'), WORD('V'), WORD(VK_RETURN)}) {
                        Key(key, true);
                        Key(key, false);
                    }
                    ::Sleep(kFirstPaintMs);
                    // Still open after Return means the name was not accepted, so the field's text
                    // is kept for the failure message.
                    if (::IsWindow(dialog)) {
                        wchar_t text[128] = {};
                        ::GetWindowTextW(name, text, 128);
                        leftInField = text;
                    }
                    typed = true;
                    typedAt = ::GetTickCount();
                } else if (dialog != nullptr && ::GetTickCount() - typedAt > kDialogLimitMs) {
                    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                    cancelled = true;
                }
                ::Sleep(20);
            }
        });
        Click(IDC_SOUND_BROWSE_1);
        // Must come before the block ends: until it is set the typist goes on watching, for up to
        // its 60 seconds.
        returned = true;
    }
    EXPECT_TRUE(typed.load()) << "no dialog showed";
    EXPECT_FALSE(cancelled.load()) << "the typed name did not close the dialog; field " << nameField
                                   << " held " << std::string(leftInField.begin(), leftInField.end());
    EXPECT_EQ(title, L"Select a Sound File");
    EXPECT_EQ(types, L"Sound Files (*.wav)");
    const std::wstring expected = folder.File(L"chime.wav");
    const std::wstring stored = sounds_->GetPath(kRow);
    EXPECT_EQ(_wcsicmp(stored.c_str(), expected.c_str()), 0) << std::string(stored.begin(), stored.end());
    EXPECT_EQ(_wcsicmp(Text(IDC_SOUND_PATH_1).c_str(), expected.c_str()), 0);
}

// Cutting calibration is offered only on table 2, and rotary calibration on the listed tables
// other than 2. The lens focus button can be clicked on the others too, but answers with a
// refusal.
TEST_F(SystemPageTest, TheProceduresStartOnlyOnTheirTables) {
    ReadyEngraver(1, 0);
    const struct {
        int32_t table;
        bool cuttingEnabled, rotaryEnabled;
    } tables[] = {{0, false, true}, {1, false, true}, {2, true, false}, {-1, false, true}};
    for (const auto& row : tables) {
        state_.tableKind = row.table;
        Launch(kBaseFamilyModel, kSystem);
        EXPECT_EQ(::IsWindowEnabled(Item(SheetPage::kSystem, IDC_CUTTING_CALIBRATE)) != FALSE,
                  row.cuttingEnabled)
            << row.table;
        EXPECT_EQ(::IsWindowEnabled(Item(SheetPage::kSystem, IDC_ROTARY_CALIBRATE)) != FALSE,
                  row.rotaryEnabled)
            << row.table;
        // Table 0 is left out because no refusal is expected there, and the click would have no
        // box to answer.
        if (row.table != 0) {
            // The lens focus shows why it cannot start, and starts nothing.
            std::wstring text;
            {
                const auto ok = Answer(IDOK, &text);
                Click(IDC_LENS_FOCUS);
            }
            const wchar_t* expected = row.table == 2   ? L"remove the Cutting table"
                                      : row.table == 1 ? L"remove the Rotary Fixture"
                                                       : L"install the Engraving Table";
            EXPECT_NE(text.find(expected), std::wstring::npos) << row.table;
            EXPECT_FALSE(Page().Busy());
            // The recorder is not emptied between rows, so this also covers the rows before.
            EXPECT_TRUE(machine_.Commands().empty());
        }
        sheet_.reset();
    }
}

TEST_F(SystemPageTest, TheCacheSizeIsFixedWhileAJobRunsOrIsShown) {
    ReadyEngraver(1, 0);
    for (const int32_t mode : {kQueueIdle, kQueueProcessing, kQueueStopped, kQueueDisplaying}) {
        queue_->SetMode(mode);
        Launch(kBaseFamilyModel, kSystem);
        // Idle and stopped leave the size open to change; processing and displaying lock the edit,
        // its spinner and its label together.
        const bool free = mode != kQueueProcessing && mode != kQueueDisplaying;
        for (int id : {IDC_CACHE_EDIT, IDC_CACHE_SPIN, IDC_CACHE_TEXT})
            EXPECT_EQ(::IsWindowEnabled(Item(SheetPage::kSystem, id)) != FALSE, free) << mode << " " << id;
        sheet_.reset();
    }
    queue_->SetMode(kQueueIdle);
}

// Checks only that a picture can be taken and saved. Lens 2 and tuning +5 give the page visible
// values to show.
TEST_F(SystemPageTest, PictureWithAnEngraverReady) {
    ReadyEngraver(2, 5);
    Launch(kBaseFamilyModel, kSystem);
    SavePicture(sheet_->Window(), L"system-page.png");
}

}  // namespace
}  // namespace klv::test
