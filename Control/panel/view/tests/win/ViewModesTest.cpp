// The Focus, Estimate and Relocate views and the go-to dialog on the main
// view page, in a property sheet of the test's own over a real job queue,
// with a stand-in for the control panel (its machine facts and the messages
// it is sent). The preview is clicked and dragged with real mouse input.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/motion/MotionParameters.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/view/TypedLength.h"
#include "Control/panel/view/ViewRules.h"
#include "Control/panel/view/win/GotoDialog.h"
#include "Control/panel/view/win/GotoIds.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "Control/queue/tests/win/OpenTestQueue.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/Registry.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

// One message as the page sent it. Equality covers all three parts, so a test compares a whole
// message, parameters included, in a single EXPECT_EQ.
struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

// The control panel as the page sees it. The head can be made to keep
// moving: each look at the facts then finds it a mil further.
class ModesMachine final : public ViewMachine {
public:
    // Tests write the facts straight into this member. It is mutable because the const Facts() has
    // to advance the head.
    mutable ViewMachineFacts facts;
    bool headKeepsMoving = false;
    std::vector<Sent> sent;
    ViewMachineFacts Facts() const override {
        // Two looks in a row then never give the same X, so a wait for the head to stand still
        // cannot end by itself.
        if (headKeepsMoving) ++facts.head.x;
        return facts;
    }
    bool SignalCommand(int) override { return true; }
    LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The message is recorded and answered with 1, but the head is not moved. A test that
        // wants the head to arrive has to set facts.head itself.
        sent.push_back({message, wParam, lParam});
        return 1;
    }
    // A comparison adds 0 or 1, so the sum is the number of recorded messages with this number,
    // whatever their parameters.
    int Count(UINT message) const {
        int n = 0;
        for (const Sent& s : sent) n += s.message == message;
        return n;
    }
};

// Outputs for JogControl that start nothing: signals and timers report success, so the page can be
// built with a jog control and no timer runs.
class NoJogOutputs final : public JogOutputs {
public:
    bool Signal(int) override { return true; }
    bool StartTimer(int) override { return true; }
    void StopTimer(int) override {}
    void PollStatusFast() override {}
};

// Copies unit by unit. On Windows wchar_t is 16 bits wide like char16_t, so surrogate pairs come
// through unchanged.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

RECT ScreenRect(HWND window) {
    RECT r = {};
    ::GetWindowRect(window, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The cursor is confined to no more than the screen.
bool CursorFree() {
    RECT clip = {};
    ::GetClipCursor(&clip);
    // The test is "at least" and not "equal" because an unconfined cursor may roam over the whole
    // desktop, which with several monitors is larger than the primary screen measured here.
    return clip.right - clip.left >= ::GetSystemMetrics(SM_CXSCREEN) &&
           clip.bottom - clip.top >= ::GetSystemMetrics(SM_CYSCREEN);
}

class ViewModesTest : public ::testing::Test {
protected:
    // Runs once before the first test of a suite. The derived fixtures inherit it, so the strings
    // are also set up for them before a page or dialog shows text.
    static void SetUpTestSuite() {
        InitLanguages(::GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
    }

    void SetUp() override {
        queue_ = test::OpenTestQueue(queueHost_, host_, queueFolder_, L"Software\\KLV\\ViewModesTest");
        machine_.facts.connected = true;
        machine_.facts.machineThreadRunning = true;
        machine_.facts.modelCode = 65;
        // Lengths are in mils, a thousandth of an inch: the field is 24 by 12 inches and Z may go
        // 2 inches either way. The clamping tests rely on these limits.
        machine_.facts.fieldWidth = 24000;
        machine_.facts.fieldHeight = 12000;
        machine_.facts.zTravel = 2000;
        // The unit setting belongs to no object of the fixture and would outlast the test, so it
        // is put back to inches here and again in TearDown. The same goes for the cursor's
        // confinement.
        SetMetric(kUnitsInches);
        ::ClipCursor(nullptr);
    }

    void TearDown() override {
        // The window goes first, then the page behind it, then the queue, because the page holds a
        // plain pointer to the queue. A test that destroyed the sheet itself leaves sheet_ null
        // and this step is passed over.
        if (sheet_ != nullptr) ::DestroyWindow(sheet_);
        page_.reset();
        queue_.reset();
        SetMetric(kUnitsInches);
        ::ClipCursor(nullptr);
    }

    // Puts a one-page job into the queue and selects it. A failed ASSERT here leaves this helper
    // but not the calling test, which runs on.
    void AddJob() {
        std::vector<test::SamplePage> list{test::MakeSamplePage(0)};
        list.back().jobName = u"Relocated";
        list.back().fixtureType = 0;  // the flat table: the field is the engraver's
        const std::wstring spool = spoolFolder_ + L"\\job.tmp";
        ASSERT_TRUE(test::WriteFileBytes(spool, test::WriteSampleJob(list)));
        ASSERT_TRUE(queue_->AddJob(std::u16string(spool.begin(), spool.end()), 0, true));
        queue_->Select(0);
    }

    // Builds the page on plain pointers to the fixture's jog control, machine and queue, which
    // must therefore outlive it. A test that needs a job calls AddJob first, so that the first
    // drawing already shows it.
    void Open() {
        ViewPageRefs refs;
        refs.jog = &jog_;
        refs.machine = &machine_;
        refs.queue = queue_.get();
        page_ = MakeViewPage(0, refs);
        ASSERT_NE(page_, nullptr);
        sheet_ = test::CreateOnePageSheet(page_.get(), IDD_VIEW_PAGE);
        ASSERT_NE(sheet_, nullptr);
        ::ShowWindow(sheet_, SW_SHOW);
        ::SetForegroundWindow(sheet_);
        page_->UpdateControls();
        // Lets the first paint run. RelocateTest depends on it, since the job's extents are
        // measured during that drawing.
        test::PumpFor(100);
    }

    void SelectMode(int index) {
        // Leaving the current mode happens inside this call, so it can block for as long as that
        // mode waits for a move. The tests that time the leaving measure around it.
        page_->SetViewMode(page_->Mode(index));
        test::PumpFor(50);
    }

    HWND Item(int id) const { return page_->Control(id); }
    HWND Preview() const { return Item(IDC_VIEW_PREVIEW); }
    // Delivers the notification as the control itself would, synchronously: when it returns, the
    // page has handled it.
    void Command(int id, int code) {
        ::SendMessageW(page_->GetHandle(), WM_COMMAND, MAKEWPARAM(id, code),
                       reinterpret_cast<LPARAM>(Item(id)));
    }

    // Gives the mapping between client pixels of the preview and field units. It fails the test if
    // the preview has no plot yet, so the page must be open and drawn.
    PlotView Plot() {
        PlotView plot;
        EXPECT_TRUE(page_->ModesPreview().Plot(plot));
        return plot;
    }

    // A point of the preview (client pixels) on the screen.
    POINT OnScreen(ViewPoint p) const {
        POINT s = {p.x, p.y};
        ::ClientToScreen(Preview(), &s);
        return s;
    }
    void MoveTo(ViewPoint p) {
        const POINT s = OnScreen(p);
        ::SetCursorPos(s.x, s.y);
        // The cursor move arrives as a queued message, so it must be pumped before the page can
        // react to it.
        test::PumpFor(50);
    }
    void ClickAt(ViewPoint p) {
        // Button input takes effect where the cursor stands, so the cursor is placed first. Press
        // and release are both queued before the pump handles them.
        MoveTo(p);
        test::MouseButton(true);
        test::MouseButton(false);
        test::PumpFor(100);
    }

    bool SavePicture(const wchar_t* file) {
        ::RedrawWindow(sheet_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        test::PumpFor(200);
        test::WindowPicture picture;
        // False if either the capture or the writing of the file fails. The file is not written
        // when the capture failed.
        return test::TakeWindowPicture(sheet_, picture) && test::SavePng(picture, file);
    }

    // The order of these members matters: the folders come before the paths read from them,
    // queueHost_ before the host_ taken from it, and outputs_ before jog_. Members are built in
    // this order and destroyed in reverse.
    test::TestFolder spoolFolderHolder_{L"modes-spool"};
    test::TestFolder queueFolderHolder_{L"modes-queue"};
    const std::wstring spoolFolder_ = spoolFolderHolder_.Path();
    const std::wstring queueFolder_ = queueFolderHolder_.Path();
    Win32QueueHost queueHost_;
    QueueHost host_ = queueHost_.Host();
    std::unique_ptr<JobQueue> queue_;
    SharedBrushes brushes_;
    ModesMachine machine_;
    NoJogOutputs outputs_;
    JogControl jog_{outputs_};
    std::unique_ptr<ViewPage> page_;
    HWND sheet_ = nullptr;
};

// The go-to dialog.

class GotoDialogTest : public ViewModesTest {
protected:
    // Opens the dialog on top of a page that already has a job. The dialog works on the fixture's
    // own machine_, moving_ and target_ through pointers, so a test can read its effects there.
    void OpenDialog(bool yLocked = false) {
        AddJob();
        Open();
        refs_.machine = &machine_;
        refs_.moving = &moving_;
        refs_.target = &target_;
        refs_.yLocked = yLocked;
        // Set whether or not Y is locked. Without the lock it must have no effect: the first test
        // sends the target's Y of 2000, not 4321.
        refs_.fixedY = 4321;
        dialog_ = std::make_unique<GotoDialog>(refs_);
        window_ = dialog_->Create(page_->GetHandle());
        ASSERT_NE(window_, nullptr);
        test::PumpFor(50);
    }
    void TearDown() override {
        // The dialog was created with the page as its parent, so it is destroyed before the base
        // class takes down the sheet and the page.
        if (window_ != nullptr) ::DestroyWindow(window_);
        ViewModesTest::TearDown();
    }
    HWND DlgItem(int id) const { return ::GetDlgItem(window_, id); }
    // The operator types into an edit and leaves it.
    void Type(int id, const wchar_t* text) {
        ::SetWindowTextW(DlgItem(id), text);
        ::SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(DlgItem(id)));
    }
    void Spin(int spinId, int code) {
        const HWND spinner = DlgItem(spinId);
        ASSERT_NE(spinner, nullptr) << "the slider library is beside the test";
        ::SendMessageW(window_, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(spinner));
    }
    // Sent straight to the dialog and not through the button, so it arrives even while the button
    // is disabled. That lets a test try a second go during a move.
    void Go() { ::SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_GOTO_MOVE_XY, BN_CLICKED), 0); }
    // True when all three buttons are enabled; false tells that at least one of them is off.
    bool ButtonsEnabled() const {
        return ::IsWindowEnabled(DlgItem(IDC_GOTO_MOVE_XY)) && ::IsWindowEnabled(DlgItem(IDC_GOTO_MOVE_Z)) &&
               ::IsWindowEnabled(DlgItem(IDC_GOTO_CLOSE));
    }

    GotoRefs refs_;
    // The dialog sets this to 1 when it sends the head off and back to 0 when the move is over.
    int32_t moving_ = 0;
    ViewPoint target_{1000, 2000};
    std::unique_ptr<GotoDialog> dialog_;
    HWND window_ = nullptr;
};

TEST_F(GotoDialogTest, TypedLengthsAreReadClampedAndShownBack) {
    // Set before the dialog is created, because its fields are filled at once in the units of that
    // moment.
    SetMetric(kUnitsMillimetres);
    OpenDialog();
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_X)), L"25.4mm");  // the target of 1000 mils
    Type(IDC_GOTO_X, L"5mm");
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_X)), L"5.0mm");
    Go();
    ASSERT_EQ(machine_.Count(kMsgGotoXY), 1);
    // Rounded to the nearest mil: 196.85 becomes 197. Shown back, 197 mils are 5.004 mm, hence
    // still 5.0mm.
    EXPECT_EQ(machine_.sent.back(), (Sent{kMsgGotoXY, 197, 2000}));  // 5 / 0.0254 = 196.85
    EXPECT_EQ(target_.x, 197);

    // A length far beyond the field is clamped, never converted out of range.
    Type(IDC_GOTO_X, L"1e30mm");
    // X stops at the field width of 24000 mils, which is 609.6 mm.
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_X)), Wide(GotoLengthText(24000, true)));
    Type(IDC_GOTO_Y, L"-1e30mm");
    // Y has 0 as its lower limit, unlike Z, which may be negative.
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_Y)), L"0.0mm");
    // Z runs from -max to max.
    Type(IDC_GOTO_Z, L"-1e30mm");
    // The limit comes from zTravel: -2000 mils are -50.8 mm.
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_Z)), Wide(GotoLengthText(-2000, true)));
    Type(IDC_GOTO_Z, L"-12.7mm");
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_Z)), L"-12.7mm");
    Type(IDC_GOTO_Z, L"what");
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_Z)), L"-12.7mm");  // no number: the value stays

    // Steps of a tenth of a millimetre, and of a mil in inches.
    Type(IDC_GOTO_X, L"5mm");
    Spin(IDC_GOTO_X_SPIN, kStepUp);
    // A step of one mil would not show here: 198 mils are 5.03 mm and would still read 5.0mm. The
    // field has to move by a whole tenth.
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_X)), L"5.1mm");
    Spin(IDC_GOTO_X_SPIN, kStepDown);
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_X)), L"5.0mm");
    SetMetric(kUnitsInches);
    Type(IDC_GOTO_X, L"1\"");
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_X)), L"1.000\"");
    Spin(IDC_GOTO_X_SPIN, kStepUp);
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_X)), L"1.001\"");
    // Two steps down from 1.001" pass 1.000" and end at 0.999", so stepping crosses the whole inch
    // without sticking.
    Spin(IDC_GOTO_X_SPIN, kStepDown);
    Spin(IDC_GOTO_X_SPIN, kStepDown);
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_X)), L"0.999\"");
}

TEST_F(GotoDialogTest, ASecondGoWhileMovingDoesNothingAndTheButtonsReturnAfterAStillSecond) {
    OpenDialog();
    // The head stays here for the whole test, since sending a move only records it. What keeps the
    // buttons off at first is the move just sent, not any change of position.
    machine_.facts.head = {100, 100, 0, 0};
    Type(IDC_GOTO_X, L"2\"");
    Go();
    EXPECT_EQ(moving_, 1);
    EXPECT_FALSE(ButtonsEnabled());
    // The new value makes a second message easy to tell from the first, but the counts below show
    // that none was sent, for XY or for Z.
    Type(IDC_GOTO_X, L"3\"");
    Go();  // as Enter would, while the head moves
    ::SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_GOTO_MOVE_Z, BN_CLICKED), 0);
    EXPECT_EQ(machine_.Count(kMsgGotoXY), 1);
    EXPECT_EQ(machine_.Count(kMsgGotoZ), 0);

    // Manual motion keeps the buttons off however still the head stands.
    machine_.facts.machineState = kMoveWatchManualMotion;
    // Well beyond the still second after which the buttons would otherwise return, so it is the
    // manual motion alone that holds them off.
    test::PumpFor(2300);
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_EQ(moving_, 1);
    machine_.facts.machineState = 0;
    const DWORD start = ::GetTickCount();
    EXPECT_TRUE(test::PumpUntil([&] { return ButtonsEnabled(); }, 3000));
    // The pump would wait up to 3000 ms, so this is the stricter bound: once manual motion ends,
    // one still second and some slack must be enough.
    EXPECT_LE(::GetTickCount() - start, 1500u);
    EXPECT_EQ(moving_, 0);

    // Z with its sign.
    Type(IDC_GOTO_Z, L"-0.5");
    ::SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_GOTO_MOVE_Z, BN_CLICKED), 0);
    // Without a unit the text is read in the current inches, so -0.5 becomes -500 mils. Z travels
    // in lParam, which is signed, and wParam stays 0.
    EXPECT_EQ(machine_.sent.back(), (Sent{kMsgGotoZ, 0, -500}));
}

TEST_F(GotoDialogTest, TheYLockSendsTheFixedY) {
    OpenDialog(true);
    EXPECT_FALSE(::IsWindowEnabled(DlgItem(IDC_GOTO_Y)));
    EXPECT_EQ(test::WindowText(DlgItem(IDC_GOTO_Y)), L"4.321\"");
    ::SetWindowTextW(DlgItem(IDC_GOTO_Y), L"1\"");
    Type(IDC_GOTO_X, L"2\"");
    Go();
    // The 1" written into the disabled field would have been 1000 mils. The fixed 4321 is sent
    // instead, so the locked Y does not come from the text.
    EXPECT_EQ(machine_.sent.back(), (Sent{kMsgGotoXY, 2000, 4321}));
}

// Focus View.

TEST_F(ViewModesTest, FocusClickSendsTheHeadToTheTargetAndIgnoresClicksWhileBusy) {
    AddJob();
    Open();
    SelectMode(kViewFocus);
    auto* focus = static_cast<ViewModeFocus*>(page_->Mode(kViewFocus));
    const PlotView plot = Plot();
    // A point off the centre line and a third of the way down, so that X and Y have different
    // places within the plot.
    const ViewPoint at{(plot.plot.left + plot.plot.right) / 2 + 7, (plot.plot.top + plot.plot.bottom) / 3};
    ViewPoint expected;
    // The expected target is worked out from the same plot before the click, because afterwards
    // the page may have been redrawn.
    ASSERT_TRUE(FocusTargetAt(plot, at, false, 0, expected));
    ClickAt(at);
    ASSERT_EQ(machine_.Count(kMsgGotoXY), 1);
    EXPECT_EQ(machine_.sent.back(), (Sent{kMsgGotoXY, static_cast<WPARAM>(expected.x), expected.y}));
    EXPECT_EQ(focus->Target().x, expected.x);
    EXPECT_TRUE(focus->MoveBusy());
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VIEW_MODE_BUTTON)));

    ClickAt({at.x + 20, at.y + 20});  // the previous move has not ended
    EXPECT_EQ(machine_.Count(kMsgGotoXY), 1);
    // The head never reached the target, as the machine just records the message. The move counts
    // as over because the head stands still.
    EXPECT_TRUE(test::PumpUntil([&] { return !focus->MoveBusy(); }, 3000));
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_VIEW_MODE_BUTTON)));

    // The previous move has ended by now, so the missing connection is the one thing left that can
    // stop this click.
    machine_.facts.connected = false;
    ClickAt({at.x + 20, at.y + 20});
    EXPECT_EQ(machine_.Count(kMsgGotoXY), 1);
    machine_.facts.connected = true;

    // On a rotary fixture the target's Y is the rotary axis'.
    machine_.facts.tableKind = 1;
    machine_.facts.rotaryAxisY = 2468;
    ClickAt({at.x + 20, at.y + 20});
    ASSERT_EQ(machine_.Count(kMsgGotoXY), 2);
    // The click would have given another Y, but the axis position set above replaces it, whatever
    // the height of the click.
    EXPECT_EQ(machine_.sent.back().lParam, 2468);
    EXPECT_TRUE(test::PumpUntil([&] { return !focus->MoveBusy(); }, 3000));
}

TEST_F(ViewModesTest, FocusTargetIsKeptPerModelAndLeavingWaitsForTheMoveAtMost9999Ms) {
    AddJob();
    const std::u16string key16 = motion_parameters_key(machine_.facts.modelCode);
    const std::wstring key(key16.begin(), key16.end());
    const int32_t stored[2] = {3000, 1500};
    // The value is eight bytes, two 32-bit numbers with X first. It is written before the page
    // opens so that Focus View finds it, under the key of the model set in the facts.
    ASSERT_TRUE(WriteRegistryValue(HKEY_LOCAL_MACHINE, key.c_str(), L"FocusXY", stored, 8, REG_BINARY));
    Open();
    SelectMode(kViewFocus);
    auto* focus = static_cast<ViewModeFocus*>(page_->Mode(kViewFocus));
    EXPECT_EQ(focus->Target().x, 3000);
    EXPECT_EQ(focus->Target().y, 1500);

    const PlotView plot = Plot();
    ClickAt({plot.plot.left + 40, plot.plot.top + 30});
    ASSERT_TRUE(focus->MoveBusy());
    // Remembered now, because this clicked target and not the stored 3000, 1500 must be in the
    // registry after leaving.
    const ViewPoint clicked = focus->Target();
    // The head keeps moving: leaving gives up after 9999 ms.
    machine_.headKeepsMoving = true;
    DWORD start = ::GetTickCount();
    SelectMode(kViewBasic);
    const DWORD waited = ::GetTickCount() - start;
    // The lower bound lies a little under 9999 because GetTickCount advances in steps of some 10
    // to 16 ms. The upper one leaves room for the 50 ms pump in SelectMode and for a slow machine.
    EXPECT_GE(waited, 9900u);
    EXPECT_LE(waited, 11500u);
    // Stopped before the second half, where the head has to stay exactly where it is put.
    machine_.headKeepsMoving = false;
    int32_t written[2] = {};
    DWORD type = 0, bytes = 0;
    // The target is saved even though the wait for the head was given up.
    ASSERT_TRUE(ReadRegistryValue(HKEY_LOCAL_MACHINE, key.c_str(), L"FocusXY", written, 8, &type, &bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(written[0], clicked.x);
    EXPECT_EQ(written[1], clicked.y);

    // A move that ends where it was sent lets the mode go at once.
    SelectMode(kViewFocus);
    ClickAt({plot.plot.left + 80, plot.plot.top + 60});
    ASSERT_TRUE(focus->MoveBusy());
    // Places the head on the target before the mode is left, so the wait finds the move finished
    // on looking. The position must be set after the click, since that is what chooses the target.
    machine_.facts.head = {focus->Target().x, focus->Target().y, 0, 0};
    start = ::GetTickCount();
    SelectMode(kViewBasic);
    EXPECT_LE(::GetTickCount() - start, 1000u);
    EXPECT_FALSE(focus->MoveBusy());
}

TEST_F(ViewModesTest, OnA768PixelScreenGoTakesTheSettingsButtonsPlaceAndGivesItBack) {
    AddJob();
    Open();
    auto* focus = static_cast<ViewModeFocus*>(page_->Mode(kViewFocus));
    // Given before the mode is entered, because the buttons are arranged on entering. Changing it
    // while another mode is current is what the second half below does again.
    focus->SetScreenHeight(768);
    const HWND go = Item(IDC_VIEW_MODE_BUTTON);
    const HWND settings = Item(IDC_VIEW_SETTINGS);
    const RECT settingsPlace = ScreenRect(settings);
    // The place of the button outside Focus View. A hidden window still reports its rectangle, so
    // this works although the button is not visible in the basic view.
    const RECT goHome = ScreenRect(go);
    SelectMode(kViewFocus);
    EXPECT_TRUE(::IsWindowVisible(go));
    EXPECT_FALSE(::IsWindowVisible(settings));
    EXPECT_EQ(ScreenRect(go).left, settingsPlace.left);
    EXPECT_EQ(ScreenRect(go).top, settingsPlace.top);
    EXPECT_EQ(test::WindowText(go), L"Go...");
    SelectMode(kViewBasic);
    EXPECT_TRUE(::IsWindowVisible(settings));
    EXPECT_FALSE(::IsWindowVisible(go));
    EXPECT_TRUE(SameRect(ScreenRect(go), goHome));

    // On the taller screen both buttons have room: the settings button stays visible and Go stays
    // at its own place.
    focus->SetScreenHeight(1024);
    SelectMode(kViewFocus);
    EXPECT_TRUE(::IsWindowVisible(settings));
    EXPECT_TRUE(SameRect(ScreenRect(go), goHome));
    SelectMode(kViewBasic);
}

// A timer of the test's thread, which runs inside the mode's wait for the
// go-to dialog: it takes the picture of Focus View with the dialog open and
// closes the dialog.
struct GotoDialogWatch {
    // The state is static because a timer procedure gets no pointer of the caller's. It lasts as
    // long as the process, so the watch serves one dialog.
    static inline HWND sheet = nullptr;
    static inline HWND dialog = nullptr;
    static inline bool pictured = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        // The dialog is recognised by a control of its own, since the test has no handle to it:
        // the mode creates it inside its wait.
        const HWND found = test::FindThreadWindow(::GetCurrentThreadId(), [](HWND window) {
            return ::GetDlgItem(window, IDC_GOTO_CURRENT_XY) != nullptr;
        });
        // The timer keeps ticking until it is killed. Once a dialog was seen, later ticks do
        // nothing, so the picture is taken once and the close is posted once.
        if (found == nullptr || dialog != nullptr) return;
        dialog = found;
        ::RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ::RedrawWindow(found, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT sheetRect = ScreenRect(sheet), dialogRect = ScreenRect(found);
        test::WindowPicture picture;
        // Counts as pictured when the sheet was captured, the file was written and the dialog's
        // right edge lies no more than one pixel beyond the sheet's.
        pictured = test::TakeWindowPicture(sheet, picture) && test::SavePng(picture, L"focus-view.png") &&
                   dialogRect.right <= sheetRect.right + 1;
        ::PostMessageW(found, WM_CLOSE, IDC_GOTO_CLOSE, 0);
    }
};

TEST_F(ViewModesTest, PictureOfFocusViewWithItsCrossHairTargetAndTheGotoDialog) {
    AddJob();
    machine_.facts.head = {4250, 1875, 120, 0};
    const std::u16string key16 = motion_parameters_key(machine_.facts.modelCode);
    const int32_t stored[2] = {6000, 4000};
    ASSERT_TRUE(WriteRegistryValue(HKEY_LOCAL_MACHINE, std::wstring(key16.begin(), key16.end()).c_str(),
                                   L"FocusXY", stored, 8, REG_BINARY));
    Open();
    SelectMode(kViewFocus);
    const PlotView plot = Plot();
    // Rests the cursor three quarters across and a quarter down the plot, so that the cross hair
    // is drawn away from the target's mark.
    MoveTo({plot.plot.left + plot.plot.Width() * 3 / 4, plot.plot.top + plot.plot.Height() / 4});
    ::InvalidateRect(Preview(), nullptr, FALSE);
    test::PumpFor(200);
    GotoDialogWatch::sheet = sheet_;
    // A timer with no window is delivered to its procedure by whatever message loop runs on this
    // thread. That is why it also fires inside the wait that the button click below starts. The
    // sheet must be set before it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, &GotoDialogWatch::Tick);
    ASSERT_NE(timer, 0u);
    ::SendMessageW(Item(IDC_VIEW_MODE_BUTTON), BM_CLICK, 0, 0);  // waits until the watch closes it
    ::KillTimer(nullptr, timer);
    EXPECT_NE(GotoDialogWatch::dialog, nullptr);
    EXPECT_TRUE(GotoDialogWatch::pictured);
    // The click returned after the wait, so by now the window must be gone and the mode must have
    // forgotten its handle.
    EXPECT_FALSE(::IsWindow(GotoDialogWatch::dialog));
    auto* focus = static_cast<ViewModeFocus*>(page_->Mode(kViewFocus));
    EXPECT_EQ(focus->DialogWindow(), nullptr);

    // The picture's mark: blue pixels of the 3-pixel circle around the target.
    ::RedrawWindow(sheet_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::PumpFor(100);
    test::WindowPicture picture;
    ASSERT_TRUE(test::TakeWindowPicture(Preview(), picture));
    // Turns the stored target from field units into client pixels of the preview, which is also
    // how the picture of the preview is addressed.
    const ViewPoint mark = FocusMarkAt(plot, {6000, 4000}, false);
    // Looks at a point 12 pixels right of the centre, and then at the centre itself. The mask
    // drops the top byte, which is no part of the colour.
    EXPECT_EQ(picture.At(mark.x + 12, mark.y) & 0xFFFFFF, 0x0000FFu);  // 0x00RRGGBB: blue
    EXPECT_EQ(picture.At(mark.x, mark.y) & 0xFFFFFF, 0x0000FFu);
    SelectMode(kViewBasic);
}

// A timer that sends the head from the go-to dialog and closes it at once.
struct GotoAndClose {
    static inline bool sent = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        const HWND found = test::FindThreadWindow(::GetCurrentThreadId(), [](HWND window) {
            return ::GetDlgItem(window, IDC_GOTO_CURRENT_XY) != nullptr;
        });
        if (found == nullptr || sent) return;
        // Set before the message goes out, so that a tick arriving while it is handled cannot send
        // a second move. The go is handled in full before the close is posted.
        sent = true;
        ::SendMessageW(found, WM_COMMAND, MAKEWPARAM(IDC_GOTO_MOVE_XY, BN_CLICKED), 0);
        ::PostMessageW(found, WM_CLOSE, IDC_GOTO_CLOSE, 0);
    }
};

TEST_F(ViewModesTest, AMoveSentFromTheGotoDialogKeepsGoOffUntilItEnds) {
    AddJob();
    Open();
    SelectMode(kViewFocus);
    auto* focus = static_cast<ViewModeFocus*>(page_->Mode(kViewFocus));
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, &GotoAndClose::Tick);
    ASSERT_NE(timer, 0u);
    ::SendMessageW(Item(IDC_VIEW_MODE_BUTTON), BM_CLICK, 0, 0);
    ::KillTimer(nullptr, timer);
    ASSERT_TRUE(GotoAndClose::sent);
    EXPECT_EQ(machine_.Count(kMsgGotoXY), 1);
    // The dialog is gone with its move still running, so the mode itself has to keep watching it
    // and keep the button off.
    EXPECT_TRUE(focus->MoveBusy());
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VIEW_MODE_BUTTON)));
    EXPECT_TRUE(test::PumpUntil([&] { return !focus->MoveBusy(); }, 3000));
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_VIEW_MODE_BUTTON)));
    SelectMode(kViewBasic);
}

// A timer that closes the whole sheet, page and all, while the go-to dialog
// is open (the control panel may close it from one of its own messages).
struct SheetGoesWhileGotoIsOpen {
    static inline HWND dialog = nullptr;
    // Filled in by the test, because a static timer procedure cannot reach the fixture. It holds
    // the test's this pointer and must not be called once that test is over; the check on dialog
    // sees to that.
    static inline std::function<void()> closeSheet;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        const HWND found = test::FindThreadWindow(::GetCurrentThreadId(), [](HWND window) {
            return ::GetDlgItem(window, IDC_GOTO_CURRENT_XY) != nullptr;
        });
        if (found == nullptr || dialog != nullptr) return;
        // Noted before the sheet is closed, so that a tick during the closing returns at once and
        // does not close it again.
        dialog = found;
        closeSheet();
    }
};

TEST_F(ViewModesTest, TheSheetMayCloseWhileTheGotoDialogIsOpen) {
    AddJob();
    Open();
    SelectMode(kViewFocus);
    SheetGoesWhileGotoIsOpen::closeSheet = [this] {
        ::DestroyWindow(sheet_);
        // Cleared so that TearDown does not destroy the window a second time.
        sheet_ = nullptr;
        page_.reset();  // the page and its modes are gone before the mode's wait returns
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, &SheetGoesWhileGotoIsOpen::Tick);
    ASSERT_NE(timer, 0u);
    // Fetched while the page exists; after the click returns, page_ is empty and can no longer be
    // asked for a control.
    const HWND go = page_->Control(IDC_VIEW_MODE_BUTTON);
    ::SendMessageW(go, BM_CLICK, 0, 0);
    ::KillTimer(nullptr, timer);
    ASSERT_NE(SheetGoesWhileGotoIsOpen::dialog, nullptr);
    // Reaching this line at all is part of the test: the click's handler has returned through a
    // mode whose page was already deleted.
    EXPECT_FALSE(::IsWindow(SheetGoesWhileGotoIsOpen::dialog));
    EXPECT_EQ(page_, nullptr);
}

// Estimate View.

TEST_F(ViewModesTest, EstimateStartCancelBarTimeAndLeavingDuringAnEstimate) {
    AddJob();
    Open();
    // Set before Estimate View is entered, since this is the mode that must be found again when
    // the view is left at the end.
    queue_->SetMode(kViewQueuePaused);  // a job was paused when the view became current
    SelectMode(kViewEstimate);
    const HWND start = Item(IDC_VIEW_ESTIMATE_START);
    const HWND bar = Item(IDC_VIEW_ESTIMATE_BAR);
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_ESTIMATE_CAPTION)), L"Estimated Job Completion Time");
    EXPECT_EQ(test::WindowText(start), L"Start");
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_ESTIMATE_TIME)), L"-");
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VIEW_START)));  // the page's start waits in this view

    ::SendMessageW(start, BM_CLICK, 0, 0);
    EXPECT_EQ(machine_.sent.back(), (Sent{kMsgStartEstimate, 0, 0}));
    EXPECT_EQ(test::WindowText(start), L"Cancel");
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_ESTIMATE_TIME)), L"0:00:00");
    EXPECT_TRUE(::IsWindowVisible(bar));

    // The control panel runs it: the displayed job, queue mode 3.
    queue_->SetDisplayedJob(0);
    // In milliseconds: 3600000 for the hour, 120000 for two minutes, 3000 for three seconds and 4
    // left over, which the shown 1:02:03 drops.
    queue_->GetSelectedJob()->SetEstimatedTime(3723004);
    // The bar takes thousandths, so 400 fills 40 % of it. The samples below, at 20 % and 60 % of
    // the width, fall on either side of that edge.
    page_->EstimateView().SetEstimate(400);
    test::PumpFor(100);
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_ESTIMATE_TIME)), L"1:02:03");
    EXPECT_TRUE(SavePicture(L"estimate-view.png"));
    test::WindowPicture picture;
    ASSERT_TRUE(test::TakeWindowPicture(bar, picture));
    const int row = picture.height / 2;
    EXPECT_EQ(picture.At(picture.width * 2 / 10, row) & 0xFFFFFF, 0x0000FFu);  // blue up to 40 %
    EXPECT_EQ(picture.At(picture.width * 6 / 10, row) & 0xFFFFFF, 0xFFFFFFu);  // white beyond
    EXPECT_EQ(picture.At(0, row) & 0xFFFFFF, 0x000000u);                       // the black frame

    // Cancel stops it with the pause key.
    ::SendMessageW(start, BM_CLICK, 0, 0);
    EXPECT_EQ(machine_.sent.back(), (Sent{kMsgRunEvent, 25, 0}));
    EXPECT_EQ(test::WindowText(start), L"Start");
    EXPECT_FALSE(::IsWindowVisible(bar));

    // Leaving during an estimate stops it, and the paused queue comes back.
    ::SendMessageW(start, BM_CLICK, 0, 0);
    queue_->SetDisplayedJob(0);
    const size_t before = machine_.sent.size();
    SelectMode(kViewBasic);
    // Counted from just before leaving, so exactly one message may come from it: the pause key,
    // sent once.
    ASSERT_EQ(machine_.sent.size(), before + 1);
    EXPECT_EQ(machine_.sent.back(), (Sent{kMsgRunEvent, 25, 0}));
    EXPECT_EQ(queue_->GetMode(), kViewQueuePaused);
    EXPECT_FALSE(::IsWindowVisible(start));
    queue_->SetMode(kViewQueueIdle);
}

// Relocate View.

class RelocateTest : public ViewModesTest {
protected:
    void OpenRelocate() {
        HKEY key = nullptr;
        // Removes the value so that the tests do not start from one left on this computer. A key
        // that cannot be opened is passed over without failing.
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\KLV\\NRQ", 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            ::RegDeleteValueW(key, L"XYREGISTER");
            ::RegCloseKey(key);
        }
        AddJob();
        job_ = queue_->GetSelectedJob();
        // Set before the page opens, so that the box measured below is the job's own place with no
        // shift in it.
        job_->SetRelocation({0, 0});
        Open();
        SelectMode(kViewRelocate);
        relocate_ = static_cast<ViewModeRelocate*>(page_->Mode(kViewRelocate));
        plain_ = &page_->ModesPreview();
        // The box is the page's extents as the preview's first drawing measured them.
        box_ = relocate_->JobBox();
        // Narrower than the whole field, so the box is the measured job and not the 24000 by 12000
        // that an empty queue gives.
        ASSERT_LT(box_.Width(), 24000);
        ASSERT_GT(box_.Width(), 0);
    }
    std::wstring Shown(int32_t mils) const { return Wide(FieldLengthText(mils, false)); }
    // The box is asked for anew with each call, so after a drag the handle is found at its new
    // place. Handle 0 is the top left and 4 the bottom right, in client pixels.
    ViewPoint Handle(int i) const {
        ViewRect box;
        EXPECT_TRUE(relocate_->ScreenBox(box));
        return HandlesAround(box).at[i];
    }
    // Has the same effect as Enter in a field. It names the X field, yet the page reads both X and
    // Y, as the test of typed positions shows.
    void EnterFields() { Command(IDC_VIEW_RELOCATE_X, EN_MAXTEXT); }
    JobPoint Stored() const { return job_->GetRelocation(); }

    // Neither the job nor the mode and preview below belong to the fixture: the queue and the page
    // own them, so they are of no use after TearDown.
    PrintJob* job_ = nullptr;
    ViewModeRelocate* relocate_ = nullptr;
    ModePreview* plain_ = nullptr;
    ViewRect box_;
};

TEST_F(RelocateTest, ADragFromAHandleMovesTheJobAndReleasesTheCursor) {
    OpenRelocate();
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_RELOCATE_X)), Shown(box_.left));  // handle 0: the box's top left
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_RELOCATE_Y)), Shown(box_.top));
    const PlotView plot = Plot();
    // Below and right of the bottom right handle, where no other reaches on
    // a box as small as this page's.
    const ViewPoint from{Handle(4).x + 14, Handle(4).y + 14};
    MoveTo(from);
    test::MouseButton(true);
    test::PumpFor(100);
    // Pressing near a handle makes it the reference, and the fields change from the top left
    // corner to the bottom right one before the mouse has moved.
    EXPECT_EQ(relocate_->ReferenceHandle(), 4);
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_RELOCATE_X)), Shown(box_.right));  // its bottom right
    ASSERT_TRUE(relocate_->Dragging());
    RECT clip = {};
    ::GetClipCursor(&clip);
    // While dragging, the cursor is confined to the plot, so the clip rectangle in screen pixels
    // begins at the plot's top left corner.
    const POINT plotOnScreen = OnScreen({plot.plot.left, plot.plot.top});
    EXPECT_EQ(clip.left, plotOnScreen.x);
    EXPECT_EQ(clip.top, plotOnScreen.y);
    MoveTo({from.x + 50, from.y});
    // The 50 pixels converted at the current zoom. The relocation began at 0, so this shift is
    // also exactly what must be stored on release.
    const ViewPoint shift = plot.PixelsToUnits({50, 0});
    EXPECT_EQ(test::WindowText(Item(IDC_VIEW_RELOCATE_X)), Shown(box_.right + shift.x));
    test::MouseButton(false);
    test::PumpFor(100);
    EXPECT_FALSE(relocate_->Dragging());
    EXPECT_TRUE(CursorFree());
    // Stored on the release of the button, and Y stays 0 because the drag went straight across.
    EXPECT_EQ(Stored().x, shift.x);
    EXPECT_EQ(Stored().y, 0);
    EXPECT_EQ(plain_->Discarded(), 1);  // a stored relocation discards the thumbnail
    EXPECT_TRUE(SavePicture(L"relocate-view.png"));
    // The reference handle is drawn blue.
    test::WindowPicture picture;
    ASSERT_TRUE(test::TakeWindowPicture(Preview(), picture));
    const ViewPoint reference = Handle(4);
    EXPECT_EQ(picture.At(reference.x, reference.y) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(picture.At(Handle(0).x - 3, Handle(0).y - 3) & 0xFFFFFF, 0xFFFFFFu);

    // A click away from the box is the preview's: it zooms in.
    const std::u16string wholeField = page_->Preview().LastZoomText();
    // Near the plot's bottom right corner, far from the small box, so no handle takes the click
    // and the stored relocation stays as it was.
    ClickAt({plot.plot.right - 20, plot.plot.bottom - 20});
    test::PumpFor(300);
    EXPECT_NE(page_->Preview().LastZoomText(), wholeField);
    EXPECT_FALSE(relocate_->Dragging());
    EXPECT_EQ(Stored().x, shift.x);
}

TEST_F(RelocateTest, ADragThatEndsAnyOtherWayReleasesTheCursorAndStoresNothing) {
    OpenRelocate();
    // The four ways a drag can end without the button being released. The name goes into the
    // failure text, so it is clear which pass failed.
    const struct {
        const char* how;
        std::function<void()> end;
    } ways[] = {
        {"capture lost", [] { ::ReleaseCapture(); }},
        {"mode left", [this] { SelectMode(kViewBasic); }},
        {"page left",
         [this] {
             PSHNOTIFY notify = {};
             notify.hdr.hwndFrom = sheet_;
             notify.hdr.code = PSN_KILLACTIVE;
             ::SendMessageW(page_->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
         }},
        {"error box",
         [this] {
             // The page learns of the error box when it next looks at the machine's facts, so the
             // refresh is needed for the drag to end.
             machine_.facts.errorBox = true;
             page_->RefreshMachineStatus();
         }},
    };
    for (const auto& way : ways) {
        // The mode is entered again on each pass because one of the ways leaves it. The error flag
        // must be clear before the next press.
        SelectMode(kViewRelocate);
        machine_.facts.errorBox = false;
        const ViewPoint from = Handle(8);
        MoveTo(from);
        test::MouseButton(true);
        test::PumpFor(100);
        ASSERT_TRUE(relocate_->Dragging()) << way.how;
        // Shows that the cursor really was confined, without which finding it free afterwards
        // would prove nothing.
        EXPECT_FALSE(CursorFree()) << way.how;
        MoveTo({from.x + 30, from.y + 10});
        way.end();
        test::PumpFor(50);
        EXPECT_FALSE(relocate_->Dragging()) << way.how;
        EXPECT_TRUE(CursorFree()) << way.how;
        // The real button is still down when the drag has ended. It is let go here so the next
        // pass can press it again, and so that this late release is seen to store nothing.
        test::MouseButton(false);
        test::PumpFor(100);
        EXPECT_EQ(Stored().x, 0) << way.how;
        EXPECT_EQ(Stored().y, 0) << way.how;
    }
    machine_.facts.errorBox = false;
    // A stored relocation would have discarded the thumbnail, so none across all the passes
    // confirms that nothing was stored in between.
    EXPECT_EQ(plain_->Discarded(), 0);
}

TEST_F(RelocateTest, TypedSpunAndPointedPositions) {
    OpenRelocate();
    const HWND x = Item(IDC_VIEW_RELOCATE_X);
    const HWND y = Item(IDC_VIEW_RELOCATE_Y);
    // A negative position stores 0 for the reference point.
    ::SetWindowTextW(x, L"-3");
    EnterFields();
    // The relocation is an offset: the shown position is the box's left edge plus the offset. To
    // show 0 it must be minus the left edge, so a left edge of 500 would store -500.
    EXPECT_EQ(Stored().x, -box_.left);
    EXPECT_EQ(test::WindowText(x), L"0.000\"");
    // The box stays inside the field.
    ::SetWindowTextW(x, L"30");
    ::SetWindowTextW(y, L"1e30");
    EnterFields();
    // The limit is reached when the box's far edge touches the field's: with a right edge of 3000,
    // the offset could be at most 21000.
    const int32_t farX = 24000 - box_.right, farY = 12000 - box_.bottom;
    EXPECT_EQ(Stored().x, farX);
    EXPECT_EQ(Stored().y, farY);
    EXPECT_EQ(test::WindowText(x), Shown(box_.left + farX));
    // Text that is no number keeps the relocation.
    ::SetWindowTextW(x, L"far");
    EnterFields();
    EXPECT_EQ(Stored().x, farX);
    // The entries above have already discarded thumbnails, so the later checks compare with this
    // count and not with 0.
    const int discarded = plain_->Discarded();

    // Spinning without Enter stores nothing, also when the view is left.
    const HWND spinner = Item(IDC_VIEW_RELOCATE_X_SPIN);
    ASSERT_NE(spinner, nullptr) << "the slider library is beside the test";
    for (int i = 0; i < 3; ++i)
        ::SendMessageW(page_->GetHandle(), WM_VSCROLL, MAKEWPARAM(kStepDown, 0),
                       reinterpret_cast<LPARAM>(spinner));
    // Each step takes one mil off the relocation the mode holds. The stored one stays at farX
    // until Enter.
    EXPECT_EQ(relocate_->Relocation().x, farX - 3);
    EXPECT_EQ(test::WindowText(x), Shown(box_.left + farX - 3));
    EXPECT_EQ(Stored().x, farX);
    // A refresh of the page while the operator types leaves the field alone.
    ::SetFocus(x);
    ::SetWindowTextW(x, L"7.5");
    page_->UpdateControls();
    // The refresh would otherwise write the current position over the half-typed text.
    EXPECT_EQ(test::WindowText(x), L"7.5");
    Command(IDC_VIEW_RELOCATE_X, EN_SETFOCUS);
    // While a field has the focus, keys belong to the text and must not jog the head. The
    // notification is sent by hand so the check does not depend on who has the focus.
    EXPECT_FALSE(page_->KeyJogAllowed());
    Command(IDC_VIEW_RELOCATE_X, EN_KILLFOCUS);
    EXPECT_TRUE(page_->KeyJogAllowed());
    SelectMode(kViewBasic);
    // The three steps down were never entered, so leaving drops them.
    EXPECT_EQ(Stored().x, farX);
    EXPECT_EQ(plain_->Discarded(), discarded);

    // To Pointer: the reference point goes to the laser head.
    SelectMode(kViewRelocate);
    machine_.facts.head = {5000, 3000, 0, 0};
    ::SendMessageW(Item(IDC_VIEW_MODE_BUTTON), BM_CLICK, 0, 0);
    // The reference is the top left handle here, so the offset is the head's position less the
    // box's left and top: the field then reads the head's 5.000".
    EXPECT_EQ(Stored().x, 5000 - box_.left);
    EXPECT_EQ(Stored().y, 3000 - box_.top);
    EXPECT_EQ(test::WindowText(x), L"5.000\"");
    EXPECT_EQ(plain_->Discarded(), discarded + 1);
    SelectMode(kViewBasic);
}

TEST_F(RelocateTest, TheEnterKeyInAFieldStoresTheRelocation) {
    OpenRelocate();
    const HWND x = Item(IDC_VIEW_RELOCATE_X);
    ::SetForegroundWindow(sheet_);
    ::SetFocus(x);
    ::SetWindowTextW(x, L"3");
    ::SendMessageW(x, EM_SETSEL, 1, 1);
    INPUT keys[2] = {};
    // A real key press, down and up, which goes to the focused window of the foreground
    // application. That is why the sheet is brought forward and the field focused beforehand.
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof keys[0]);
    test::PumpFor(200);
    // Shows that the key itself leads to storing, where EnterFields sends the notification
    // directly: 3 inches are 3000 mils, less the box's left edge.
    EXPECT_EQ(Stored().x, 3000 - box_.left);
    SelectMode(kViewBasic);
}

TEST_F(ViewModesTest, AnEmptyQueueLimitsTheBoxTo24000By12000) {
    // With no job and no field size from the machine, the 24000 by 12000 checked below cannot have
    // come from these facts.
    machine_.facts.fieldWidth = 0;
    machine_.facts.fieldHeight = 0;
    Open();
    SelectMode(kViewRelocate);
    auto* relocate = static_cast<ViewModeRelocate*>(page_->Mode(kViewRelocate));
    const ViewRect box = relocate->JobBox();
    EXPECT_EQ(box.right, 24000);
    EXPECT_EQ(box.bottom, 12000);
    SelectMode(kViewBasic);
}

}  // namespace
}  // namespace klv
