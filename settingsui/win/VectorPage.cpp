/*
 * Shows and edits the vector optimiser and the two scales. Refresh copies the block's values into
 * optimizer_, xScale_ and yScale_ and from there into the controls; the command and scroll
 * handlers change those members, bring the controls into line with them and enable Apply. The
 * block keeps its old values until StoreValues runs. SetupControls fetches the window handles that
 * the other methods work on.
 */
#include "settingsui/win/VectorPage.h"

#include "settingsui/core/VectorPageRules.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/MiniPageControls.h"
#include "settingsui/win/MiniPageIds.h"

namespace klv::zrvgui {
namespace {

constexpr UINT kVectorLeft = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
constexpr UINT kVectorRight = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
// The same values as SB_LINEUP and SB_LINEDOWN in the low word of WM_VSCROLL. Other codes, such as
// SB_ENDSCROLL, take the typed text but make no step.
constexpr int kScaleSpinUpCode = 0;
constexpr int kScaleSpinDownCode = 1;

// Ties a button's control id and text id to the optimiser value it stands for. Row i of the table
// belongs to optimizerRadios_[i], and the loops run to 4, so the table and that array must change
// together.
struct OptimizerRadio {
    int id;
    uint32_t text;
    uint32_t value;
};
// In the order the buttons are read: the first checked one gives the value.
constexpr OptimizerRadio kOptimizerRadios[] = {
    {IDC_VP_ENHANCE_ONLY, IDS_MINI_ENHANCE_ONLY, kOptimizerEnhanceOnly},
    {IDC_VP_SORT_ONLY, IDS_MINI_SORT_ONLY, kOptimizerSortOnly},
    {IDC_VP_ENHANCE_AND_SORT, IDS_MINI_ENHANCE_AND_SORT, kOptimizerEnhanceAndSort},
    {IDC_VP_NONE, IDS_MINI_NONE, kOptimizerNone},
};

}  // namespace

// The pointers are only kept here, and block_ is later read without a null test, so the block must
// exist for as long as the page is used.
VectorPage::VectorPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply)
    : MiniPropPage(kTemplateId, apply)
    , block_(block)
    , sheetFont_(sheetFont) {}

INT_PTR VectorPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    MiniPropPage::OnInitDialog(wParam, lParam);
    SetupControls();
    return 1;
}

void VectorPage::SetupControls() {
    const HWND page = GetHandle();
    const HFONT font = SharedFont(sheetFont_);
    SetUpLabel(optimizerCaption_, Item(IDC_VP_OPTIMIZER_CAPTION), IDS_MINI_VECTOR_OPTIMIZER, sheetFont_,
               kVectorLeft);
    optimizerPicture_.Attach(page, IDC_VP_OPTIMIZER);
    optimizerPicture_.SetBitmaps(
        {IDB_MINI_OPTIMIZER, IDB_MINI_OPTIMIZER, IDB_MINI_OPTIMIZER_HOVER, 0, IDB_MINI_OPTIMIZER});
    optimizerPicture_.SizeToBitmap();
    for (int i = 0; i < 4; ++i) {
        optimizerRadios_[i] = Item(kOptimizerRadios[i].id);
        ::SendMessageW(optimizerRadios_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        ::SetWindowTextW(optimizerRadios_[i], LibraryText(kOptimizerRadios[i].text).c_str());
    }

    SetUpLabel(scalingCaption_, Item(IDC_VP_SCALING_CAPTION), IDS_MINI_VECTOR_SCALING, sheetFont_,
               kVectorLeft);
    // Text id 0 for both axis captions, because their text is put together with a colon right
    // afterwards.
    SetUpLabel(xCaption_, Item(IDC_VP_X_CAPTION), 0, sheetFont_, kVectorRight);
    xCaption_.SetText((LibraryText(IDS_MINI_X_AXIS) + L":").c_str());
    SetUpLabel(yCaption_, Item(IDC_VP_Y_CAPTION), 0, sheetFont_, kVectorRight);
    yCaption_.SetText((LibraryText(IDS_MINI_Y_AXIS) + L":").c_str());
    xEdit_ = Item(IDC_VP_X);
    yEdit_ = Item(IDC_VP_Y);
    for (HWND edit : {xEdit_, yEdit_})
        ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)), TRUE);
    SkinMiniSpinner(xSpinner_, page, IDC_VP_X_SPIN);
    SkinMiniSpinner(ySpinner_, page, IDC_VP_Y_SPIN);
    SetUpLabel(xNormal_, Item(IDC_VP_X_NORMAL), IDS_MINI_TO_ONE, sheetFont_, kVectorLeft);
    SetUpLabel(yNormal_, Item(IDC_VP_Y_NORMAL), IDS_MINI_TO_ONE, sheetFont_, kVectorLeft);

    // With driver mode off the page only shows the values. The optimiser picture is not in this
    // list, so OnCommand tests the mode itself before it acts on a click there.
    if (!DriverModeOn()) {
        for (HWND window : {optimizerRadios_[0], optimizerRadios_[1], optimizerRadios_[2],
                            optimizerRadios_[3], xEdit_, yEdit_, xSpinner_.Window(), ySpinner_.Window()})
            EnableControl(window, false);
    }
    // Comes last because it writes through the radio and edit handles fetched above.
    Refresh();
}

// Sets all four buttons, so a value that matches no row leaves none of them checked.
void VectorPage::CheckOptimizerRadios() {
    for (int i = 0; i < 4; ++i) SetChecked(optimizerRadios_[i], kOptimizerRadios[i].value == optimizer_);
}

// If no button is checked, optimizer_ keeps its value.
void VectorPage::ReadOptimizerRadios() {
    for (int i = 0; i < 4; ++i) {
        if (IsChecked(optimizerRadios_[i])) {
            optimizer_ = kOptimizerRadios[i].value;
            return;
        }
    }
}

void VectorPage::WriteScale(HWND edit, uint32_t scale) { SetControlText(edit, ScaleText(scale)); }

// Writing the number back makes the edit show what is really held, in the form ScaleText gives it,
// rather than what was typed.
void VectorPage::TakeTypedScale(HWND edit, uint32_t& scale) {
    ParseScale(ControlText(edit), scale);
    WriteScale(edit, scale);
}

void VectorPage::StoreValues() {
    if (!Initialised()) return;
    // A value outside the known range is not written, so the block's own optimiser setting stays.
    // The scales have no such test here.
    if (optimizer_ < kOptimizerValues) block_->VectorOptimizer = optimizer_;
    block_->VectorXScale = xScale_;
    block_->VectorYScale = yScale_;
}

void VectorPage::Refresh() {
    if (!Initialised()) return;
    optimizer_ = block_->VectorOptimizer;
    CheckOptimizerRadios();
    xScale_ = block_->VectorXScale;
    yScale_ = block_->VectorYScale;
    WriteScale(xEdit_, xScale_);
    WriteScale(yEdit_, yScale_);
}

// Returns 0 for controls that are not handled here and 1 for the rest. Notifications other than
// the awaited one return early, so the EN_CHANGE that comes from writing an edit does not enable
// Apply.
INT_PTR VectorPage::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_VP_ENHANCE_AND_SORT:
    case IDC_VP_ENHANCE_ONLY:
    case IDC_VP_SORT_ONLY:
    case IDC_VP_NONE:
        if (code != BN_CLICKED) return 1;
        ReadOptimizerRadios();
        CheckOptimizerRadios();
        break;
    case IDC_VP_OPTIMIZER:
        if (code != BN_CLICKED || !DriverModeOn()) return 1;
        optimizer_ = NextOptimizer(optimizer_);
        CheckOptimizerRadios();
        break;
    case IDC_VP_X:
        // The text is read when the edit loses the focus, not at each key, so a half-typed number
        // is not rewritten under the user. Apply is enabled even if the text is unchanged.
        if (code != EN_KILLFOCUS) return 1;
        TakeTypedScale(xEdit_, xScale_);
        break;
    case IDC_VP_Y:
        if (code != EN_KILLFOCUS) return 1;
        TakeTypedScale(yEdit_, yScale_);
        break;
    default: return 0;
    }
    EnableApply();
    return 1;
}

// Finds the edit and the scale that belong to the spinner named by lParam. The null tests matter
// because a window's own scroll bar sends a null handle, which would otherwise match a spinner
// that has no window yet.
INT_PTR VectorPage::OnVScroll(WPARAM wParam, LPARAM lParam) {
    const int code = LOWORD(wParam);
    const auto window = reinterpret_cast<HWND>(lParam);
    HWND edit = nullptr;
    uint32_t* scale = nullptr;
    if (window != nullptr && window == xSpinner_.Window()) {
        edit = xEdit_;
        scale = &xScale_;
    } else if (window != nullptr && window == ySpinner_.Window()) {
        edit = yEdit_;
        scale = &yScale_;
    } else {
        return 0;
    }
    // What is typed counts before the step.
    ParseScale(ControlText(edit), *scale);
    if (code == kScaleSpinUpCode || code == kScaleSpinDownCode) *scale = StepScale(code, *scale);
    WriteScale(edit, *scale);
    EnableApply();
    return 1;
}

INT_PTR VectorPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (item == nullptr) return 0;
    switch (controlId) {
    case IDC_VP_OPTIMIZER_CAPTION: optimizerCaption_.Draw(item); return 1;
    case IDC_VP_SCALING_CAPTION: scalingCaption_.Draw(item); return 1;
    case IDC_VP_X_CAPTION: xCaption_.Draw(item); return 1;
    case IDC_VP_Y_CAPTION: yCaption_.Draw(item); return 1;
    case IDC_VP_X_NORMAL: xNormal_.Draw(item); return 1;
    case IDC_VP_Y_NORMAL: yNormal_.Draw(item); return 1;
    case IDC_VP_OPTIMIZER: optimizerPicture_.DrawItem(item, false); return 1;
    case IDC_VP_X_SPIN: DrawSliderPart(xSpinner_, item); return 1;
    case IDC_VP_Y_SPIN: DrawSliderPart(ySpinner_, item); return 1;
    default: return 0;
    }
}

// The brush paints the background behind the buttons; the system does not free it.
INT_PTR VectorPage::OnCtlColorBtn(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

}  // namespace klv::zrvgui
