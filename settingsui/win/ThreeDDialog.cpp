/*
 * Runs the modal dialog that shows the 3D power curve as one edit and one slider per point.
 * Opening it fills work_ from the settings; typed entries and slider moves change only work_, and
 * ShowPoint then brings both controls of the point back in line with it. Apply copies work_ into
 * the settings, and closing reports whether that happened at least once. Without the driver as the
 * caller, the same controls only display the curve.
 */
#include "settingsui/win/ThreeDDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>

#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/PrintModeDialogIds.h"
#include "settingsui/win/SliderSkins.h"
#include "settingsui/win/ZrvGuiIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace three_d_detail {

// OnVScroll casts the scroll code of the message straight to ScrollMove, so the two numberings
// have to agree.
static_assert(SB_LINEUP == static_cast<int>(ScrollMove::LineUp) &&
              SB_PAGEDOWN == static_cast<int>(ScrollMove::PageDown));

// The label ids need a table because they skip 1300 and 1307; the edits and sliders are numbered
// without gaps and are reached by first id plus point.
constexpr int kPointLabels[kCurvePoints] = {1291, 1292, 1293, 1294, 1295, 1296, 1297, 1298,
                                            1299, 1301, 1302, 1303, 1304, 1305, 1306, 1308};
static_assert(kPointLabels[0] == IDC_3D_LABEL_0 && kPointLabels[9] == IDC_3D_LABEL_9 &&
              kPointLabels[kLastCurvePoint] == IDC_3D_LABEL_15);
constexpr ButtonBitmaps kButtonBitmaps = {IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_PRESSED, IDB_ZG_SMALL_HOVER, 0,
                                          IDB_ZG_SMALL_DISABLED};
constexpr int kEntryCapacity = 16 + 1;  // an entry is read to 16 characters
constexpr int kLabelCapacity = 8;

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace three_d_detail

// The dialog box call can also return 0 or -1 when no dialog could be shown; both count as
// unchanged. The object goes along as a Dlg pointer, cast before it becomes a plain number,
// because that number no longer carries the class.
INT_PTR ThreeDDialog::Show(HWND owner) {
    const INT_PTR result =
        ::DialogBoxParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_ZG_3D_CURVE), owner,
                          &DialogProcedure, reinterpret_cast<LPARAM>(static_cast<Dlg*>(this)));
    return result == kDialogApplied ? kDialogApplied : kDialogUnchanged;
}

// Besides setting the controls' state at the start, this is asked again before an entry, a scroll
// or Apply takes effect, so a message that arrives anyway changes nothing.
bool ThreeDDialog::Editable() const { return settings_.DriverMode == kSettingsCallerDriver; }

INT_PTR ThreeDDialog::OnInitDialog(WPARAM, LPARAM) {
    using namespace three_d_detail;
    const HWND d = GetHandle();
    work_ = LibraryCurveToShow(settings_.ThreeDPwrCalib);

    header_.Attach(d, IDC_ZG_HEADER);
    header_.SetNormalParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetPressedParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetHoverParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetDisabledParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetCaption(IDS_PMD_3D_CAPTION, nullptr);
    header_.SizeToBitmap();
    // The frame takes the header's window, so the header has to be attached before it.
    frame_.Attach(d, header_.GetHandle());
    ::SetDlgItemTextW(d, IDC_3D_GROUP, LibraryText(IDS_PMD_POWERS).c_str());

    const auto systemFont = reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT));
    const bool editable = Editable();
    for (int point = 0; point < kCurvePoints; ++point) {
        wchar_t label[kLabelCapacity];
        std::swprintf(label, kLabelCapacity, L"%02u", static_cast<unsigned>(point));
        ::SetDlgItemTextW(d, kPointLabels[point], label);
        ::SendDlgItemMessageW(d, kPointLabels[point], WM_SETFONT, systemFont, FALSE);
        const HWND edit = ::GetDlgItem(d, IDC_3D_EDIT_FIRST + point);
        ::SendMessageW(edit, WM_SETFONT, systemFont, FALSE);
        // The numbers of both end points cannot be typed. Only point 0 is fixed, though: OnVScroll
        // still moves the last point.
        if (point == 0 || point == kLastCurvePoint) ::SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
        SkinnedSlider& slider = sliders_[point];
        slider.Body().Attach(d, IDC_3D_SLIDER_FIRST + point);
        // Skinning needs the body attached and ends by enabling the slider. The editable state is
        // therefore set further down; in the other order the sliders would stay enabled in a curve
        // that is only shown.
        SkinVerticalSlider(slider);
        SliderSetRange(slider.Window(), 0, kCurveFullPower);
        SliderSetPos(slider.Window(), 0);
        // Only the driver's user interface changes the curve.
        ::EnableWindow(slider.Window(), editable);
        ::EnableWindow(edit, editable);
    }
    for (int point = 0; point < kCurvePoints; ++point) ShowPoint(point);

    for (auto [button, id, caption] :
         {std::tuple{&apply_, IDC_ZG_APPLY, IDS_ZG_APPLY}, std::tuple{&close_, IDCANCEL, IDS_PMD_CLOSE}}) {
        button->Attach(d, id);
        button->SetBitmaps(kButtonBitmaps);
        button->SetCaption(caption, nullptr);
        button->SizeToBitmap();
    }
    ::EnableWindow(apply_.GetHandle(), FALSE);
    return 1;
}

// Writes one point from work_ to its edit and its slider. The text gets the value as stored, while
// only the slider position is capped at kCurveFullPower, so showing a larger value does not alter
// it.
void ThreeDDialog::ShowPoint(int point) {
    using namespace three_d_detail;
    const HWND d = GetHandle();
    ::SetDlgItemTextW(d, IDC_3D_EDIT_FIRST + point, Wide(LibraryCurveText(point, work_[point])).c_str());
    // Point 0 is fixed at the bottom; a value beyond full power sits at the top.
    const int32_t shown =
        point == 0 ? 0 : static_cast<int32_t>(std::min<uint32_t>(work_[point], kCurveFullPower));
    // The low end of a vertical slider is at its top, so a power has to be converted to a position
    // and cannot be used as one.
    SliderSetPos(sliders_[point].Window(), CurveScrollPosition(shown));
}

void ThreeDDialog::Changed() { ::EnableWindow(apply_.GetHandle(), TRUE); }

// Reads the edit of one point into work_. The tests on value ask whether a number was found, not
// whether it is nonzero, so a parsed 0 is taken like any other.
void ThreeDDialog::TakeEntry(int point) {
    using namespace three_d_detail;
    wchar_t text[kEntryCapacity] = {};
    ::GetDlgItemTextW(GetHandle(), IDC_3D_EDIT_FIRST + point, text, kEntryCapacity);
    const auto value = ParseLibraryCurveEntry(reinterpret_cast<const char16_t*>(text));
    if (value) work_[point] = *value;
    ShowPoint(point);  // a text that is no number shows the point as it was
    if (value) Changed();
}

INT_PTR ThreeDDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Point 0 is left out of the range. The offset from the first edit is the point:
    // IDC_3D_EDIT_FIRST + 3 changes work_[3].
    if (id >= IDC_3D_EDIT_FIRST + 1 && id <= IDC_3D_EDIT_FIRST + kLastCurvePoint) {
        // Entries are taken when the edit loses the focus, not on each change. The text that
        // ShowPoint sets therefore does not come back here as an entry.
        if (code == EN_KILLFOCUS && Editable()) TakeEntry(id - IDC_3D_EDIT_FIRST);
        return 1;
    }
    switch (id) {
    case IDC_ZG_APPLY:
        // Apply is enabled only by a change: a click that reaches a disabled
        // Apply (the control panel's view of the curve) writes nothing.
        if (code == BN_CLICKED && Editable() && ::IsWindowEnabled(apply_.GetHandle())) {
            for (int point = 0; point < kCurvePoints; ++point) settings_.ThreeDPwrCalib[point] = work_[point];
            // Stays set until the dialog closes, so changes made after the last Apply are dropped
            // but the result is still applied.
            applied_ = true;
            ::EnableWindow(apply_.GetHandle(), FALSE);
        }
        return 1;
    case IDCANCEL:
        // Escape arrives here as well, since the dialog manager sends IDCANCEL with code 0, which
        // equals BN_CLICKED.
        if (code == BN_CLICKED) ::PostMessageW(GetHandle(), WM_CLOSE, 0, 0);
        return 1;
    default: return 0;
    }
}

INT_PTR ThreeDDialog::OnVScroll(WPARAM wParam, LPARAM lParam) {
    const HWND window = reinterpret_cast<HWND>(lParam);
    // A scroll message without a control has a null window, which gives id 0 and so a negative
    // point that is turned away below.
    const int point = ::GetDlgCtrlID(window) - IDC_3D_SLIDER_FIRST;
    if (point < 0 || point >= kCurvePoints) return 0;
    if (point == 0 || !Editable()) {
        // The fixed start, or a curve that is only shown: the slider goes back.
        ShowPoint(point);
        ::InvalidateRect(window, nullptr, TRUE);
        return 1;
    }
    // The new power comes from the slider's present position and the kind of move. ShowPoint then
    // sets the slider from the result, so its position follows work_.
    work_[point] = ScrollLibraryCurvePoint(SliderGetPos(window), static_cast<ScrollMove>(LOWORD(wParam)));
    ShowPoint(point);
    Changed();
    return 1;
}

INT_PTR ThreeDDialog::OnClose(WPARAM) {
    ::EndDialog(GetHandle(), applied_ ? kDialogApplied : kDialogUnchanged);
    return 1;
}

INT_PTR ThreeDDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

// Windows also sends this message for read-only and disabled edits, so the end points, and the
// whole curve when it is only shown, get the dialog's light background.
INT_PTR ThreeDDialog::OnCtlColorStatic(HDC dc, HWND) {
    ::SetBkColor(dc, kLightDialogColour);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

INT_PTR ThreeDDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_ZG_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_ZG_APPLY: apply_.DrawItem(item, false); return 1;
    case IDCANCEL: close_.DrawItem(item, false); return 1;
    default:
        // A slider's parts are drawn under the slider's own id, and its SkinnedSlider gets the
        // item to paint.
        if (controlId >= IDC_3D_SLIDER_FIRST && controlId < IDC_3D_SLIDER_FIRST + kCurvePoints) {
            sliders_[controlId - IDC_3D_SLIDER_FIRST].DrawItem(item);
            MarkPartDrawn(GetHandle());
            return 1;
        }
        return frame_.DrawItem(controlId, item);
    }
}

// The dialog object lives on the stack, which is enough because Show returns only after the modal
// dialog has ended.
INT_PTR RunThreeDDialog(HWND owner, PrinterSettings& settings) {
    ThreeDDialog dialog(settings);
    return dialog.Show(owner);
}

}  // namespace klv::zrvgui
