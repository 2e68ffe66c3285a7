/*
 * Runs a modal dialog over a settings block and writes each accepted value into that block as soon
 * as a control reports it. Typed values are parsed when an edit loses the focus and then shown
 * again from the block, so the edit displays what was stored. OK and Cancel differ only in the
 * result they return: result_ records whether anything changed, OK passes it on through WM_CLOSE,
 * and Cancel reports no change.
 */
#include "settingsui/win/HiddenDialog.h"

#include <cstring>
#include <string>

#include "settingsui/core/HiddenParameters.h"
#include "settingsui/win/AdvancedPageIds.h"
#include "settingsui/win/LibraryText.h"

namespace klv::zrvgui {
namespace {

// RasterDir holds the letter's character code, so east is stored as 69.
constexpr uint32_t kRasterBidirectional = 'B';
constexpr uint32_t kRasterEast = 'E';
constexpr uint32_t kRasterWest = 'W';
// Must match the number of strings OnInitDialog adds to the optimizer combo.
constexpr uint32_t kOptimizerChoices = 3;
// The controls hidden when the dialog is opened from the control panel, together with the run of
// deflection and ratio edits handled beside them. A new input has to be added here to be hidden as
// well.
constexpr int kInputs[] = {IDC_HP_COMPRESS,  IDC_HP_IGNORE_THICKNESS, IDC_HP_LINEARIZE,    IDC_HP_DEVIATION,
                           IDC_HP_TWEAK,     IDC_HP_PREVIEW_BITMAPS,  IDC_HP_BAND_BITMAPS, IDC_HP_JOB_LOGGING,
                           IDC_HP_OPTIMIZER, IDC_HP_DIR_BOTH,         IDC_HP_DIR_EAST,     IDC_HP_DIR_WEST};

// Copies unit by unit, which keeps the text intact because wchar_t is 16 bits wide on Windows.
std::wstring DialogWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The deflection ids run in one sequence, and an id minus the first one is the index into
// Deflections, so this test also guards that index.
bool IsDeflection(int id) { return id >= IDC_HP_DEFLECTION_FIRST && id <= IDC_HP_DEFLECTION_LAST; }

}  // namespace

// The result passed in is what OK returns if nothing is changed, so a change the caller already
// knows of is still reported.
HiddenDialog::HiddenDialog(PrinterSettings* block, int result) : block_(block), result_(result) {}

// Passes this object to the dialog procedure and blocks until OnClose ends the dialog. A result
// other than kHiddenChanged, such as the -1 of a dialog that failed to open, is returned as
// unchanged.
int HiddenDialog::Show(HWND owner) {
    const auto module = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    const INT_PTR result = ::DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_HIDDEN_PARAMS), owner,
                                             DialogProcedure, reinterpret_cast<LPARAM>(this));
    return result == kHiddenChanged ? kHiddenChanged : kHiddenUnchanged;
}

// The count must not exceed kParameterChars, the room in the buffer. One more is requested for the
// closing zero, so a count of 4 reads up to four characters. An empty edit gives an empty string.
std::u16string HiddenDialog::Text(int id, size_t characters) const {
    wchar_t text[kParameterChars + 1] = L"";
    ::GetDlgItemTextW(GetHandle(), id, text, static_cast<int>(characters + 1));
    std::u16string result;
    for (const wchar_t* c = text; *c != 0; ++c) result += static_cast<char16_t>(*c);
    return result;
}

// Reads the block and not the check box, so LinearizePolylines must be stored before this is
// called.
void HiddenDialog::EnableDeviation() {
    const BOOL on = block_->LinearizePolylines != 0;
    for (const int id : {IDC_HP_DEVIATION_GROUP, IDC_HP_DEVIATION_LABEL, IDC_HP_DEVIATION})
        ::EnableWindow(::GetDlgItem(GetHandle(), id), on);
}

// The id must be a deflection id, since the index is not checked here.
void HiddenDialog::ShowDeflection(int id) {
    ::SetDlgItemTextW(GetHandle(), id,
                      DialogWide(DeflectionText(block_->Deflections[id - IDC_HP_DEFLECTION_FIRST])).c_str());
}

void HiddenDialog::ShowRatio(int id) {
    const uint32_t ratio =
        id == IDC_HP_RATIO_TOP ? block_->LaserPowerRatioTop : block_->LaserPowerRatioBottom;
    ::SetDlgItemTextW(GetHandle(), id, DialogWide(PowerRatioText(ratio)).c_str());
}

void HiddenDialog::ShowTweak() {
    ::SetDlgItemTextW(GetHandle(), IDC_HP_TWEAK, DialogWide(DeflectionText(block_->LLTweak)).c_str());
}

void HiddenDialog::ShowDeviation() {
    ::SetDlgItemTextW(GetHandle(), IDC_HP_DEVIATION,
                      DialogWide(LinearDeviationText(block_->LinearDeviationSteps)).c_str());
}

INT_PTR HiddenDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    const int show = block_->DriverMode != kSettingsCallerControlPanel ? SW_SHOW : SW_HIDE;
    for (const int id : kInputs) ::ShowWindow(::GetDlgItem(dialog, id), show);
    // Covers all ids from the first deflection to the bottom ratio, so a control numbered in
    // between is shown or hidden with them.
    for (int id = IDC_HP_DEFLECTION_FIRST; id <= IDC_HP_RATIO_BOTTOM; ++id)
        ::ShowWindow(::GetDlgItem(dialog, id), show);
    ::CheckDlgButton(dialog, IDC_HP_COMPRESS, block_->Compress != 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_HP_IGNORE_THICKNESS,
                     block_->IgnoreLineThickness != 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_HP_LINEARIZE, block_->LinearizePolylines != 0 ? BST_CHECKED : BST_UNCHECKED);
    EnableDeviation();
    ::SendDlgItemMessageW(dialog, IDC_HP_DEVIATION, EM_LIMITTEXT, kParameterChars, 0);
    // The limit set above equals the count OnCommand gives to Text, so whatever the user can type
    // is read back whole. It restrains typing only, not text set by the program.
    ShowDeviation();
    ::SendDlgItemMessageW(dialog, IDC_HP_TWEAK, EM_LIMITTEXT, kTweakChars, 0);
    ShowTweak();
    ::CheckDlgButton(dialog, IDC_HP_PREVIEW_BITMAPS,
                     block_->SavePreviewBitmaps != 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_HP_BAND_BITMAPS, block_->SaveBandBitmaps != 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_HP_JOB_LOGGING, block_->JobDataLogging != 0 ? BST_CHECKED : BST_UNCHECKED);
    for (int id = IDC_HP_DEFLECTION_FIRST; id <= IDC_HP_DEFLECTION_LAST; ++id) ShowDeflection(id);
    ShowRatio(IDC_HP_RATIO_TOP);
    ShowRatio(IDC_HP_RATIO_BOTTOM);
    const HWND optimizer = ::GetDlgItem(dialog, IDC_HP_OPTIMIZER);
    ::SendMessageW(optimizer, CB_RESETCONTENT, 0, 0);
    // The position in this list is the value stored in RasterOptimizer, from 0 for speed to 2 for
    // quality, so the order must not change.
    for (const uint32_t text : {IDS_AP_ENHANCE_SPEED, IDS_AP_NORMAL, IDS_AP_ENHANCE_QUALITY})
        ::SendMessageW(optimizer, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LibraryText(text).c_str()));
    ::SendMessageW(optimizer, CB_SETCURSEL, block_->RasterOptimizer, 0);
    // An unknown letter gives 0, which matches none of the buttons, so all three are left
    // unchecked.
    const int direction = block_->RasterDir == kRasterBidirectional ? IDC_HP_DIR_BOTH
                          : block_->RasterDir == kRasterEast        ? IDC_HP_DIR_EAST
                          : block_->RasterDir == kRasterWest        ? IDC_HP_DIR_WEST
                                                                    : 0;
    for (const int id : {IDC_HP_DIR_BOTH, IDC_HP_DIR_EAST, IDC_HP_DIR_WEST})
        ::CheckDlgButton(dialog, id, id == direction ? BST_CHECKED : BST_UNCHECKED);
    return 1;
}

// Stores one control's new value and notes whether the block changed. Returns 0 for ids it does
// not handle.
INT_PTR HiddenDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const HWND dialog = GetHandle();
    // Gives exactly 1 or 0, the form in which the block's switches are stored.
    const auto checked = [&](int box) { return ::IsDlgButtonChecked(dialog, box) == BST_CHECKED ? 1u : 0u; };
    if (id == IDOK) {
        ::PostMessageW(dialog, WM_CLOSE, static_cast<WPARAM>(result_), 0);
        return 1;
    }
    if (id == IDCANCEL) {
        ::PostMessageW(dialog, WM_CLOSE, kHiddenUnchanged, 0);
        return 1;
    }
    const bool edit = IsDeflection(id) || id == IDC_HP_RATIO_TOP || id == IDC_HP_RATIO_BOTTOM ||
                      id == IDC_HP_TWEAK || id == IDC_HP_DEVIATION;
    // Waits until the focus leaves before parsing. The change notices raised when a Show method
    // rewrites an edit also stop here.
    if (edit && code != EN_KILLFOCUS) return 1;
    // Opening the list or moving the focus sends notices too; they must not reach the end, where
    // anything but an edit counts as a change.
    if (id == IDC_HP_OPTIMIZER && code != CBN_SELENDOK) return 1;
    // An edit left without a new value is no change: leaving one for Close
    // must not turn "nothing changed" into a change.
    const PrinterSettings before = *block_;
    switch (id) {
    case IDC_HP_COMPRESS: block_->Compress = checked(id); break;
    case IDC_HP_IGNORE_THICKNESS: block_->IgnoreLineThickness = checked(id); break;
    case IDC_HP_PREVIEW_BITMAPS: block_->SavePreviewBitmaps = checked(id); break;
    case IDC_HP_BAND_BITMAPS: block_->SaveBandBitmaps = checked(id); break;
    case IDC_HP_JOB_LOGGING: block_->JobDataLogging = checked(id); break;
    case IDC_HP_LINEARIZE:
        block_->LinearizePolylines = checked(id);
        EnableDeviation();
        break;
    case IDC_HP_RASTER_MARGINS: break;  // kept by no field; only marks a change
    case IDC_HP_RATIO_TOP:
    case IDC_HP_RATIO_BOTTOM: {
        uint32_t& ratio = id == IDC_HP_RATIO_TOP ? block_->LaserPowerRatioTop : block_->LaserPowerRatioBottom;
        // The parser writes through the reference straight into the block, and ShowRatio then
        // displays what the block holds.
        TypedPowerRatio(Text(id, kParameterChars), ratio);
        ShowRatio(id);
        break;
    }
    case IDC_HP_TWEAK:
        TypedLaserTweak(Text(id, kTweakChars), block_->LLTweak);
        ShowTweak();
        break;
    case IDC_HP_DIR_BOTH:
    case IDC_HP_DIR_EAST:
    case IDC_HP_DIR_WEST:
        if (checked(IDC_HP_DIR_BOTH) != 0)
            block_->RasterDir = kRasterBidirectional;
        else if (checked(IDC_HP_DIR_EAST) != 0)
            block_->RasterDir = kRasterEast;
        else if (checked(IDC_HP_DIR_WEST) != 0)
            block_->RasterDir = kRasterWest;
        break;
    case IDC_HP_OPTIMIZER: {
        const LRESULT choice = ::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
        // With no selection the combo answers -1, and the stored choice is kept.
        if (choice >= 0 && choice < static_cast<LRESULT>(kOptimizerChoices))
            block_->RasterOptimizer = static_cast<uint32_t>(choice);
        break;
    }
    case IDC_HP_DEVIATION:
        TypedLinearDeviation(Text(id, kParameterChars), block_->LinearDeviationSteps);
        ShowDeviation();
        break;
    default:
        // The deflection edits are told apart by range and not by separate cases. Other ids leave
        // here before they can mark a change.
        if (!IsDeflection(id)) return 0;
        TypedDeflection(Text(id, kParameterChars), block_->Deflections[id - IDC_HP_DEFLECTION_FIRST]);
        ShowDeflection(id);
        break;
    }
    // A click or a list choice counts as a change even if it picks the same value again; an edit
    // counts only if the block's bytes differ. Nothing here resets result_, so changing a value
    // and then restoring it is still reported as a change.
    if (!edit || std::memcmp(&before, block_, sizeof before) != 0) result_ = kHiddenChanged;
    return 1;
}

// wParam carries the result posted by OnCommand, and EndDialog makes it the return value of
// DialogBoxParamW in Show.
INT_PTR HiddenDialog::OnClose(WPARAM wParam) {
    ::EndDialog(GetHandle(), static_cast<INT_PTR>(wParam));
    return 1;
}

}  // namespace klv::zrvgui
