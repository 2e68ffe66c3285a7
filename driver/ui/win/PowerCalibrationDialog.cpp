// The driver's 3D power calibration dialog: sixteen points, each a scroll bar
// (top = full power) and an edit in tenths of a percent. It works on a copy
// of the curve; only Apply writes the record.
#include <array>

#include "common/settings/PowerCurve3D.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PrintModeDialogIds.h"
#include "driver/ui/win/PrintModeDialogs.h"

namespace klv {
namespace power_calibration_detail {

static_assert(SB_LINEUP == static_cast<int>(ScrollMove::LineUp) &&
              SB_ENDSCROLL == static_cast<int>(ScrollMove::EndScroll) &&
              SB_THUMBTRACK == static_cast<int>(ScrollMove::ThumbTrack) &&
              SB_BOTTOM == static_cast<int>(ScrollMove::Bottom));

constexpr int kPointEdits[kCurvePoints] = {IDC_3D_EDIT_0,  IDC_3D_EDIT_1,  IDC_3D_EDIT_2,  IDC_3D_EDIT_3,
                                           IDC_3D_EDIT_4,  IDC_3D_EDIT_5,  IDC_3D_EDIT_6,  IDC_3D_EDIT_7,
                                           IDC_3D_EDIT_8,  IDC_3D_EDIT_9,  IDC_3D_EDIT_10, IDC_3D_EDIT_11,
                                           IDC_3D_EDIT_12, IDC_3D_EDIT_13, IDC_3D_EDIT_14, IDC_3D_EDIT_15};
// An entry is read to this many characters (the edit holds four).
constexpr int kEntryCapacity = 8 + 1;
constexpr uint16_t kPowerText = 20145, kDefaultsText = 20067, kApplyText = 20204, kCloseText = 20205;

// One run of the dialog: the sheet's record and the curve being edited.
struct CalibrationRun {
    PrinterInfo* info;
    std::array<int32_t, kCurvePoints> work;
};

bool IsFixedPoint(int point) { return point == 0 || point == kLastCurvePoint; }

int PointOfEdit(int id) {
    for (int point = 0; point < kCurvePoints; ++point)
        if (kPointEdits[point] == id) return point;
    return -1;
}

void ShowPoint(HWND dialog, const CalibrationRun& run, int point) {
    const std::u16string text = DriverCurveText(run.work[point]);
    SetItemTextIfChanged(dialog, kPointEdits[point], reinterpret_cast<const wchar_t*>(text.c_str()));
    SetScrollPos(GetDlgItem(dialog, IDC_3D_BAR_FIRST + point), SB_CTL, CurveScrollPosition(run.work[point]),
                 TRUE);
    // Apply stays on once a shown value differs from the record.
    if (run.work[point] != run.info->record.ThreeDPwrCalib[point]) EnableItem(dialog, IDC_PM_APPLY, true);
}

void ShowAllPoints(HWND dialog, const CalibrationRun& run) {
    for (int point = 0; point < kCurvePoints; ++point) ShowPoint(dialog, run, point);
}

void InitDialog(HWND dialog, CalibrationRun& run) {
    const int32_t language = run.info->record.LanguageOffset;
    SetItemLanguageText(dialog, IDC_3D_POWER_GROUP, kPowerText, language);
    SetItemLanguageText(dialog, IDC_3D_DEFAULTS, kDefaultsText, language);
    SetItemLanguageText(dialog, IDC_PM_APPLY, kApplyText, language);
    SetItemLanguageText(dialog, IDCANCEL, kCloseText, language);
    for (int point = 0; point < kCurvePoints; ++point) {
        SendDlgItemMessageW(dialog, kPointEdits[point], EM_LIMITTEXT, kCurveEditChars, 0);
        SetScrollRange(GetDlgItem(dialog, IDC_3D_BAR_FIRST + point), SB_CTL, 0, kCurveFullPower, FALSE);
        if (IsFixedPoint(point)) {
            SendDlgItemMessageW(dialog, kPointEdits[point], EM_SETREADONLY, TRUE, 0);
            EnableItem(dialog, kPointEdits[point], false);
        }
    }
    ShowAllPoints(dialog, run);
}

void TakeEntry(HWND dialog, CalibrationRun& run, int point) {
    wchar_t text[kEntryCapacity] = {};
    GetDlgItemTextW(dialog, kPointEdits[point], text, kEntryCapacity);
    if (const auto value = ParseDriverCurveEntry(reinterpret_cast<const char16_t*>(text)))
        run.work[point] = *value;
    ShowPoint(dialog, run, point);  // a refused entry shows the old value again
}

void OnScroll(HWND dialog, CalibrationRun& run, WPARAM wParam, HWND bar) {
    const int point = GetDlgCtrlID(bar) - IDC_3D_BAR_FIRST;
    if (point < 0 || point >= kCurvePoints || IsFixedPoint(point)) return;
    const auto value =
        ScrollDriverCurvePoint(run.work[point], static_cast<ScrollMove>(LOWORD(wParam)), HIWORD(wParam));
    if (!value) return;
    run.work[point] = *value;
    ShowPoint(dialog, run, point);
}

void OnCommand(HWND dialog, CalibrationRun& run, int id, int code) {
    switch (id) {
    case IDC_3D_DEFAULTS:
        if (code == BN_CLICKED) {
            run.work = kDefault3DCurve;
            ShowAllPoints(dialog, run);
        }
        return;
    case IDC_PM_APPLY:
        if (code == BN_CLICKED) {
            for (int point = 0; point < kCurvePoints; ++point)
                run.info->record.ThreeDPwrCalib[point] = run.work[point];
            EnableItem(dialog, IDC_PM_APPLY, false);
        }
        return;
    case IDCANCEL: EndDialog(dialog, kPrintModeDialogClosed); return;
    default: {
        const int point = PointOfEdit(id);
        if (point > 0 && point < kLastCurvePoint && code == EN_KILLFOCUS) TakeEntry(dialog, run, point);
        return;
    }
    }
}

INT_PTR CALLBACK PowerCalibration3DDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* run = reinterpret_cast<CalibrationRun*>(lParam);
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        InitDialog(dialog, *run);
        return TRUE;
    }
    auto* run = reinterpret_cast<CalibrationRun*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    if (run == nullptr) return FALSE;
    switch (message) {
    case WM_COMMAND: OnCommand(dialog, *run, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_VSCROLL: OnScroll(dialog, *run, wParam, reinterpret_cast<HWND>(lParam)); return TRUE;
    default: return FALSE;
    }
}

}  // namespace power_calibration_detail

INT_PTR Show3DDialog(HWND parent, PrinterInfo* info) {
    if (info == nullptr) return 0;
    // The record keeps its curve until Apply, even when it is not the one
    // shown: a curve that ends below full power came from a settings file or
    // the settings library and is not lost by looking at it.
    power_calibration_detail::CalibrationRun run{info, DriverCurveToShow(info->record.ThreeDPwrCalib)};
    const INT_PTR result =
        DialogBoxParamW(DriverUiModule(), MAKEINTRESOURCEW(IDD_POWER_CALIBRATION_3D), parent,
                        power_calibration_detail::PowerCalibration3DDlgProc, reinterpret_cast<LPARAM>(&run));
    return result > 0 ? result : 0;
}

}  // namespace klv
