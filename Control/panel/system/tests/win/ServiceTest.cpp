// The system page's service keys (pressed as real keys), the password and
// model dialogs behind the service access code, the position teach and the
// rotary calibration on their page threads with held jog buttons, and the
// sheet's teardown while a service dialog is open.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include "common/base/Thread.h"

#include "Control/panel/AppMessages.h"
#include "Control/panel/system/tests/win/SystemTestSupport.h"
#include "Control/panel/system/win/ModelDialog.h"
#include "Control/panel/system/win/PasswordDialog.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/system/win/SystemPage.h"
#include "common/framework/tests/win/TestSupport.h"

namespace klv::test {
namespace {

using Messages = std::vector<std::pair<UINT, WPARAM>>;
constexpr int32_t kBaseModel = 0, kBrxModel = 12, kTbrModel = 50;

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

class ServiceTest : public SheetFixture {
protected:
    void Ready(int32_t table = 0) {
        state_.ready = true;
        state_.connected = true;
        state_.lensType = 1;
        state_.tableKind = table;
        state_.fieldWidthMils = 24000;
        state_.positionY = 1234;
        state_.positionZ = -250;
    }
    void SetCode(const char16_t* code) { ASSERT_TRUE(code_.Set(code, kTestCodeIterations)); }
    SystemPage& Page() { return *static_cast<SystemPage*>(sheet_->Page(SheetPage::kSystem)); }
    HWND PageWindow() { return Page().GetHandle(); }
    // A dialog of a page thread (not of this thread), other than those given.
    HWND ThreadDialog(std::vector<HWND> except = {}, DWORD timeoutMs = 5000) {
        HWND found = nullptr;
        PumpUntil(
            [&] {
                for (HWND dialog : ProcessDialogs(sheet_->Window()))
                    if (::GetWindowThreadProcessId(dialog, nullptr) != ::GetCurrentThreadId() &&
                        std::find(except.begin(), except.end(), dialog) == except.end()) {
                        found = dialog;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }
    bool WaitIdle(DWORD timeoutMs = 5000) {
        return PumpUntil([&] { return !Page().Busy() && ::IsWindowEnabled(PageWindow()); }, timeoutMs);
    }
    void Press(WORD modifier, WORD key) {
        ::SetForegroundWindow(sheet_->Window());
        PumpFor(50);
        Chord(modifier, key);
        PumpFor(200);
    }
    // Answers the page thread's message box (over `over`) with OK/Yes or No.
    std::wstring AnswerThreadBox(std::vector<HWND> over, WPARAM button) {
        const HWND box = ThreadDialog(over);
        EXPECT_NE(box, nullptr);
        if (box == nullptr) return {};
        const std::wstring text = AllText(box);
        ::PostMessageW(box, WM_CLOSE, button, 0);
        return text;
    }
};

TEST_F(ServiceTest, WithoutAServiceCodeTheServiceKeysSaySoAndDoNothing) {
    Ready();
    Launch(kTbrModel, kSystem);
    for (const auto& [modifier, key] : {std::pair<WORD, WORD>{VK_SHIFT, VK_F7}, {VK_CONTROL, VK_F9}}) {
        std::wstring text;
        {
            const auto ok = Answer(IDOK, &text);
            Press(modifier, key);
            PumpUntil([&] { return !text.empty(); }, 3000);
        }
        EXPECT_NE(text.find(L"No service access code is set"), std::wstring::npos) << key;
        EXPECT_FALSE(Page().Busy());
        EXPECT_EQ(ThreadDialog({}, 300), nullptr);
    }
    EXPECT_EQ(PanelMessages(), Messages{});
}

TEST_F(ServiceTest, TheModelChangeOpensOnlyWithTheCodeAndPushesTheNewModel) {
    SetCode(u"SVC42");
    Launch(kTbrModel, kSystem);  // the model change needs no engraver ready
    // A wrong code closes the password dialog, and nothing follows.
    Press(VK_SHIFT, VK_F7);
    HWND password = ThreadDialog();
    ASSERT_NE(password, nullptr);
    ::SetDlgItemTextW(password, IDC_PASSWORD_EDIT, L"SVC41");
    ::PostMessageW(password, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ThreadDialog({}, 300), nullptr);
    // The right code in lower case opens the family's model dialog.
    Press(VK_SHIFT, VK_F7);
    password = ThreadDialog();
    ASSERT_NE(password, nullptr);
    ::SetDlgItemTextW(password, IDC_PASSWORD_EDIT, L"svc42");
    ::PostMessageW(password, WM_COMMAND, IDOK, 0);
    const HWND model = ThreadDialog({password});
    ASSERT_NE(model, nullptr);
    PumpFor(200);
    EXPECT_EQ(ChildTextOf(model, IDC_SYS_HEADER), L"TBR Series");
    EXPECT_EQ(::SendDlgItemMessageW(model, 1228, BM_GETCHECK, 0, 0), BST_CHECKED);  // model 50
    EXPECT_EQ(ChildTextOf(model, 1238), L"Model 50  (16 x 12)");
    SavePicture(model, L"model-dialog-family-2.png");
    // Another hot key is ignored while the action runs.
    Press(VK_SHIFT, VK_F7);
    EXPECT_EQ(ProcessDialogs(sheet_->Window()).size(), 1u);
    // OK on the current model neither asks nor closes.
    ::PostMessageW(model, WM_COMMAND, IDOK, 0);
    PumpFor(300);
    EXPECT_TRUE(::IsWindow(model));
    EXPECT_EQ(ProcessDialogs(sheet_->Window()).size(), 1u);
    // Model 51: asked, and Yes pushes it.
    ::SendDlgItemMessageW(model, 1228, BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendDlgItemMessageW(model, 1230, BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageW(model, WM_COMMAND, IDOK, 0);
    const std::wstring question = AnswerThreadBox({model}, IDOK);
    EXPECT_NE(question.find(L"from Model 50  (16 x 12) to Model 51  (24 x 12) ?"), std::wstring::npos);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(state_.modelCode.load(), 51);
    EXPECT_EQ(PanelMessages(), (Messages{{kMsgPush, 0}}));
}

TEST_F(ServiceTest, ThePasswordDialogComparesTheFirstFifteenUpperCasedCharacters) {
    const struct {
        const char16_t* code;
        const wchar_t* typed;
        INT_PTR result;
    } rows[] = {{u"SVC42", L"svc42", IDOK},
                {u"SVC42", L"SVC42 ", IDCANCEL},
                {u"SVC42", L"SVC4", IDCANCEL},
                {u"ABCDEFGHIJKLMNO", L"abcdefghijklmnoXYZ", IDOK}};
    for (const auto& row : rows) {
        SetCode(row.code);
        PasswordDialog dialog(code_);
        const std::wstring typed = row.typed;
        WhenShown type(
            ::GetCurrentThreadId(), [](HWND window) { return IsDialogWindow(window); },
            [typed](HWND window) {
                ::SetDlgItemTextW(window, IDC_PASSWORD_EDIT, typed.c_str());
                ::PostMessageW(window, WM_COMMAND, IDOK, 0);
            });
        EXPECT_EQ(dialog.Run(panel_.Window()), row.result) << std::string(typed.begin(), typed.end());
    }
    // Escape cancels.
    PasswordDialog dialog(code_);
    WhenShown escape(
        ::GetCurrentThreadId(), [](HWND window) { return IsDialogWindow(window); },
        [](HWND window) { ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(dialog.Run(panel_.Window()), IDCANCEL);
}

TEST_F(ServiceTest, AModelOutsideTheTemplateChecksNoRadioAndNamesAnEmptyCurrentModel) {
    std::atomic<int32_t> code{99};  // family 1, not in template 921
    ModelDialog dialog(code);
    std::wstring question, caption;
    bool noneChecked = false;
    WhenShown drive(
        ::GetCurrentThreadId(), [](HWND window) { return IsDialogWindow(window); },
        [&](HWND window) {
            caption = ChildTextOf(window, IDC_SYS_HEADER);
            noneChecked = true;
            for (int radio : {1221, 1223, 1225, 1227})
                noneChecked = noneChecked && ::SendDlgItemMessageW(window, radio, BM_GETCHECK, 0, 0) == 0;
            ::SendDlgItemMessageW(window, 1223, BM_SETCHECK, BST_CHECKED, 0);
            ::PostMessageW(window, WM_COMMAND, IDOK, 0);
            // The question: answered No, the dialog stays; then Cancel.
            HWND box = nullptr;
            for (int i = 0; i < 500 && box == nullptr; ++i) {
                for (HWND d : ProcessDialogs(window))
                    if (d != window) box = d;
                ::Sleep(10);
            }
            if (box != nullptr) {
                question = AllText(box);
                ::PostMessageW(box, WM_CLOSE, IDCANCEL, 0);
            }
            ::Sleep(200);
            ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_EQ(dialog.Run(panel_.Window(), IDD_MODEL_BRX), IDCANCEL);
    EXPECT_EQ(caption, L"BRX Series");
    EXPECT_TRUE(noneChecked);
    EXPECT_NE(question.find(L"from  to Model 21  (24 x 18) ?"), std::wstring::npos);
    EXPECT_EQ(code.load(), 99);
    // A family 5 engraver gets template 922 captioned "BRX Series".
    std::atomic<int32_t> family5{62};
    ModelDialog second(family5);
    std::wstring secondCaption;
    WhenShown cancel(
        ::GetCurrentThreadId(), [](HWND window) { return IsDialogWindow(window); },
        [&](HWND window) {
            secondCaption = ChildTextOf(window, IDC_SYS_HEADER);
            ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_EQ(second.Run(panel_.Window(), ModelDialogTemplate(5)), IDCANCEL);
    EXPECT_EQ(secondCaption, L"BRX Series");
}

TEST_F(ServiceTest, HotKeysActOnlyWhereTheyMay) {
    // Ctrl+F5 does nothing on family 1, nor without an engraver ready.
    Ready();
    Launch(kBrxModel, kSystem);
    Press(VK_CONTROL, VK_F5);
    EXPECT_EQ(ThreadDialog({}, 500), nullptr);
    sheet_.reset();
    state_.ready = false;
    Launch(kTbrModel, kSystem);
    Press(VK_CONTROL, VK_F5);
    EXPECT_EQ(ThreadDialog({}, 500), nullptr);
    sheet_.reset();
    // Ctrl+F11 and Ctrl+F12 do nothing but on family 3.
    Ready();
    SetCode(u"SVC42");
    Launch(kTbrModel, kSystem);
    Press(VK_CONTROL, VK_F11);
    PumpFor(300);
    EXPECT_TRUE(machine_.Commands().empty());
    EXPECT_TRUE(::IsWindowEnabled(PageWindow()));
    sheet_.reset();
    Launch(kZrvModel, kSystem);
    std::wstring complete;
    // The password dialog, then the "Complete" box, both on this thread.
    const HWND sheet = sheet_->Window();
    Thread answer([&complete, sheet] {
        const auto find = [sheet](bool password) -> HWND {
            for (int i = 0; i < 500; ++i) {
                for (HWND d : ProcessDialogs(sheet))
                    if ((::GetDlgItem(d, IDC_PASSWORD_EDIT) != nullptr) == password) return d;
                ::Sleep(10);
            }
            return nullptr;
        };
        if (const HWND password = find(true)) {
            ::SetDlgItemTextW(password, IDC_PASSWORD_EDIT, L"SVC42");
            ::PostMessageW(password, WM_COMMAND, IDOK, 0);
        }
        if (const HWND box = find(false)) {
            complete = AllText(box);
            ::PostMessageW(box, WM_CLOSE, IDOK, 0);
        }
    });
    Press(VK_CONTROL, VK_F12);
    answer.Join();  // the boxes were answered inside the key's handling
    EXPECT_NE(complete.find(L"Second Point Calibrated."), std::wstring::npos);
    EXPECT_TRUE(Contains(machine_.Commands(), kCmdAfZ2));
}

TEST_F(ServiceTest, TheZFocusReadOutAsksThePanelAndOnTheZrvFamilyShowsThePair) {
    // Without an engraver ready Ctrl+F10 asks nothing.
    Launch(kZrvModel, kSystem);
    panel_.Clear();
    Press(VK_CONTROL, VK_F10);
    PumpFor(300);
    EXPECT_EQ(PanelMessages(), Messages{});
    EXPECT_TRUE(::IsWindowEnabled(PageWindow()));
    sheet_.reset();
    // Ready, on the ZRV family: WM_APP+22, the page disabled while the read
    // settles, then the manual focus pair in a "Z-Focus" box.
    Ready();
    state_.focusX = 1500;
    state_.focusY = -250;
    Launch(kZrvModel, kSystem);
    panel_.Clear();
    Press(VK_CONTROL, VK_F10);
    EXPECT_EQ(PanelMessages(), (Messages{{kMsgReadFocus, 0}}));
    EXPECT_FALSE(::IsWindowEnabled(PageWindow()));
    const HWND box = ThreadDialog({}, 5000);
    ASSERT_NE(box, nullptr);
    // The house box: its caption, then its text (each length as the read-outs show it).
    const std::wstring text = AllText(box);
    EXPECT_EQ(text.rfind(L"Z-Focus|1.500\"   , -0.250\"   |OK|", 0), 0u)
        << std::string(text.begin(), text.end());
    EXPECT_FALSE(::IsWindowEnabled(PageWindow()));  // until the box is answered
    ::PostMessageW(box, WM_CLOSE, IDOK, 0);
    ASSERT_TRUE(WaitIdle());
    sheet_.reset();
    // Other families: the same request, no box, the page back after the wait.
    Launch(kTbrModel, kSystem);
    panel_.Clear();
    Press(VK_CONTROL, VK_F10);
    EXPECT_EQ(PanelMessages(), (Messages{{kMsgReadFocus, 0}}));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ThreadDialog({}, 300), nullptr);
    EXPECT_TRUE(machine_.Commands().empty());
}

TEST_F(ServiceTest, TheAutofocusTeachHoldsItsZButtonOnTheUserInterfaceThreadAndSaves) {
    Ready();
    Launch(kTbrModel, kSystem);
    Press(VK_CONTROL, VK_F5);
    const HWND teach = ThreadDialog();
    ASSERT_NE(teach, nullptr);
    EXPECT_EQ(ChildTextOf(teach, IDC_SYS_HEADER), L"Auto Focus Height");
    EXPECT_TRUE(PumpUntil([&] { return ChildTextOf(teach, IDC_PF_READOUT) == L"-0.250\"   "; }, 2000))
        << std::string(ChildTextOf(teach, IDC_PF_READOUT).begin(), ChildTextOf(teach, IDC_PF_READOUT).end());
    SavePicture(teach, L"position-teach-dialog.png");
    // The Z up button held for one second moves on, as the main view's do.
    MouseAt(::GetDlgItem(teach, IDC_PF_Z_UP));
    MouseButton(true);
    PumpFor(1000);
    MouseButton(false);
    PumpFor(300);
    const std::vector<int> jogged = jogOutputs_.Commands();
    EXPECT_TRUE(Contains(jogged, kJogStepZUp));
    EXPECT_TRUE(Contains(jogged, kJogMoveZUp));
    EXPECT_TRUE(jogOutputs_.OneThread());
    EXPECT_FALSE(jog_.ButtonHeld(kJogZUp));
    EXPECT_NE(std::find(PanelMessages().begin(), PanelMessages().end(),
                        std::pair<UINT, WPARAM>{kMsgStatusText, 2080}),
              PanelMessages().end());
    // Save, confirmed: AFCAL between FREEZAXIS and LIMITZAXIS.
    ::PostMessageW(teach, WM_COMMAND, IDC_PF_SAVE, 0);
    AnswerThreadBox({teach}, IDOK);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(machine_.Commands(), (std::vector<int>{kCmdFreezeAxis, kCmdAfCal, kCmdLimitZAxis}));
    for (DWORD thread : machine_.Signallers()) EXPECT_EQ(thread, ::GetCurrentThreadId());
}

TEST_F(ServiceTest, TheLensFocusSavesItsPointAndEscapeStoresNothing) {
    Ready(0);
    Launch(kBaseModel, kSystem);
    SendMessageW(Item(SheetPage::kSystem, IDC_LENS_FOCUS), BM_CLICK, 0, 0);
    HWND teach = ThreadDialog();
    ASSERT_NE(teach, nullptr);
    EXPECT_EQ(ChildTextOf(teach, IDC_SYS_HEADER), L"Lens Focus");
    ::PostMessageW(teach, WM_COMMAND, IDCANCEL, 0);  // Escape
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(machine_.Commands(), (std::vector<int>{kCmdFreezeAxis, kCmdLimitZAxis}));
    SendMessageW(Item(SheetPage::kSystem, IDC_LENS_FOCUS), BM_CLICK, 0, 0);
    teach = ThreadDialog();
    ASSERT_NE(teach, nullptr);
    ::PostMessageW(teach, WM_COMMAND, IDC_PF_SAVE, 0);
    AnswerThreadBox({teach}, IDOK);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(machine_.Commands(), (std::vector<int>{kCmdFreezeAxis, kCmdLimitZAxis, kCmdFreezeAxis,
                                                     kCmdLensCal, kCmdLimitZAxis}));
}

TEST_F(ServiceTest, TheRotaryCalibrationSavesItsPointsAndAlwaysSendsTheHeadHome) {
    for (const int32_t table : {1, 0}) {
        SCOPED_TRACE(table);
        Ready(table);
        Launch(kBaseModel, kSystem);
        SendMessageW(Item(SheetPage::kSystem, IDC_ROTARY_CALIBRATE), BM_CLICK, 0, 0);
        const HWND rotary = ThreadDialog();
        ASSERT_NE(rotary, nullptr);
        PumpFor(300);
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(rotary, IDC_RF_Z_SAVE)) != FALSE, table == 1);
        if (table == 1) {
            SavePicture(rotary, L"rotary-calibration-dialog.png");
            ::PostMessageW(rotary, WM_COMMAND, IDC_RF_Y_SAVE, 0);
            AnswerThreadBox({rotary}, IDOK);
            PumpUntil([&] { return !::IsWindowEnabled(::GetDlgItem(rotary, IDC_RF_Y_SAVE)); }, 3000);
            ::PostMessageW(rotary, WM_COMMAND, IDC_RF_Z_SAVE, 0);
            AnswerThreadBox({rotary}, IDOK);
            PumpUntil([&] { return !::IsWindowEnabled(::GetDlgItem(rotary, IDC_RF_Z_SAVE)); }, 3000);
            PumpFor(400);  // the read-out timer keeps the Z Save off once saved
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(rotary, IDC_RF_Z_SAVE)));
        }
        ::PostMessageW(rotary, WM_COMMAND, IDOK, 0);  // Enter
        ASSERT_TRUE(WaitIdle());
        const std::vector<int> commands = machine_.Commands();
        const std::vector<int> expected =
            table == 1 ? std::vector<int>{kCmdFreezeAxis, kCmdRotaryOffset, kCmdLensCal, kCmdLimitZAxis}
                       : std::vector<int>{kCmdFreezeAxis, kCmdLimitZAxis};
        EXPECT_EQ(std::vector<int>(commands.end() - expected.size(), commands.end()), expected);
        const auto sent = machine_.Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), std::make_tuple(UINT{kMsgGotoXY}, WPARAM{24000}, LPARAM{0}));
        if (table == 1) {
            EXPECT_EQ(PanelMessages(), (Messages{{kMsgPush, 11}}));
        }
        sheet_.reset();
        panel_.Clear();
    }
}

TEST_F(ServiceTest, TeardownClosesAServiceDialogAndItsThreadTouchesNothingAfter) {
    Ready(0);
    Launch(kBaseModel, kSystem);
    SendMessageW(Item(SheetPage::kSystem, IDC_LENS_FOCUS), BM_CLICK, 0, 0);
    ASSERT_NE(ThreadDialog(), nullptr);
    // The dialog's thread asks for the freeze once its window stands: that
    // request comes before the teardown.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::vector<int> commands = machine_.Commands();
            return std::find(commands.begin(), commands.end(), kCmdFreezeAxis) != commands.end();
        },
        3000));
    const size_t before = machine_.Commands().size();
    sheet_.reset();  // under Wine's heap checking: a page touched after it went would crash
    EXPECT_TRUE(ProcessDialogs().empty());
    PumpFor(300);
    EXPECT_EQ(machine_.Commands().size(), before);  // not even the LIMITZAXIS once teardown began
}

}  // namespace
}  // namespace klv::test
