// The alignment and deflection dialogs on the display, modeless on the test's
// thread, against a machine of the test's own that records what they send.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/align/win/AlignmentDialog.h"
#include "Control/panel/align/win/AlignmentIds.h"
#include "Control/panel/align/win/DeflectionDialog.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/Registry.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/pictures/WindowPicture.h"

namespace klv {
namespace {

// The tests write, read and delete real values under this key, so two runs at the same time on one
// machine would disturb each other.
constexpr wchar_t kKey[] = L"Software\\KLV\\NRQ";
constexpr uint32_t kWidth = 24000, kHeight = 12000;

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The engraver as the dialogs reach it; the head goes where it is sent
// unless the test holds it.
class FakeMachine final : public AlignmentMachine {
public:
    AlignmentHead Head() const override { return head; }
    int32_t MachineState() const override { return 0; }
    bool JobActive() const override { return jobActive; }
    // The time is kept, not just the fact, so that a test can measure how long the buttons stay
    // off after a stop.
    void SignalStop() override { stops.push_back(::GetTickCount()); }
    LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) override {
        sent.push_back({message, wParam, lParam});
        // The move is done the moment it is asked for: wParam is the X and lParam the Y the head
        // then reports.
        if (message == kMsgGotoXY && headFollows)
            head = {static_cast<int32_t>(wParam), static_cast<int32_t>(lParam)};
        // Samples the shared value while the request is being handled, which proves that Apply
        // stored it before it sent; a check afterwards could not tell the order.
        if (message == kMsgPush && deflection != nullptr) deflectionAtPush = deflection->load();
        return 1;
    }
    std::vector<Sent> Of(UINT message) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.message == message) out.push_back(s);
        return out;
    }

    AlignmentHead head;
    // When false the head stays where it is, so the dialog's wait for it can only run out.
    bool headFollows = true;
    bool jobActive = false;
    std::vector<Sent> sent;
    std::vector<DWORD> stops;
    std::atomic<int32_t>* deflection = nullptr;
    // Outside -512..512, so it cannot be taken for a deflection seen at a push.
    int32_t deflectionAtPush = 0x7FFFFFFF;
};

void SetDword(const wchar_t* name, DWORD value) {
    ASSERT_TRUE(WriteRegistryValue(HKEY_LOCAL_MACHINE, kKey, name, &value, sizeof value, REG_DWORD));
}
bool ReadDword(const wchar_t* name, DWORD& value) {
    DWORD type = 0;
    return ReadRegistryValue(HKEY_LOCAL_MACHINE, kKey, name, &value, sizeof value, &type) &&
           type == REG_DWORD;
}
void SetText(const wchar_t* name, const wchar_t* text) {
    ASSERT_TRUE(WriteRegistryValue(HKEY_LOCAL_MACHINE, kKey, name, text,
                                   static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)), REG_SZ));
}
// A key that does not exist, or a value that is missing, is fine here: there is then nothing to
// delete. A test that stores under another name has to add it to this list, or its value stays
// behind.
void DeleteValues() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    for (const wchar_t* name :
         {L"Align24x12", L"Align32x18", L"AlignPower", L"AlignTenthSecs", L"AlignFreq", L"AlignLaser"})
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

std::wstring Text(HWND dialog, int id) { return test::WindowText(GetDlgItem(dialog, id)); }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// Sends the command a click would cause straight to the dialog. It returns when the dialog has
// handled it, and it reaches the dialog even when the button is disabled, so tests check Enabled
// separately.
void Press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// An edit is taken when the field loses the focus, so the text is set first and the notification
// follows; the dialog then rewrites the field with the value it kept.
void Type(HWND dialog, int id, const wchar_t* text) {
    SetWindowTextW(GetDlgItem(dialog, id), text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// Sends the notification an up-down control sends before it moves. The control itself is not
// touched, so what changes is the dialog's answer to iDelta.
void Spin(HWND dialog, int id, int delta) {
    NMUPDOWN change{};
    change.hdr.hwndFrom = GetDlgItem(dialog, id);
    change.hdr.idFrom = static_cast<UINT_PTR>(id);
    change.hdr.code = UDN_DELTAPOS;
    change.iPos = 50;
    change.iDelta = delta;
    SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&change));
}

// Runs one alignment dialog per test on the test's own thread. The dialog is given machine_ by
// reference, so machine_ is declared before dialog_ and destroyed after it.
class Alignment : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static SharedBrushes brushes;
        // Guards against a second set-up when the suite is repeated in one process; the brushes
        // are static so they outlive the fixture's dialogs.
        static bool done = false;
        if (done) return;
        InitLanguages(GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
        SetFrameworkBuild(ControlPanelBuild(GetModuleHandleW(nullptr), &CurrentLanguageStrings()));
        done = true;
    }
    // Values left by a run that was broken off would otherwise take the place of the defaults the
    // tests expect.
    void SetUp() override { DeleteValues(); }
    void TearDown() override {
        // A test may have destroyed the window itself, hence IsWindow. The values are deleted last
        // because destroying the dialog object can still save them.
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        dialog_.reset();
        DeleteValues();
    }

    // Opens the dialog and waits until its buttons are back after the
    // pointer was switched on.
    HWND Open(AlignmentSetup setup) {
        // Stored values are to be set before this call, since the dialog shows them as it opens. A
        // null result means that no window was made, and callers check it before going on.
        dialog_ = std::make_unique<AlignmentDialog>(machine_, setup);
        window_ = dialog_->Create(nullptr);
        if (window_ == nullptr) return nullptr;
        ShowWindow(window_, SW_SHOW);
        test::PumpUntil([&] { return Enabled(window_, IDC_ALIGN_ACTIVATE); });
        return window_;
    }
    static AlignmentSetup Field(uint32_t width = kWidth, uint32_t height = kHeight) {
        AlignmentSetup setup;
        setup.fieldWidth = width;
        setup.fieldHeight = height;
        return setup;
    }

    FakeMachine machine_;
    std::unique_ptr<AlignmentDialog> dialog_;
    HWND window_ = nullptr;
};

TEST_F(Alignment, OpensWithTheGridAndThePointerAndExitParksTheHead) {
    const HWND dialog = Open(Field());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(machine_.Of(kMsgPointer).size(), 1u);
    EXPECT_EQ(machine_.Of(kMsgPointer)[0].wParam, 1u);
    const align::Targets& t = dialog_->Values().targets;
    const uint32_t xs[3] = {1000, 12000, 23000}, ys[3] = {1000, 6000, 10000};
    for (size_t i = 0; i < align::kTargetCount; ++i) {
        EXPECT_EQ(t[i].x, xs[i % 3]);
        EXPECT_EQ(t[i].y, ys[i / 3]);
    }
    EXPECT_EQ(Text(dialog, IDC_ALIGN_X0), L"1.0\"");
    EXPECT_EQ(Text(dialog, IDC_ALIGN_POWER), L"3.0 %");
    EXPECT_EQ(Text(dialog, IDC_ALIGN_FREQ), L"10 KHz");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_ALIGN_LASER)));  // one laser
    EXPECT_FALSE(Enabled(dialog, IDC_ALIGN_TWINBEAM));                   // no module

    machine_.sent.clear();
    Press(dialog, IDC_ALIGN_EXIT);
    // Exit sends the head to X 24000, Y 0, and only then switches the pointer off, so the pointer
    // message is the last one.
    ASSERT_EQ(machine_.Of(kMsgGotoXY).size(), 1u);
    EXPECT_EQ(machine_.Of(kMsgGotoXY)[0].wParam, kWidth);
    EXPECT_EQ(machine_.Of(kMsgGotoXY)[0].lParam, 0);
    ASSERT_FALSE(machine_.sent.empty());
    EXPECT_EQ(machine_.sent.back().message, static_cast<UINT>(kMsgPointer));
    EXPECT_EQ(machine_.sent.back().wParam, 0u);
    EXPECT_EQ(machine_.stops.size(), 1u);
    ASSERT_TRUE(test::PumpUntil([&] { return dialog_->ClosedWith() != AlignmentDialog::kStillOpen; }));
    EXPECT_EQ(dialog_->ClosedWith(), IDCANCEL);
    DWORD ignored = 0;
    EXPECT_FALSE(ReadDword(L"AlignPower", ignored));  // nothing changed, nothing saved
}

// A child's rectangle in the dialog's client coordinates.
RECT ChildRect(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // A RECT is two POINTs in a row, hence the 2; null as the source means screen coordinates,
    // which GetWindowRect gives.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Opened, the dialog fills the work area less 40 pixels above and below;
// the bottom row keeps its distance from the bottom edge and is centred,
// the Twinbeam button above Defaults; the field fills the space above the
// row within the template's margins: to the sides and to the row.
TEST_F(Alignment, FillsTheWorkAreaWithTheBottomRowCentredAndTheFieldInTheTemplatesMargins) {
    AlignmentSetup setup = Field();
    setup.twinbeam = true;
    const HWND dialog = Open(setup);
    ASSERT_NE(dialog, nullptr);
    RECT work{}, window{}, client{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    constexpr int kMargin = 40;  // pixels kept free above and below
    // For a work area of 1920 by 1040 at the origin the window starts at 0, 40 and measures 1919
    // by 1040 - 80 - 1 = 959.
    EXPECT_EQ(window.left, work.left);
    EXPECT_EQ(window.top, work.top + kMargin);
    EXPECT_EQ(window.right - window.left, work.right - work.left - 1);
    EXPECT_EQ(window.bottom - window.top, work.bottom - work.top - 2 * kMargin - 1);

    // The template's places (dialog units) in pixels.
    RECT templateClient{0, 0, 500, 330}, templateField{6, 24, 494, 252}, templateTwinbeam{236, 256, 286, 270},
        templateExit{432, 272, 482, 286};
    // Dialog units depend on the dialog's font, so they are converted through the dialog itself;
    // fixed pixel numbers would fail with another font or scaling.
    for (RECT* r : {&templateClient, &templateField, &templateTwinbeam, &templateExit})
        MapDialogRect(dialog, r);
    const RECT field = ChildRect(dialog, IDC_ALIGN_FIELD), twinbeam = ChildRect(dialog, IDC_ALIGN_TWINBEAM),
               defaults = ChildRect(dialog, IDC_ALIGN_DEFAULTS), exit = ChildRect(dialog, IDC_ALIGN_EXIT),
               first = ChildRect(dialog, IDC_ALIGN_POWER_LABEL), header = ChildRect(dialog, IDC_ALIGN_HEADER);
    EXPECT_EQ(client.bottom - exit.bottom, templateClient.bottom - templateExit.bottom);
    // The row runs from the power label to Exit; one pixel is allowed because an odd remainder
    // cannot be split evenly.
    EXPECT_NEAR(first.left, client.right - exit.right, 1) << "the row is not centred";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_ALIGN_TWINBEAM)));
    EXPECT_TRUE(Enabled(dialog, IDC_ALIGN_TWINBEAM));
    EXPECT_EQ(twinbeam.left, defaults.left);
    EXPECT_LE(twinbeam.bottom, defaults.top);
    EXPECT_EQ(header.right - header.left, client.right - 1);
    EXPECT_EQ(field.left, templateField.left);
    EXPECT_EQ(field.top, templateField.top);
    EXPECT_EQ(client.right - field.right, templateClient.right - templateField.right);
    EXPECT_EQ(twinbeam.top - field.bottom, templateTwinbeam.top - templateField.bottom);
}

TEST_F(Alignment, StoredFiringValuesAreLimitedBeforeTheyFire) {
    // Before, these went into the fire request as they were: 500 % power,
    // 90 s (whose milliseconds do not fit the request's word), 7 kHz and a
    // laser choice of 9.
    SetDword(L"AlignPower", 5000);
    SetDword(L"AlignTenthSecs", 900);
    SetDword(L"AlignFreq", 7);
    SetDword(L"AlignLaser", 9);
    const HWND dialog = Open(Field());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, IDC_ALIGN_POWER), L"100.0 %");
    EXPECT_EQ(Text(dialog, IDC_ALIGN_TIME), L"25.0");
    // The fire request must carry the limited values: 1000 for 5000, 25000 ms for 900 tenths, 10
    // for 7, and 0 in the upper word for the laser 9.
    Press(dialog, IDC_ALIGN_ACTIVATE);
    ASSERT_EQ(machine_.Of(kMsgFireLaser).size(), 1u);
    EXPECT_EQ(machine_.Of(kMsgFireLaser)[0].wParam, (10u << 16) | 1000u);
    EXPECT_EQ(machine_.Of(kMsgFireLaser)[0].lParam, 25000);
    Press(dialog, IDC_ALIGN_EXIT);  // cancels the burst
    // Checked without pumping: the cancel has taken effect by the time Press returns.
    EXPECT_FALSE(dialog_->Firing());
}

TEST_F(Alignment, AStoredLaserChoiceFiresOnlyWhereTheEngraverHasTheChoice) {
    SetDword(L"AlignLaser", 2);
    const HWND dialog = Open(Field());
    ASSERT_NE(dialog, nullptr);
    Press(dialog, IDC_ALIGN_ACTIVATE);
    ASSERT_EQ(machine_.Of(kMsgFireLaser).size(), 1u);
    // The stored 2 must not reach the machine: Field() asks for no choice, so the upper word
    // carries 0, both lasers.
    EXPECT_EQ(machine_.Of(kMsgFireLaser)[0].lParam >> 16, 0);
}

TEST_F(Alignment, ABurstCountsDownAndActivateDuringItCancels) {
    AlignmentSetup setup = Field();
    setup.laserChoice = true;
    SetDword(L"AlignLaser", 1);
    const HWND dialog = Open(setup);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_ALIGN_LASER)));
    EXPECT_EQ(Text(dialog, IDC_ALIGN_LASER), L"Top");
    const DWORD fired = GetTickCount();
    Press(dialog, IDC_ALIGN_ACTIVATE);
    ASSERT_EQ(machine_.Of(kMsgFireLaser).size(), 1u);
    EXPECT_EQ(machine_.Of(kMsgFireLaser)[0].wParam, (10u << 16) | 30u);  // 10 kHz, 3.0 %
    EXPECT_EQ(machine_.Of(kMsgFireLaser)[0].lParam, (1 << 16) | 1500);   // top, 1.5 s
    EXPECT_EQ(dialog_->ExitCaption(), L"Cancel");
    EXPECT_FALSE(Enabled(dialog, IDC_ALIGN_MOVE0));
    // 1.5 s has one whole second in it, so the caption starts at 1, turns to 0 after 1000 ms and
    // ends at 1500.
    ASSERT_TRUE(test::PumpUntil([&] { return dialog_->ActivateCaption() == L"1"; }));
    ASSERT_TRUE(test::PumpUntil([&] { return dialog_->ActivateCaption() == L"0"; }));
    EXPECT_GE(GetTickCount() - fired, 1000u);
    ASSERT_TRUE(test::PumpUntil([&] { return !dialog_->Firing(); }));
    EXPECT_GE(GetTickCount() - fired, 1500u);
    EXPECT_EQ(dialog_->ActivateCaption(), L"Activate Laser");
    EXPECT_EQ(dialog_->ExitCaption(), L"Exit");
    EXPECT_TRUE(Enabled(dialog, IDC_ALIGN_MOVE0));

    // Activate again during the next burst: STOP, the buttons back after
    // 100 ms, Activate after a second; the dialog stays.
    Press(dialog, IDC_ALIGN_ACTIVATE);
    // The second press falls inside the burst the first one began, so it cancels it and sends no
    // fire request; the count of 2 at the end confirms that.
    Press(dialog, IDC_ALIGN_ACTIVATE);
    test::PumpUntil([&] { return !machine_.stops.empty(); }, 1000);
    ASSERT_EQ(machine_.stops.size(), 1u);
    const DWORD stopped = machine_.stops[0];
    ASSERT_TRUE(test::PumpUntil([&] { return Enabled(dialog, IDC_ALIGN_MOVE0); }));
    EXPECT_FALSE(Enabled(dialog, IDC_ALIGN_ACTIVATE));
    ASSERT_TRUE(test::PumpUntil([&] { return Enabled(dialog, IDC_ALIGN_ACTIVATE); }));
    // 50 ms under the second, as GetTickCount moves in steps of 10 to 16 ms.
    EXPECT_GE(GetTickCount() - stopped, 950u);
    EXPECT_EQ(dialog_->ClosedWith(), AlignmentDialog::kStillOpen);
    EXPECT_EQ(machine_.Of(kMsgFireLaser).size(), 2u);
}

TEST_F(Alignment, ABurstShorterThanASecondShowsNoCountdown) {
    const HWND dialog = Open(Field());
    ASSERT_NE(dialog, nullptr);
    // 9 tenths hold no whole second, so there is no number to count down from.
    Type(dialog, IDC_ALIGN_TIME, L"0.9");
    Press(dialog, IDC_ALIGN_ACTIVATE);
    bool shown = false;
    test::PumpUntil([&] {
        shown = shown || !dialog_->ActivateCaption().empty();
        return !dialog_->Firing();
    });
    EXPECT_FALSE(dialog_->Firing());
    EXPECT_FALSE(shown && dialog_->ActivateCaption() != L"Activate Laser");
}

TEST_F(Alignment, MovesGoToTheTargetButNotDuringAJobAndTheWaitIsBounded) {
    const HWND dialog = Open(Field());
    ASSERT_NE(dialog, nullptr);
    machine_.jobActive = true;
    // The move buttons' ids follow one another, so + 4 is the middle target, 12000,6000. With a
    // job active the press sends no move.
    Press(dialog, IDC_ALIGN_MOVE0 + 4);
    EXPECT_TRUE(machine_.Of(kMsgGotoXY).empty());
    machine_.jobActive = false;
    Press(dialog, IDC_ALIGN_MOVE0 + 4);
    ASSERT_EQ(machine_.Of(kMsgGotoXY).size(), 1u);
    EXPECT_EQ(machine_.Of(kMsgGotoXY)[0].wParam, 12000u);
    EXPECT_EQ(machine_.Of(kMsgGotoXY)[0].lParam, 6000);
    EXPECT_FALSE(Enabled(dialog, IDC_ALIGN_EXIT));
    ASSERT_TRUE(test::PumpUntil([&] { return Enabled(dialog, IDC_ALIGN_EXIT); }));

    // A head that never arrives: the wait ends after 5 s, the buttons come back.
    machine_.headFollows = false;
    const DWORD begun = GetTickCount();
    Press(dialog, IDC_ALIGN_MOVE0);
    // The wait runs inside the handler, so the time Press takes is the wait itself. 4900 allows
    // for the coarse tick and 8000 for a slow machine.
    const DWORD waited = GetTickCount() - begun;
    EXPECT_GE(waited, 4900u);
    EXPECT_LT(waited, 8000u);
    ASSERT_TRUE(test::PumpUntil([&] { return Enabled(dialog, IDC_ALIGN_MOVE0); }));
}

TEST_F(Alignment, EditsAreTakenWithinTheirRangesAndAChangeSavesAllFiveValues) {
    const HWND dialog = Open(Field());
    ASSERT_NE(dialog, nullptr);
    // A refused edit puts the old value back in the field: 0.8 % is below the minimum of 0.9, and
    // 25.1 s is above the 25 allowed.
    Type(dialog, IDC_ALIGN_POWER, L"0.8");
    EXPECT_EQ(Text(dialog, IDC_ALIGN_POWER), L"3.0 %");
    Type(dialog, IDC_ALIGN_TIME, L"25.1");
    EXPECT_EQ(Text(dialog, IDC_ALIGN_TIME), L"1.5");
    Spin(dialog, IDC_ALIGN_FREQ_SPIN, +1);
    EXPECT_EQ(Text(dialog, IDC_ALIGN_FREQ), L"10 KHz");
    // Both ends are refused, as a target must lie inside the field: above 0 and below 24000.
    Type(dialog, IDC_ALIGN_X0, L"0");
    Type(dialog, IDC_ALIGN_X1, L"24");
    EXPECT_EQ(dialog_->Values().targets[0].x, 1000u);
    EXPECT_EQ(dialog_->Values().targets[1].x, 12000u);
    Type(dialog, IDC_ALIGN_X2, L"0.5\"");
    EXPECT_EQ(dialog_->Values().targets[2].x, 500u);
    EXPECT_EQ(Text(dialog, IDC_ALIGN_X2), L"0.5\"");
    Type(dialog, IDC_ALIGN_POWER, L"100");
    EXPECT_EQ(Text(dialog, IDC_ALIGN_POWER), L"100.0 %");
    Spin(dialog, IDC_ALIGN_FREQ_SPIN, -1);
    EXPECT_EQ(Text(dialog, IDC_ALIGN_FREQ), L"5 KHz");
    Press(dialog, IDC_ALIGN_EXIT);
    ASSERT_TRUE(test::PumpUntil([&] { return dialog_->ClosedWith() != AlignmentDialog::kStillOpen; }));
    // The window goes first, then the object, whose end writes the values, so the registry is read
    // only afterwards.
    DestroyWindow(window_);
    dialog_.reset();  // saves
    // laser starts at 9 so that the 0 expected below has to come from the registry.
    DWORD power = 0, time = 0, freq = 0, laser = 9;
    ASSERT_TRUE(ReadDword(L"AlignPower", power));
    ASSERT_TRUE(ReadDword(L"AlignTenthSecs", time));
    ASSERT_TRUE(ReadDword(L"AlignFreq", freq));
    ASSERT_TRUE(ReadDword(L"AlignLaser", laser));
    EXPECT_EQ(power, 1000u);
    EXPECT_EQ(time, 15u);
    EXPECT_EQ(freq, 5u);
    EXPECT_EQ(laser, 0u);
    wchar_t points[1024] = {};
    DWORD type = 0;
    ASSERT_TRUE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kKey, L"Align24x12", points, sizeof points, &type));
    // 14 + 15 + 7 characters: two whole entries with their blanks, and the third up to the edited
    // X of 500.
    EXPECT_EQ(std::wstring(points).substr(0, 36), L"0:[1000,1000] 1:[12000,1000] 2:[500,");
}

TEST_F(Alignment, TheStoredTargetsFollowTheFieldAndMillimetresShow) {
    // The name comes from the 32000 by 18000 field. The text breaks off after target 1's X, so the
    // rest is filled from the opening grid, whose last row is at 18000 - 2000 = 16000.
    SetText(L"Align32x18", L"0:[2000,3000] 1:[4000");
    AlignmentSetup setup = Field(32000, 18000);
    setup.metric = true;
    const HWND dialog = Open(setup);
    ASSERT_NE(dialog, nullptr);
    const align::Targets& t = dialog_->Values().targets;
    EXPECT_EQ(t[0].x, 2000u);
    EXPECT_EQ(t[0].y, 3000u);
    EXPECT_EQ(t[1].x, 4000u);
    EXPECT_EQ(t[1].y, 1000u);   // not in the text: the default
    EXPECT_EQ(t[8].y, 16000u);  // the opening grid's bottom row
    // 2000 is 50.8 mm, rounded for the display.
    EXPECT_EQ(Text(dialog, IDC_ALIGN_X0), L"51mm");
}

TEST_F(Alignment, NoFieldSizeShowsTheMessageAndCloses) {
    // Set up before Create, because the message appears during that call and has to be closed for
    // it to go on. Open() does not fit here, as it waits for Activate to be enabled.
    test::WhenShown closer(GetCurrentThreadId(), test::IsDialogWindow,
                           [](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
    dialog_ = std::make_unique<AlignmentDialog>(machine_, Field(0, 0));
    window_ = dialog_->Create(nullptr);
    EXPECT_TRUE(closer.Found());
    ASSERT_TRUE(test::PumpUntil([&] { return dialog_->ClosedWith() != AlignmentDialog::kStillOpen; }));
    EXPECT_TRUE(machine_.sent.empty());  // neither pointer nor moves
}

// Twinbeam opens the deflection dialog on a thread of its own over the
// alignment dialog, whose buttons wait until it is closed.
TEST_F(Alignment, TwinbeamOpensTheDeflectionDialogAndTheButtonsWaitForIt) {
    AlignmentSetup setup = Field();
    setup.twinbeam = true;
    std::atomic<int32_t> deflection{32};
    setup.deflection = &deflection;
    const HWND dialog = Open(setup);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Enabled(dialog, IDC_ALIGN_TWINBEAM));
    Press(dialog, IDC_ALIGN_TWINBEAM);
    EXPECT_FALSE(Enabled(dialog, IDC_ALIGN_EXIT));
    HWND opened = nullptr;
    ASSERT_TRUE(test::PumpUntil([&] {
        // #32770 is the window class of Windows dialogs, so several may match. Each turn walks the
        // top-level windows from the start, and skips the alignment dialog and those without the
        // deflection edit field.
        opened = FindWindowExW(nullptr, nullptr, L"#32770", nullptr);
        while (opened != nullptr && (opened == dialog || GetDlgItem(opened, IDC_DEFL_EDIT) == nullptr))
            opened = FindWindowExW(nullptr, opened, L"#32770", nullptr);
        return opened != nullptr && IsWindowVisible(opened);
    }));
    EXPECT_EQ(GetWindow(opened, GW_OWNER), dialog);
    EXPECT_EQ(Text(opened, IDC_DEFL_EDIT), L"32 steps");
    // Posted, since the window belongs to another thread; this thread has to go on pumping for its
    // own dialog meanwhile.
    PostMessageW(opened, WM_COMMAND, IDC_DEFL_CLOSE, 0);
    ASSERT_TRUE(test::PumpUntil([&] { return Enabled(dialog, IDC_ALIGN_EXIT); }));
    EXPECT_TRUE(Enabled(dialog, IDC_ALIGN_TWINBEAM));
    EXPECT_EQ(deflection.load(), 32);
}

// The alignment dialog ending while the deflection dialog is open (the
// sheet's teardown closes only the page threads' windows) closes that one
// too rather than waiting for it without end.
TEST_F(Alignment, EndingWhileTheDeflectionDialogIsOpenClosesIt) {
    AlignmentSetup setup = Field();
    setup.twinbeam = true;
    std::atomic<int32_t> deflection{0};
    setup.deflection = &deflection;
    const HWND dialog = Open(setup);
    ASSERT_NE(dialog, nullptr);
    Press(dialog, IDC_ALIGN_TWINBEAM);
    HWND opened = nullptr;
    ASSERT_TRUE(test::PumpUntil([&] {
        opened = FindWindowExW(nullptr, nullptr, L"#32770", nullptr);
        while (opened != nullptr && GetDlgItem(opened, IDC_DEFL_EDIT) == nullptr)
            opened = FindWindowExW(nullptr, opened, L"#32770", nullptr);
        return opened != nullptr;
    }));
    PostMessageW(dialog, WM_CLOSE, IDCANCEL, 0);
    test::PumpUntil([&] { return dialog_->ClosedWith() != AlignmentDialog::kStillOpen; }, 1000);
    // Times the teardown alone. The deflection window must be gone once reset() returns, and the 5
    // s limit tells closing it apart from waiting for someone to close it.
    const DWORD begun = GetTickCount();
    DestroyWindow(window_);
    // Tells TearDown that there is no window left to destroy.
    window_ = nullptr;
    dialog_.reset();
    EXPECT_LT(GetTickCount() - begun, 5000u);
    EXPECT_FALSE(IsWindow(opened));
}

TEST(Deflection, EditsStepsCloseAndApply) {
    // This test does not use the fixture, so it provides the brushes itself; static keeps them
    // until after both dialogs.
    static SharedBrushes brushes;
    FakeMachine machine;
    std::atomic<int32_t> value{0};
    machine.deflection = &value;
    {
        TwinbeamDeflectionDialog dialog(machine, &value);
        const HWND window = dialog.Create(nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Text(window, IDC_DEFL_EDIT), L"0 steps");
        EXPECT_FALSE(Enabled(window, IDC_DEFL_APPLY));
        Type(window, IDC_DEFL_EDIT, L"600");
        EXPECT_EQ(Text(window, IDC_DEFL_EDIT), L"512 steps");
        Type(window, IDC_DEFL_EDIT, L"-700");
        EXPECT_EQ(Text(window, IDC_DEFL_EDIT), L"-512 steps");
        // Text without a number shows 0 here and not the -512 before it, although ReadDeflection
        // alone would leave its value.
        Type(window, IDC_DEFL_EDIT, L"text");
        EXPECT_EQ(Text(window, IDC_DEFL_EDIT), L"0 steps");
        Type(window, IDC_DEFL_EDIT, L"500");
        // 500 + 32 = 532 is cut to 512, and below -500 - 32 to -512.
        Spin(window, IDC_DEFL_SPIN, +1);
        EXPECT_EQ(Text(window, IDC_DEFL_EDIT), L"512 steps");
        Type(window, IDC_DEFL_EDIT, L"-500");
        Spin(window, IDC_DEFL_SPIN, -1);
        EXPECT_EQ(Text(window, IDC_DEFL_EDIT), L"-512 steps");
        Press(window, IDC_DEFL_CLOSE);
        test::PumpUntil([&] { return dialog.Closed(); }, 1000);
        EXPECT_TRUE(dialog.Closed());
        EXPECT_EQ(value.load(), 0);  // no Apply: nothing changed, nothing sent
        EXPECT_TRUE(machine.sent.empty());
        DestroyWindow(window);
    }
    // The first dialog changed nothing, so this one starts from 0 again; the -96 goes into the
    // shared value only with Apply.
    TwinbeamDeflectionDialog dialog(machine, &value);
    const HWND window = dialog.Create(nullptr);
    ASSERT_NE(window, nullptr);
    Type(window, IDC_DEFL_EDIT, L"-96");
    Press(window, IDC_DEFL_APPLY);
    EXPECT_EQ(value.load(), -96);
    ASSERT_EQ(machine.Of(kMsgPush).size(), 1u);
    EXPECT_EQ(machine.Of(kMsgPush)[0].wParam, kPushDeflection);
    EXPECT_EQ(machine.deflectionAtPush, -96);  // in place when the request arrived
    EXPECT_FALSE(Enabled(window, IDC_DEFL_APPLY));
    DestroyWindow(window);
}

// The dialogs as a person sees them (alignment-dialog.png during a burst on
// a two-beam engraver, deflection-dialog.png; in the test's folder, copied to
// docs/pictures/ when their look changes).
TEST_F(Alignment, Pictures) {
    AlignmentSetup setup = Field();
    setup.laserChoice = true;
    setup.twinbeam = true;
    // 3.5 s counts 3, 2, 1, 0. The 2 appears after 1000 ms and stays for 1000, so after the 200 ms
    // of pumping below the picture still shows a 2.
    SetDword(L"AlignTenthSecs", 35);
    const HWND dialog = Open(setup);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Enabled(dialog, IDC_ALIGN_TWINBEAM));
    Press(dialog, IDC_ALIGN_ACTIVATE);
    ASSERT_TRUE(test::PumpUntil([&] { return dialog_->ActivateCaption() == L"2"; }));
    test::PumpFor(200);
    test::WindowPicture picture;
    ASSERT_TRUE(test::TakeWindowPicture(dialog, picture));
    EXPECT_TRUE(test::SavePng(picture, (test::ProgramFolder() + L"\\alignment-dialog.png").c_str()));
    Press(dialog, IDC_ALIGN_EXIT);

    std::atomic<int32_t> value{64};
    TwinbeamDeflectionDialog deflection(machine_, &value);
    const HWND window = deflection.Create(nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    test::PumpFor(300);
    ASSERT_TRUE(test::TakeWindowPicture(window, picture));
    EXPECT_TRUE(test::SavePng(picture, (test::ProgramFolder() + L"\\deflection-dialog.png").c_str()));
    DestroyWindow(window);
}

}  // namespace
}  // namespace klv
