/*
 * Shows the head position in four labelled read-outs, X, Y, Z and R, on the view page. Anchor
 * finds the controls and must run before the other methods that use them; after that, Update asks
 * readouts_ what changed and writes only that. Anchor and Activate make readouts_ forget what it
 * wrote, so the next update fills the fields again. The position last given to Update is also kept
 * for the timer, which compares it from tick to tick to see whether the head has stopped.
 */
#include "Control/panel/view/win/ViewModeNormal.h"

#include <string_view>

#include "Control/panel/view/LengthFormat.h"
#include "Control/panel/view/win/ViewIds.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr int kReadoutLabelIds[] = {IDC_VIEW_LABEL_X, IDC_VIEW_LABEL_Y, IDC_VIEW_LABEL_Z, IDC_VIEW_LABEL_R};
constexpr int kValueIds[] = {IDC_VIEW_VALUE_X, IDC_VIEW_VALUE_Y, IDC_VIEW_VALUE_Z, IDC_VIEW_VALUE_R};
constexpr const wchar_t* kReadoutLabelTexts[] = {L"X:", L"Y:", L"Z:", L"R:"};
// Placeholders that stand in the fields until the first update.
constexpr const wchar_t* kFirstLength = L" 0.000\"";
constexpr const wchar_t* kFirstRotary = L"180.5\u00B0";
constexpr int kAnchorRight = 3;
constexpr int kAnchorTop = 0;
constexpr COLORREF kLabelColour = RGB(0, 0, 0);
constexpr COLORREF kValueColour = RGB(0, 0, 0xFF);  // COLORREF 0xFF0000
constexpr COLORREF kLightColour = RGB(0xE2, 0xE2, 0xE2);
constexpr UINT_PTR kTimerMoveWatch = 9;
constexpr int32_t kMachineManualMotion = 4;
constexpr int kValueChars = 40;

}  // namespace

// The pointer is kept and read again on timer ticks, so the state it names must outlive this mode;
// null is allowed.
ViewModeNormal::ViewModeNormal(const int32_t* machineState, int index)
    : ViewMode(index)
    , machineState_(machineState) {}

void ViewModeNormal::Anchor(HWND page, const RECT& sheetRect) {
    Attach(page);
    const HFONT systemFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    // Labels fill the first part of controls_ and values follow in the same order, so value i is
    // at kReadoutValues + i. The other methods rely on this split.
    for (int i = 0; i < kReadoutValues; ++i) {
        controls_[i] = ::GetDlgItem(page, kReadoutLabelIds[i]);
        controls_[kReadoutValues + i] = ::GetDlgItem(page, kValueIds[i]);
        ::SetWindowTextW(controls_[i], kReadoutLabelTexts[i]);
        ::SetWindowTextW(controls_[kReadoutValues + i], i == kReadoutR ? kFirstRotary : kFirstLength);
    }
    for (int i = 0; i < kControls; ++i) {
        ::SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(systemFont), FALSE);
        anchors_[i].SetWindow(controls_[i]);
        anchors_[i].Set(sheetRect, kAnchorRight, kAnchorTop);
    }
    // The fields now hold placeholders, so nothing written earlier may count as still shown.
    readouts_.Forget();
}

void ViewModeNormal::Layout(HWND sheet, const RECT& rect) {
    for (const ControlAnchor& anchor : anchors_) anchor.Reposition(sheet, rect);
}

// Compares with the text in the control itself, so a value that formats to the same text causes no
// repaint and is not counted in valuesWritten_.
void ViewModeNormal::WriteValue(HWND control, int32_t mils) {
    char16_t text[kValueChars];
    FormatLength(mils, text, kValueChars);
    wchar_t shown[kValueChars] = {};
    ::GetWindowTextW(control, shown, kValueChars);
    if (std::u16string_view(text) == std::u16string_view(reinterpret_cast<const char16_t*>(shown))) return;
    ::SetWindowTextW(control, reinterpret_cast<const wchar_t*>(text));
    ::InvalidateRect(control, nullptr, TRUE);
    ++valuesWritten_;
}

void ViewModeNormal::Update(const ViewHeadPosition& head, bool connected) {
    const ReadoutPlan plan = readouts_.Update(head, connected);
    for (int i = 0; i < kReadoutValues; ++i) {
        // A plan that asks for neither hiding nor showing leaves the labels as they are.
        if (plan.labels == ReadoutPlan::Labels::kHide) ::ShowWindow(controls_[i], SW_HIDE);
        if (plan.labels == ReadoutPlan::Labels::kShow) ::ShowWindow(controls_[i], SW_SHOW);
        HWND value = controls_[kReadoutValues + i];
        // Clearing comes before writing, so a value written by the same plan stays. The length
        // test spares a field that is already empty.
        if (plan.empty && ::GetWindowTextLengthW(value) != 0) ::SetWindowTextW(value, L"");
        if (plan.write[i]) WriteValue(value, plan.value[i]);
    }
    // Kept even while disconnected, as OnTimer reads it.
    current_ = head;
}

// Activation moves nothing. The position it would compare the head with is
// the head position itself, so the comparison can never differ; no park
// position is kept anywhere (no setting, no registry value), and a view
// switch that moved the laser head on its own would move it without the
// operator asking. A move to a chosen point is Focus View's go-to.
void ViewModeNormal::Activate() {
    for (HWND control : controls_) ::ShowWindow(control, SW_SHOW);
    readouts_.Forget();  // the next update writes all four again
}

void ViewModeNormal::Deactivate() {
    for (HWND control : controls_) ::ShowWindow(control, SW_HIDE);
}

// Labels are black and values blue, told apart by their index. For a control that is not one of
// the read-outs the answer is null and the colours stay untouched.
HBRUSH ViewModeNormal::OnCtlColorStatic(HDC dc, HWND control) {
    for (int i = 0; i < kControls; ++i) {
        if (controls_[i] != control) continue;
        ::SetTextColor(dc, i < kReadoutValues ? kLabelColour : kValueColour);
        ::SetBkColor(dc, kLightColour);
        return GetLightBrush();
    }
    return nullptr;
}

INT_PTR ViewModeNormal::OnTimer(UINT_PTR id) {
    if (id != kTimerMoveWatch) return 0;
    // Compares with the position at the previous tick. An unchanged position is not enough while
    // the machine state is 4: the timer then keeps running. Without a state pointer the position
    // alone decides.
    const bool still = current_.x == lastSeen_.x && current_.y == lastSeen_.y && current_.z == lastSeen_.z &&
                       current_.r == lastSeen_.r;
    if (still && (machineState_ == nullptr || *machineState_ != kMachineManualMotion)) {
        ::KillTimer(GetHandle(), kTimerMoveWatch);
    } else {
        lastSeen_ = current_;
    }
    return 1;
}

}  // namespace klv
