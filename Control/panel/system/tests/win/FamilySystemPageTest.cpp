// The families' system pages on the sheet: which option groups an
// engraver's status shows, the manual focus position, the machine option
// boxes, and the automation port section editing the control panel's
// AutomationPort.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "Control/autoport/win/AutomationPort.h"
#include "Control/jobs/pages/tests/FakeProfile.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/system/FamilyDiagsRules.h"
#include "Control/panel/system/tests/win/SystemTestSupport.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/system/win/SystemPage.h"
#include "harness/pictures/WindowPicture.h"

namespace klv::test {
namespace {

constexpr int32_t kBrxSystemModel = 12, kTbrSystemModel = 50, kGxaSystemModel = 60;
constexpr UINT kPushMsg = WM_APP + 9, kAirflowMsg = WM_APP + 16, kAutomationMsg = WM_APP + 17,
               kTravelMsg = WM_APP + 18, kReducedMsg = WM_APP + 23;
// In mils: 24000 is 24 inches and 12000 is 12 inches, the limit that the Y focus runs into below.
constexpr int32_t kTableWidth = 24000, kTableHeight = 12000;

// Gives the sheet a real AutomationPort over a FakeProfile, so a test can see both the port's live
// entries and what has been saved. Tests launch the sheet, call UpdateControls with presence bits,
// and then act on the page's controls.
class FamilySystemPageTest : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        AutomationPortParts parts;
        auto section = std::make_unique<FakeProfile>();
        // The port takes ownership of the profile below, so the raw pointer is taken before the
        // move; it is good for as long as port_ keeps the profile.
        stored_ = section.get();
        parts.section = std::move(section);
        parts.writeMessageOption = [this](int32_t on) {
            optionWrites_.push_back(on);
            return true;
        };
        port_ = std::make_unique<AutomationPort>(std::move(parts));
        // context_ holds a plain pointer, so the port must be set before a test launches the sheet
        // and must outlive it.
        context_.autoPort = port_.get();
        state_.ready = true;
        state_.fieldWidthMils = kTableWidth;
        state_.fieldHeightMils = kTableHeight;
        state_.focusX = 1000;
        state_.focusY = 2000;
        state_.lensType = 2;
        SetMetric(kUnitsInches);
    }
    void TearDown() override {
        // The sheet's fixture goes down first because the page can still reach the port through
        // context_; the port is released after it.
        SheetFixture::TearDown();
        port_.reset();
    }
    HWND SystemPageWindow() const { return Page(SheetPage::kSystem); }
    void UpdateControls(uint16_t presence) {
        state_.status.presenceFlags = presence;
        static_cast<SystemPage*>(sheet_->Page(SheetPage::kSystem))->UpdateControls();
    }
    void Apply() { static_cast<SystemPage*>(sheet_->Page(SheetPage::kSystem))->Apply(); }
    bool Shown(int id) const {
        return (::GetWindowLongPtrW(Item(SheetPage::kSystem, id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(SheetPage::kSystem, id)) != FALSE; }
    // Stands for the edit losing the focus. SetText alone leaves the typed text as it is; the page
    // corrects it on this notification.
    void Leave(int id) {
        ::SendMessageW(SystemPageWindow(), WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(Item(SheetPage::kSystem, id)));
    }
    // Sends the spin control's notification straight to the page, with a step of +1 or -1. The
    // structure lives on the stack, so it has to be sent, not posted.
    void Spin(int id, bool up) {
        NMUPDOWN change{};
        change.hdr.hwndFrom = Item(SheetPage::kSystem, id);
        change.hdr.idFrom = static_cast<UINT_PTR>(id);
        change.hdr.code = UDN_DELTAPOS;
        change.iDelta = up ? 1 : -1;
        ::SendMessageW(SystemPageWindow(), WM_NOTIFY, static_cast<WPARAM>(id),
                       reinterpret_cast<LPARAM>(&change));
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the helper does. Tests pass an action or event value
    // as the index, so the list order has to match those values.
    void Choose(int comboId, int index) {
        const HWND combo = Item(SheetPage::kSystem, comboId);
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(SystemPageWindow(), WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
    }
    int Count(UINT message, WPARAM wParam) const {
        int count = 0;
        for (const auto& m : PanelMessages()) count += m.first == message && m.second == wParam ? 1 : 0;
        return count;
    }

    std::unique_ptr<AutomationPort> port_;
    FakeProfile* stored_ = nullptr;
    std::vector<int32_t> optionWrites_;
};

// Launches a fresh page for each case, then looks at which controls the BRX and TBR pages have at
// all: Item gives null for a control the page lacks, while a hidden one still has a window.
TEST_F(FamilySystemPageTest, TheStatusDecidesTheOptionGroups) {
    struct Case {
        const char* name;
        int32_t model;
        uint16_t presence;
        bool airflow, automation;
    };
    // The GXA values 0x2000, 0x3000 and 0x6000 carry 2, 3 and 6 in the top four bits. These lens
    // bits must not bring up the airflow box, which on both families follows the exhaust sensors.
    const Case cases[] = {
        {"zrv, right sensor and port", kZrvModel, kDevRightExhaust | kDevAutoPort, true, true},
        {"zrv, left sensor", kZrvModel, kDevLeftExhaust, true, false},
        {"zrv, none", kZrvModel, 0, false, false},
        {"gxa, lens 2", kGxaSystemModel, 0x2000, false, false},
        {"gxa, lens 3 and port", kGxaSystemModel, 0x3000 | kDevAutoPort, false, true},
        {"gxa, lens 6", kGxaSystemModel, 0x6000, false, false},
        {"gxa, right sensor", kGxaSystemModel, kDevRightExhaust, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch(c.model, kSystem);
        UpdateControls(c.presence);
        EXPECT_EQ(Shown(IDC_FS_OPTION_GROUP), c.airflow);
        EXPECT_EQ(Shown(IDC_FS_EXHAUST_AIRFLOW), c.airflow);
        EXPECT_TRUE(Shown(IDC_FS_REDUCED_PERFORMANCE));
        EXPECT_EQ(Shown(IDC_FS_AUTO_GROUP), c.automation);
        EXPECT_EQ(Shown(IDC_FS_IN4_ACTION), c.automation);
        EXPECT_EQ(Enabled(IDC_FS_IN4_ACTION), c.automation);
        EXPECT_NE(Item(SheetPage::kSystem, IDC_ALWAYS_HOME_XY), nullptr);
        sheet_.reset();
    }
    Launch(kBrxSystemModel, kSystem);
    EXPECT_EQ(Item(SheetPage::kSystem, IDC_ALWAYS_HOME_XY), nullptr);
    EXPECT_NE(Item(SheetPage::kSystem, IDC_FS_DUAL_HEAD), nullptr);
    EXPECT_EQ(Item(SheetPage::kSystem, IDC_FS_AUTO_GROUP), nullptr);
    sheet_.reset();
    Launch(kTbrSystemModel, kSystem);
    EXPECT_NE(Item(SheetPage::kSystem, IDC_ALWAYS_HOME_XY), nullptr);
    EXPECT_EQ(Item(SheetPage::kSystem, IDC_FS_FOCUS_X), nullptr);
}

// Takes the values through three stages: text in the edit, corrected text after leaving it, and
// stored mils after Apply. The steps share one page, so the Y of 12.000" entered early is what
// Apply stores later.
TEST_F(FamilySystemPageTest, ManualFocusPositionIsReadKeptAndStoredOnApply) {
    Launch(kBrxSystemModel, kSystem);
    UpdateControls(0);
    EXPECT_EQ(Text(IDC_FS_FOCUS_X), L"1.000\"");
    EXPECT_EQ(Text(IDC_FS_FOCUS_Y), L"2.000\"");
    panel_.Clear();
    Apply();  // nothing changed: nothing announced
    EXPECT_EQ(Count(kPushMsg, 2), 0);

    SetText(IDC_FS_FOCUS_X, L"0");
    Leave(IDC_FS_FOCUS_X);
    EXPECT_EQ(Text(IDC_FS_FOCUS_X), L"0.001\"");
    // 99 inches would be 99000 mils and is cut to the table's 12000.
    SetText(IDC_FS_FOCUS_Y, L"99");
    Leave(IDC_FS_FOCUS_Y);
    EXPECT_EQ(Text(IDC_FS_FOCUS_Y), L"12.000\"");  // the table's depth
    SetText(IDC_FS_FOCUS_X, L"later");
    Leave(IDC_FS_FOCUS_X);
    EXPECT_EQ(Text(IDC_FS_FOCUS_X), L"1.000\"");  // not a number: the stored value
    SetText(IDC_FS_FOCUS_X, L"0");
    // The spinner has its own lower end of 0, unlike leaving the edit, which raises 0 to 0.001".
    Spin(IDC_FS_FOCUS_X_SPIN, false);
    EXPECT_EQ(Text(IDC_FS_FOCUS_X), L"0.000\"");  // the spinner stops at 0
    EXPECT_EQ(state_.focusX.load(), 1000);        // nothing stored yet
    // No Leave this time, so Apply has to read and correct the text itself: 0 is stored as 1 mil.
    SetText(IDC_FS_FOCUS_X, L"0");
    Apply();
    EXPECT_EQ(state_.focusX.load(), 1);
    EXPECT_EQ(state_.focusY.load(), kTableHeight);
    // X and Y have both changed, yet one message covers the pair.
    EXPECT_EQ(Count(kPushMsg, 2), 1);

    // A switch of units shows the values again without storing them.
    SetText(IDC_FS_FOCUS_X, L"2");
    // The typed 2 inches, not the stored 1 mil, is converted: 2 x 25.4 = 50.80 mm.
    Click(IDC_UNITS_METRIC);
    EXPECT_EQ(Text(IDC_FS_FOCUS_X), L"50.80 mm");
    EXPECT_EQ(state_.focusX.load(), 1);
    SetMetric(kUnitsInches);

    // Not ready: the rows are disabled and empty, and Apply stores nothing.
    state_.ready = false;
    UpdateControls(0);
    EXPECT_FALSE(Enabled(IDC_FS_FOCUS_X));
    EXPECT_EQ(Text(IDC_FS_FOCUS_X), L"");
}

// Covers settings that take effect on the click, without Apply: each box in the table stores its
// key and announces itself at once.
TEST_F(FamilySystemPageTest, OptionBoxesStoreAndAnnounceAndTheZrvLensStays) {
    Launch(kZrvModel, kSystem);
    UpdateControls(kDevRightExhaust);
    panel_.Clear();
    struct Box {
        int id;
        UINT message;
        const char16_t* key;
    } boxes[] = {{IDC_FS_TRAVEL_EXHAUST, kTravelMsg, u"TravelExhaust"},
                 {IDC_FS_EXHAUST_AIRFLOW, kAirflowMsg, u"ExhaustAirflow"},
                 {IDC_FS_REDUCED_PERFORMANCE, kReducedMsg, u"ReducedPerformance"}};
    for (const Box& box : boxes) {
        Click(box.id);
        EXPECT_TRUE(Checked(box.id));
        EXPECT_EQ(Count(box.message, 0), 1) << box.id;
        int32_t stored = 0;
        EXPECT_EQ(ReadSetting(box.key, stored), 1) << box.id;
    }
    // A lens radio other than the current lens: the current one stays checked.
    Click(IDC_LENS_4);
    // SetUp made lens 2 the current one. The refused click must leave the radios, the state and
    // the panel untouched.
    EXPECT_TRUE(Checked(IDC_LENS_2));
    EXPECT_FALSE(Checked(IDC_LENS_4));
    EXPECT_EQ(state_.lensType.load(), 2);
    EXPECT_EQ(Count(kPushMsg, 3), 0);
    sheet_.reset();

    Launch(kBrxSystemModel, kSystem);
    panel_.Clear();
    Click(IDC_FS_DUAL_HEAD);
    EXPECT_EQ(Count(kPushMsg, 8), 1);
    int32_t dualHead = 0;
    EXPECT_EQ(ReadSetting(u"DualHead", dualHead), 1);
}

// Port entries change as the operator edits, but the profile is written on Apply. Controls count
// from 1 and the port from 0, so IN4 is input 3, IN2 is input 1 and OUT2 is output 1.
TEST_F(FamilySystemPageTest, AutomationInputsDelaysAndOutputs) {
    Launch(kGxaSystemModel, kSystem);
    UpdateControls(kDevAutoPort);
    panel_.Clear();

    Choose(IDC_FS_IN4_ACTION, kAutoStartJob);
    EXPECT_EQ(Count(kAutomationMsg, 0), 1);
    EXPECT_EQ(port_->GetInput(3).action, kAutoStartJob);
    EXPECT_TRUE(port_->InputDirty(3));
    // The input is dirty and its key is still absent: the choice lives in the port alone until
    // Apply.
    EXPECT_EQ(stored_->keys.count(u"Input3"), 0u);

    SetText(IDC_FS_IN4_DELAY, L"7000");
    Leave(IDC_FS_IN4_DELAY);
    EXPECT_EQ(Text(IDC_FS_IN4_DELAY), L"5000 sec");
    SetText(IDC_FS_IN4_DELAY, L"soon");
    Leave(IDC_FS_IN4_DELAY);
    EXPECT_EQ(Text(IDC_FS_IN4_DELAY), L"5000 sec");
    SetText(IDC_FS_IN2_DELAY, L"0");
    Spin(IDC_FS_IN2_SPIN, false);
    EXPECT_EQ(Text(IDC_FS_IN2_DELAY), L"0 sec");
    Spin(IDC_FS_IN2_SPIN, true);
    // One spinner step is a second, and the port keeps milliseconds, hence 1000.
    EXPECT_EQ(port_->GetInput(1).delayMs, 1000u);

    // After a delay edit the page tells the machine session every second.
    panel_.Clear();
    EXPECT_TRUE(PumpUntil([&] { return Count(kAutomationMsg, 0) >= 2; }, 3500));

    Choose(IDC_FS_OUT2_EVENT, kAutoJobCompleted);
    EXPECT_EQ(port_->GetOutput(1), kAutoJobCompleted);

    Apply();
    EXPECT_FALSE(port_->InputDirty(3));
    // The third number is the delay in milliseconds, 5000 x 1000 = 5000000, and the brackets hold
    // the message text, empty for this input.
    EXPECT_TRUE(stored_->keys[u"Input3"] == u"1 0 5000000 []");
    EXPECT_TRUE(stored_->keys[u"Output1"] == u"1");

    Click(IDC_FS_AUTO_USE_MESSAGES);
    EXPECT_EQ(optionWrites_, std::vector<int32_t>{1});
    EXPECT_TRUE(port_->MessageOption());
    SavePicture(sheet_->Window(), L"system-gxa.png");
}

// The messages dialog edits the port's entries as the operator types; its
// OK saves them, a text longer than the old 511 characters included.
TEST_F(FamilySystemPageTest, TheMessagesDialogEditsAndItsOkSaves) {
    Launch(kGxaSystemModel, kSystem);
    UpdateControls(kDevAutoPort);
    // The button follows the option box, so the box has to be ticked before the dialog can be
    // opened.
    EXPECT_FALSE(Enabled(IDC_FS_AUTO_MESSAGES));
    Click(IDC_FS_AUTO_USE_MESSAGES);
    EXPECT_TRUE(Enabled(IDC_FS_AUTO_MESSAGES));
    Choose(IDC_FS_IN1_ACTION, kAutoMessage);
    const std::wstring longText(600, L'x');
    const std::wstring picture = ProgramFolder() + L"\\automation-messages.png";
    {
        // Set up before the click, because the click returns after the dialog has been answered,
        // and the checks below rely on that.
        WhenShown shown(
            ::GetCurrentThreadId(),
            [](HWND window) {
                // Looking for one of the dialog's own controls keeps another dialog of this thread
                // from being taken for it.
                return IsDialogWindow(window) && ::GetDlgItem(window, IDC_AM_TYPE_1) != nullptr;
            },
            [&](HWND dialog) {
                const HWND type = ::GetDlgItem(dialog, IDC_AM_TYPE_1);
                ::SendMessageW(type, CB_SETCURSEL, 1, 0);  // "Alarm"
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_AM_TYPE_1, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(type));
                const HWND text = ::GetDlgItem(dialog, IDC_AM_TEXT_FIRST);
                ::SetWindowTextW(text, longText.c_str());
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_AM_TEXT_FIRST, EN_KILLFOCUS),
                               reinterpret_cast<LPARAM>(text));
                ::SetWindowTextW(::GetDlgItem(dialog, IDC_AM_TEXT_FIRST + 1), L"Load the next plate");
                ::Sleep(200);
                WindowPicture shot;
                if (TakeWindowPicture(dialog, shot)) SavePng(shot, picture.c_str());
                ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        Click(IDC_FS_AUTO_MESSAGES);
        EXPECT_TRUE(shown.Found());
    }
    EXPECT_TRUE(::IsWindowEnabled(SystemPageWindow()) != FALSE);
    const std::u16string saved = stored_->keys[u"Input0"];
    // All 600 characters must be between the brackets. The test never calls Apply, so it is the
    // dialog's OK that did the saving.
    EXPECT_TRUE(saved == u"7 48 0 [" + std::u16string(600, u'x') + u"]");
    EXPECT_FALSE(port_->InputDirty(0));
    // The second row's type is None: its edit was disabled and its text not taken.
    EXPECT_TRUE(port_->GetInput(1).text.empty());
}

// The ZRV page's "Calibrate" runs the two-point autofocus calibration on
// its own thread, the table's Z frozen from its start to its end.
TEST_F(FamilySystemPageTest, ZrvCalibrateRunsTheTwoPointDialogBetweenFreezeAndLimit) {
    Launch(kZrvModel, kSystem);
    UpdateControls(0);
    ASSERT_TRUE(Enabled(IDC_FS_AUTOFOCUS_CALIBRATE));
    Click(IDC_FS_AUTOFOCUS_CALIBRATE);
    const HWND dialog = WaitForDialog(sheet_->Window(), 5000, ::GetCurrentThreadId());
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(::GetDlgItem(dialog, IDC_AF_STEP1_SAVE), nullptr);
    EXPECT_FALSE(::IsWindowEnabled(SystemPageWindow()));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The commands are read once the page is enabled again, so that the one sent at the end is
    // already in the list.
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(SystemPageWindow()) != FALSE; }, 5000));
    const std::vector<int> commands = machine_.Commands();
    const auto freeze = std::find(commands.begin(), commands.end(), kCmdFreezeAxis);
    ASSERT_NE(freeze, commands.end());
    // The search starts at the freeze, so a limit command sent before it would not count.
    // Cancelling the dialog must still lead to this command.
    EXPECT_NE(std::find(freeze, commands.end(), kCmdLimitZAxis), commands.end());
}

// Makes no expectations of its own; it saves a picture of three families' pages, each on a fresh
// sheet, the ZRV one with presence bits that show both its airflow and automation groups.
TEST_F(FamilySystemPageTest, Pictures) {
    const struct {
        int32_t model;
        uint16_t presence;
        const wchar_t* name;
    } pages[] = {{kBrxSystemModel, 0, L"system-brx.png"},
                 {kTbrSystemModel, 0, L"system-tbr.png"},
                 {kZrvModel, kDevRightExhaust | kDevAutoPort, L"system-zrv.png"}};
    for (const auto& page : pages) {
        Launch(page.model, kSystem);
        UpdateControls(page.presence);
        SavePicture(sheet_->Window(), page.name);
        sheet_.reset();
    }
}

}  // namespace
}  // namespace klv::test
