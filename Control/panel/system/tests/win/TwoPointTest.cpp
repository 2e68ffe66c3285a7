// The two-point autofocus calibration dialog on the test's thread, its page
// the sheet's system page: the lens's window and its texts, the two steps
// and their Save buttons, the warning when the lower sensor let go, the
// "Incomplete" box, and Offset's position teach.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Control/panel/settings/Units.h"
#include "Control/panel/system/tests/win/SystemTestSupport.h"
#include "Control/panel/system/win/AutoFocus2PointDialog.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/system/win/SystemPage.h"
#include "Control/panel/view/LengthFormat.h"
#include "common/base/Thread.h"
#include "common/framework/win/Wnd.h"

namespace klv::test {
namespace {

// Acts on the dialogs that show one after another (each not seen before),
// on a thread of its own; each action gets the new dialog.
class DialogSequence {
public:
    explicit DialogSequence(std::vector<std::function<void(HWND)>> actions, std::set<HWND> known)
        : thread_([this, actions, known]() mutable {
            for (const auto& action : actions) {
                HWND found = nullptr;
                for (int i = 0; i < 500 && found == nullptr; ++i) {
                    for (HWND d : ProcessDialogs())
                        if (known.count(d) == 0) found = d;
                    if (found == nullptr) ::Sleep(10);
                }
                if (found == nullptr) return;
                texts_.push_back(AllText(found));
                known.insert(found);
                action(found);
                ::Sleep(100);
            }
        }) {}
    ~DialogSequence() { thread_.Join(); }
    // The dialogs' texts, once the sequence has ended.
    std::vector<std::wstring> Texts() {
        thread_.Join();
        return texts_;
    }

private:
    std::vector<std::wstring> texts_;  // before the thread, which writes it as soon as it starts
    Thread thread_;
};

std::function<void(HWND)> CloseWith(WPARAM button) {
    return [button](HWND box) { ::PostMessageW(box, WM_CLOSE, button, 0); };
}

class TwoPointTest : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        state_.ready = true;
        state_.connected = true;
        Launch(kZrvModel, kSystem);
        page_ = sheet_->Page(SheetPage::kSystem)->GetHandle();
    }
    std::unique_ptr<AutoFocus2PointDialog> Open(int32_t lens) {
        state_.lensType = lens;
        auto dialog = std::make_unique<AutoFocus2PointDialog>(
            page_, [this](UINT m, WPARAM w, LPARAM l) { return ::SendMessageW(page_, m, w, l); }, state_,
            nullptr);
        EXPECT_TRUE(dialog->Create(sheet_->Window()));
        dialog_ = dialog.get();
        Feed();
        return dialog;
    }
    // The owner's loop, once: pump and feed the live Z.
    void Feed() {
        PumpMessages(dialog_->GetHandle());
        char16_t text[64] = {};
        FormatLength(state_.positionZ.load(), text, 64);
        dialog_->UpdatePosition(reinterpret_cast<const wchar_t*>(text));
    }
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(dialog_->GetHandle(), id)) != FALSE; }
    void Command(int id) { ::SendMessageW(dialog_->GetHandle(), WM_COMMAND, id, 0); }
    std::set<HWND> Known() {
        std::set<HWND> known = {sheet_->Window(), dialog_->GetHandle()};
        for (HWND d : ProcessDialogs()) known.insert(d);
        return known;
    }

    HWND page_ = nullptr;
    AutoFocus2PointDialog* dialog_ = nullptr;
    std::vector<std::wstring> texts_;
};

TEST_F(TwoPointTest, TheLensSetsTheFirstStepsWindowAndItsText) {
    const struct {
        int32_t lens;
        bool metric;
        int32_t low, high;
        const wchar_t *highText, *lowText;
    } rows[] = {{6, false, -1600, -1500, L"-1.50\"", L"-1.60\""},
                {6, true, -1600, -1500, L"-38 mm", L"-40 mm"},
                {4, false, -600, -500, L"-0.50\"", L"-0.60\""},
                {0, false, 400, 500, L"0.50\"", L"0.40\""},
                {3, false, 400, 500, L"0.50\"", L"0.40\""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lens);
        SetMetric(row.metric ? kUnitsMillimetres : kUnitsInches);
        auto dialog = Open(row.lens);
        EXPECT_EQ(dialog->Window().low, row.low);
        EXPECT_EQ(dialog->Window().high, row.high);
        const std::wstring text = ChildTextOf(dialog->GetHandle(), IDC_AF_STEP1_TEXT);
        EXPECT_NE(text.find(std::wstring(L"between ") + row.highText + L" and " + row.lowText),
                  std::wstring::npos);
        for (const auto& [z, inside] : std::vector<std::pair<int32_t, bool>>{
                 {row.low - 1, false}, {row.low, true}, {row.high, true}, {row.high + 1, false}}) {
            state_.positionZ = z;
            Feed();
            EXPECT_EQ(Enabled(IDC_AF_STEP1_SAVE), inside) << z;
        }
        dialog->Destroy();
    }
    SetMetric(kUnitsInches);
}

TEST_F(TwoPointTest, TwoStepsTheSensorsWarningAndTheIncompleteBox) {
    auto dialog = Open(6);
    // Closing before step 1 shows nothing.
    Command(IDCANCEL);
    EXPECT_EQ(dialog->Result(), AutoFocus2PointDialog::kClosed);
    EXPECT_EQ(ProcessDialogs(sheet_->Window()).size(), 1u);  // the two-point dialog alone
    dialog->Destroy();
    dialog = Open(6);
    state_.positionZ = -1550;
    Feed();
    ASSERT_TRUE(Enabled(IDC_AF_STEP1_SAVE));
    {
        DialogSequence yes({CloseWith(IDOK)}, Known());
        Command(IDC_AF_STEP1_SAVE);
    }
    EXPECT_EQ(machine_.Commands(), std::vector<int>{kCmdAfZ1});
    EXPECT_FALSE(Enabled(IDC_AF_STEP1_READOUT));
    EXPECT_FALSE(Enabled(IDC_AF_OFFSET));
    EXPECT_TRUE(Enabled(IDC_AF_STEP2_READOUT));
    Feed();
    EXPECT_FALSE(Enabled(IDC_AF_STEP2_SAVE));  // not on the lower sensor
    state_.sensorFlags = kSensorZLower;
    Feed();
    EXPECT_TRUE(Enabled(IDC_AF_STEP2_SAVE));
    // The sensor lets go before Save: the warning, answered No, stores nothing.
    state_.sensorFlags = 0;
    {
        DialogSequence no({CloseWith(IDCANCEL)}, Known());
        Command(IDC_AF_STEP2_SAVE);
        ::Sleep(200);
        PumpMessages(nullptr);
    }
    EXPECT_EQ(machine_.Commands(), std::vector<int>{kCmdAfZ1});
    // Closing now (step 1 done, step 2 not) shows "Incomplete".
    std::vector<std::wstring> texts;
    {
        DialogSequence incomplete({CloseWith(IDOK)}, Known());
        Command(IDCANCEL);
        ::Sleep(300);
        texts = incomplete.Texts();
    }
    EXPECT_EQ(dialog->Result(), AutoFocus2PointDialog::kClosed);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(L"Incomplete calibration."), std::wstring::npos);
    dialog->Destroy();
    // Step 2 on the sensor: saved, "Calibration complete!", and Close says nothing more.
    dialog = Open(6);
    state_.positionZ = -1500;
    Feed();
    {
        DialogSequence yes({CloseWith(IDOK)}, Known());
        Command(IDC_AF_STEP1_SAVE);
    }
    state_.sensorFlags = kSensorZLower;
    Feed();
    {
        DialogSequence complete({CloseWith(IDOK)}, Known());
        Command(IDC_AF_STEP2_SAVE);
        ::Sleep(200);
        texts = complete.Texts();
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(L"Calibration complete!"), std::wstring::npos);
    EXPECT_EQ(machine_.Commands(), (std::vector<int>{kCmdAfZ1, kCmdAfZ1, kCmdAfZ2}));
    EXPECT_TRUE(Enabled(IDC_AF_OFFSET));
    Command(IDCANCEL);
    EXPECT_EQ(ProcessDialogs(sheet_->Window()).size(), 1u);
    dialog->Destroy();
}

TEST_F(TwoPointTest, OffsetTeachesTheAutofocusHeight) {
    auto dialog = Open(1);
    {
        DialogSequence teach({[](HWND t) { ::PostMessageW(t, WM_COMMAND, IDC_PF_SAVE, 0); }, CloseWith(IDOK)},
                             Known());
        Command(IDC_AF_OFFSET);
        texts_ = teach.Texts();
    }
    ASSERT_GE(texts_.size(), 1u);
    EXPECT_EQ(machine_.Commands(), std::vector<int>{kCmdAfCal});
    EXPECT_TRUE(::IsWindowEnabled(dialog->GetHandle()));
    dialog->Destroy();
}

}  // namespace
}  // namespace klv::test
