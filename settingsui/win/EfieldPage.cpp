/*
 * Loads the page size, rotary and unit settings from the settings block into members and controls,
 * and holds the user's changes there until StoreValues writes most of them back. Sizes are kept in
 * tenths of a millimetre whatever unit is shown. The handlers parse an edit with a TakeTyped
 * method and then rewrite it with the matching Write method, so the edit shows the value that was
 * kept. Unit, rotary and dual-head states live in the check boxes and radio buttons themselves, so
 * these must be set before code that formats, parses or limits a size.
 */
#include "settingsui/win/EfieldPage.h"

#include <tuple>

#include "Control/localisation/ProcessLocalisation.h"
#include "settingsui/core/EngravingFieldRules.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/MiniPageControls.h"
#include "settingsui/win/MiniPageIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

constexpr UINT kFieldCentred = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
constexpr UINT kFieldLeft = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
constexpr int32_t kDualHeadFamily = 1;  // the family whose engravers may carry a second head

}  // namespace

EfieldPage::EfieldPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply)
    : MiniPropPage(kTemplateId, apply)
    , block_(block)
    , sheetFont_(sheetFont) {}

// The base handler runs before the set-up, because the Refresh that ends SetupControls does
// nothing until Initialised() is true.
INT_PTR EfieldPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    MiniPropPage::OnInitDialog(wParam, lParam);
    SetupControls();
    return 1;
}

// Collects the control handles, sets fonts and captions, then lets Refresh fill in the values. The
// handles must be stored first, since the later methods work on these members and do not look the
// controls up again.
void EfieldPage::SetupControls() {
    const HWND page = GetHandle();
    const HFONT font = SharedFont(sheetFont_);
    // WM_SETFONT does not give the control ownership of the font, so the shared sheet font must
    // outlive the controls that use it.
    const auto useFont = [font](HWND window) {
        if (window != nullptr) ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    };
    const auto systemFont = [](HWND window) {
        if (window != nullptr)
            ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)), TRUE);
    };

    SetUpLabel(unitsCaption_, Item(IDC_EP_UNITS_CAPTION), IDS_ZG_UNITS, sheetFont_, kFieldLeft);
    metricRadio_ = Item(IDC_EP_METRIC);
    inchesRadio_ = Item(IDC_EP_INCHES);
    useFont(metricRadio_);
    useFont(inchesRadio_);
    ::SetWindowTextW(metricRadio_, LibraryText(IDS_ZG_METRIC).c_str());
    ::SetWindowTextW(inchesRadio_, LibraryText(IDS_ZG_INCHES).c_str());

    SetUpLabel(languageCaption_, Item(IDC_EP_LANGUAGE_CAPTION), IDS_MINI_LANGUAGE, sheetFont_, kFieldLeft);
    languageCombo_ = Item(IDC_EP_LANGUAGE);
    useFont(languageCombo_);
    ::SendMessageW(languageCombo_, CB_RESETCONTENT, 0, 0);
    // Names are added in language order because Refresh and SelectedLanguage use the combo index
    // directly as the language number. Leaving one out or reordering them would select the wrong
    // language.
    const int32_t languages = GetLanguageCount();
    for (int32_t i = 0; i < languages; ++i) {
        const std::u16string name = GetLanguageName(i);
        ::SendMessageW(languageCombo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }

    SetUpLabel(fieldCaption_, Item(IDC_EP_FIELD_CAPTION), IDS_MINI_EFIELD, sheetFont_, kFieldLeft);
    SetUpLabel(widthCaption_, Item(IDC_EP_WIDTH_CAPTION), IDS_MINI_WIDTH, sheetFont_, kFieldCentred);
    SetUpLabel(heightCaption_, Item(IDC_EP_HEIGHT_CAPTION), IDS_ZG_HEIGHT, sheetFont_, kFieldCentred);
    // The unit labels start without a text id; WriteUnitLabels supplies their text once the unit
    // buttons have been set.
    SetUpLabel(widthUnit_, Item(IDC_EP_WIDTH_UNIT), 0, sheetFont_, kFieldCentred);
    SetUpLabel(heightUnit_, Item(IDC_EP_HEIGHT_UNIT), 0, sheetFont_, kFieldCentred);
    widthEdit_ = Item(IDC_EP_WIDTH);
    heightEdit_ = Item(IDC_EP_HEIGHT);
    systemFont(widthEdit_);
    systemFont(heightEdit_);
    SkinMiniSpinner(widthSpinner_, page, IDC_EP_WIDTH_SPIN);
    SkinMiniSpinner(heightSpinner_, page, IDC_EP_HEIGHT_SPIN);

    maxSize_.Attach(page, IDC_EP_MAX_SIZE);
    maxSize_.SetBitmaps(
        {IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_PRESSED, IDB_ZG_SMALL_HOVER, 0, IDB_ZG_SMALL_DISABLED});
    maxSize_.SetCaption(IDS_MINI_MAX_SIZE, nullptr);
    maxSize_.SizeToBitmap();

    dualHeadBox_ = Item(IDC_EP_DUAL_HEAD);
    useFont(dualHeadBox_);
    ::SetWindowTextW(dualHeadBox_, LibraryText(IDS_MINI_DUAL_HEAD).c_str());
    // For a model outside this family the flag is cleared in the block at once, not at the next
    // store. The hidden box is then left unchecked below, so WidthLimit does not halve the page
    // for a head the model cannot have.
    if (ModelFamily(static_cast<int32_t>(block_->MachineID)) == kDualHeadFamily) {
        ShowControl(dualHeadBox_, true);
    } else {
        block_->DualHeadInstalled = 0;
        ShowControl(dualHeadBox_, false);
    }
    // Refresh does not touch this box, so this is where the block's value reaches it.
    SetChecked(dualHeadBox_, block_->DualHeadInstalled != 0);

    SetUpLabel(rotaryCaption_, Item(IDC_EP_ROTARY_CAPTION), IDS_MINI_ROTARY, sheetFont_, kFieldLeft);
    rotaryBox_ = Item(IDC_EP_ROTARY);
    useFont(rotaryBox_);
    ::SetWindowTextW(rotaryBox_, LibraryText(IDS_MINI_ENABLE).c_str());
    diameterCaption_ = Item(IDC_EP_DIAMETER_CAPTION);
    factorCaption_ = Item(IDC_EP_FACTOR_CAPTION);
    normalFactorCaption_ = Item(IDC_EP_NORMAL_FACTOR);
    const std::tuple<HWND, uint32_t> statics[] = {{diameterCaption_, IDS_ZG_DIAMETER},
                                                  {factorCaption_, IDS_MINI_ROTATION_FACTOR},
                                                  {normalFactorCaption_, IDS_MINI_NORMAL_FACTOR}};
    for (const auto& [window, text] : statics) {
        useFont(window);
        if (window != nullptr) ::SetWindowTextW(window, LibraryText(text).c_str());
    }
    diameterEdit_ = Item(IDC_EP_DIAMETER);
    factorEdit_ = Item(IDC_EP_FACTOR);
    systemFont(diameterEdit_);
    systemFont(factorEdit_);
    SkinMiniSpinner(diameterSpinner_, page, IDC_EP_DIAMETER_SPIN);
    SkinMiniSpinner(factorSpinner_, page, IDC_EP_FACTOR_SPIN);

    if (!DriverModeOn()) {
        // From the control panel only the units and the language change.
        for (HWND window : {widthEdit_, heightEdit_, diameterEdit_, factorEdit_, widthSpinner_.Window(),
                            heightSpinner_.Window(), diameterSpinner_.Window(), factorSpinner_.Window(),
                            maxSize_.GetHandle(), dualHeadBox_, rotaryBox_})
            EnableControl(window, false);
    }
    // Comes last because it needs the handles gathered above. It enables and disables the rotary
    // controls again, but UpdateRotaryControls tests DriverModeOn itself, so the ones disabled
    // just above stay disabled.
    Refresh();
}

bool EfieldPage::Metric() const { return IsChecked(metricRadio_); }
bool EfieldPage::RotaryChecked() const { return IsChecked(rotaryBox_); }
bool EfieldPage::DualHeadChecked() const { return IsChecked(dualHeadBox_); }

// CB_GETCURSEL returns CB_ERR, which is -1, when nothing is selected; the range test then sends
// the caller to the block's language.
int EfieldPage::SelectedLanguage() const {
    if (Initialised() && languageCombo_ != nullptr) {
        const auto index = static_cast<int>(::SendMessageW(languageCombo_, CB_GETCURSEL, 0, 0));
        if (index >= 0 && index < GetLanguageCount()) return index;
    }
    return static_cast<int>(block_->Language);
}

bool EfieldPage::MetricChecked() const {
    if (!Initialised()) return block_->MetricPage != 0;
    return Metric();
}

uint32_t EfieldPage::WidthLimit() const {
    return PageWidthLimit(static_cast<int32_t>(block_->MachineID), DualHeadChecked());
}

// Depends on WidthLimit, so ticking Dual Head can change the height limit as well as the width
// limit.
uint32_t EfieldPage::HeightLimit() const { return PageHeightLimit(WidthLimit(), block_->FieldWidthMils); }

// The unit labels are painted through OnDrawItem, so each is invalidated after its text changes to
// have it drawn again.
void EfieldPage::WriteUnitLabels() {
    const std::wstring unit = L"(" + LibraryText(Metric() ? IDS_MINI_MM : IDS_ZG_INCHES) + L")";
    for (TextLabel* label : {&widthUnit_, &heightUnit_}) {
        label->SetText(unit.c_str());
        if (label->Window() != nullptr) ::InvalidateRect(label->Window(), nullptr, TRUE);
    }
}

// Only the text depends on the unit: a width_ of 1000 means 100 mm whichever button is checked, so
// changing the unit needs a rewrite of the edit and no conversion of the member.
void EfieldPage::WriteWidth() { SetControlText(widthEdit_, PageSizeText(width_, Metric())); }
void EfieldPage::WriteHeight() { SetControlText(heightEdit_, PageSizeText(height_, Metric())); }

// The member holds a circumference but the edit shows a diameter: 3142 is 314.2 mm around, or
// about 100 mm across. With rotary off the edit is blank while circumference_ keeps its value, so
// ticking the box again brings the diameter back.
void EfieldPage::WriteDiameter() {
    SetControlText(diameterEdit_,
                   RotaryChecked() ? DiameterText(circumference_, Metric()) : std::u16string());
}

// Blank with rotary off, like the diameter; factor_ is kept. A factor_ of 12500 stands for 1.25.
void EfieldPage::WriteFactor() {
    SetControlText(factorEdit_, RotaryChecked() ? FactorText(factor_) : std::u16string());
}

// The text is read in the unit now checked and against the limit now in force, so both must be
// settled before this is called.
void EfieldPage::TakeTypedWidth() {
    width_ = ParsePageSize(ControlText(widthEdit_), Metric(), WidthLimit(), width_);
}

void EfieldPage::TakeTypedHeight() {
    height_ = ParsePageSize(ControlText(heightEdit_), Metric(), HeightLimit(), height_);
}

// Returns false when the text is refused, and then leaves height_ alone. An accepted diameter also
// sets the height, because on a rotary fixture the page height is one full turn of the rotor.
bool EfieldPage::TakeTypedDiameter() {
    if (!ParseDiameter(ControlText(diameterEdit_), Metric(), circumference_)) return false;
    height_ = circumference_;
    return true;
}

void EfieldPage::TakeTypedFactor() { ParseFactor(ControlText(factorEdit_), factor_); }

// Switching rotary off takes the height from the block, so a height typed since the last store is
// replaced by the stored one.
void EfieldPage::UseRotaryHeight() { height_ = RotaryChecked() ? circumference_ : block_->PageWidth; }

// The height and the rotary values are never editable together: with rotary on, the height follows
// the circumference. DriverModeOn is tested here too, so that ticking or refreshing cannot enable
// an edit when the page is opened from the control panel.
void EfieldPage::UpdateRotaryControls() {
    const bool rotary = RotaryChecked();
    EnableControl(heightEdit_, !rotary && DriverModeOn());
    EnableControl(heightSpinner_.Window(), !rotary && DriverModeOn());
    const bool rotaryEditable = rotary && DriverModeOn();
    for (HWND window : {diameterCaption_, factorCaption_, normalFactorCaption_, diameterEdit_, factorEdit_,
                        diameterSpinner_.Window(), factorSpinner_.Window()})
        EnableControl(window, rotaryEditable);
}

// Before initialisation the members hold only their defaults, such as a width of 0, so they are
// not written. The fixture type and circumference must be stored before the last line, which works
// out the page width from both. Language and unit are not stored here; callers get them from
// SelectedLanguage and MetricChecked.
void EfieldPage::StoreValues() {
    if (Initialised()) {
        // The names cross over on purpose: the page's width is the block's PageHeight and its
        // height the block's PageWidth. Refresh reads them back the same way round.
        block_->PageHeight = width_;
        block_->PageWidth = height_;
        block_->DualHeadInstalled = DualHeadChecked() ? 1 : 0;
        // Only none and rotary are this page's to choose: a custom fixture
        // from the Materials page stays.
        block_->FixtureType = StoredFixtureType(block_->FixtureType, RotaryChecked());
        // A block without a circumference keeps its mark until a rotor is set.
        block_->RotorCircumference =
            StoredCircumference(blockCircumference_, circumference_, RotaryChecked());
        block_->RotaryFactor = factor_;
    }
    block_->PageWidth = RotaryPageWidth(block_->FixtureType, block_->RotorCircumference, block_->PageWidth);
}

// The order matters. The unit buttons are set before any size is formatted, and the rotary box and
// circumference_ before UseRotaryHeight picks the height, since the later calls read those
// controls and members.
void EfieldPage::Refresh() {
    if (!Initialised()) return;
    const auto language = static_cast<int>(block_->Language);
    ::SendMessageW(languageCombo_, CB_SETCURSEL, static_cast<WPARAM>(language), 0);
    SetChecked(metricRadio_, block_->MetricPage != 0);
    SetChecked(inchesRadio_, block_->MetricPage == 0);
    WriteUnitLabels();
    width_ = block_->PageHeight;
    height_ = block_->PageWidth;
    SetChecked(rotaryBox_, block_->FixtureType == kFieldFixtureRotary);
    factor_ = block_->RotaryFactor;
    // Kept as the block had it, beside the usable value below, so that StoreValues can tell a
    // block that had no circumference from one that did.
    blockCircumference_ = block_->RotorCircumference;
    // "No circumference" (and 0) shows the default rotor, never a diameter
    // of kilometres.
    circumference_ = UsableCircumference(block_->RotorCircumference);
    UseRotaryHeight();
    WriteWidth();
    WriteHeight();
    UpdateRotaryControls();
    WriteDiameter();
    WriteFactor();
}

// Returns 0 for ids the page does not handle and 1 for its own. Notices that change nothing return
// early; those that break out of the switch reach EnableApply.
INT_PTR EfieldPage::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const bool click = code == BN_CLICKED;
    switch (id) {
    case IDC_EP_METRIC:
    case IDC_EP_INCHES:
        if (!click) return 1;
        // The edits still hold numbers in the old unit. They are rewritten from the members at
        // once, or the next TakeTyped call would read, say, 100 mm as 100 inches. The factor has
        // no unit and is left alone.
        WriteWidth();
        WriteHeight();
        WriteUnitLabels();
        WriteDiameter();
        // The Manual Control page shows its Z column in the new unit.
        ::SendMessageW(MiniSheet(), kMiniSheetChanged, 0, 0);
        break;
    case IDC_EP_WIDTH:
        // Typed sizes are taken when the focus leaves, so a half-typed number is not parsed. The
        // change notices caused by the page's own rewriting of the edit end here too.
        if (code != EN_KILLFOCUS) return 1;
        TakeTypedWidth();
        WriteWidth();
        break;
    case IDC_EP_HEIGHT:
        if (code != EN_KILLFOCUS) return 1;
        TakeTypedHeight();
        WriteHeight();
        break;
    case IDC_EP_MAX_SIZE:
        if (!click) return 1;
        width_ = WidthLimit();
        // With rotary on, the height stays tied to the circumference and only the width goes to
        // its maximum.
        if (!RotaryChecked()) height_ = FieldExtentSize(block_->FieldWidthMils);
        WriteWidth();
        WriteHeight();
        break;
    case IDC_EP_DIAMETER:
        if (code != EN_KILLFOCUS) return 1;
        // The result is not needed: after a refused diameter the two writes put the kept values
        // back in the edits.
        TakeTypedDiameter();
        WriteDiameter();
        WriteHeight();
        break;
    case IDC_EP_FACTOR:
        if (code != EN_KILLFOCUS) return 1;
        TakeTypedFactor();
        WriteFactor();
        break;
    case IDC_EP_LANGUAGE:
        // Nothing is stored here; the choice stays in the combo until SelectedLanguage reads it.
        if (code != CBN_SELENDOK) return 1;
        break;
    case IDC_EP_ROTARY:
        if (!click) return 1;
        UseRotaryHeight();
        UpdateRotaryControls();
        WriteHeight();
        WriteDiameter();
        WriteFactor();
        break;
    case IDC_EP_DUAL_HEAD: {
        if (!click) return 1;
        // The width goes to the new limit in both directions. With a limit of 6000, ticking the
        // box gives 3000 and clearing it gives 6000 again, whatever width was typed before.
        width_ = WidthLimit();
        if (!RotaryChecked()) {
            const uint32_t field = FieldExtentSize(block_->FieldWidthMils);
            // The height is cut to the field only if the field is also larger than the new width.
            // With a field of 5000 and a height of 6000, a width of 3000 brings the height down to
            // 5000, while a width of 6000 leaves it at 6000.
            if (height_ > field && field > width_) height_ = field;
        }
        WriteWidth();
        WriteHeight();
        WriteDiameter();
        WriteFactor();
        break;
    }
    default: return 0;
    }
    EnableApply();
    return 1;
}

// Each branch takes in the typed text before stepping, so the step starts from the number in the
// edit and not from the last one accepted.
INT_PTR EfieldPage::OnVScroll(WPARAM wParam, LPARAM lParam) {
    const int code = LOWORD(wParam);
    const auto window = reinterpret_cast<HWND>(lParam);
    // Windows passes a null handle when the message comes from the window's own scroll bar and not
    // from a control.
    if (window == nullptr) return 0;
    if (window == widthSpinner_.Window()) {
        TakeTypedWidth();
        width_ = StepPageSize(code, width_, WidthLimit());
        WriteWidth();
    } else if (window == heightSpinner_.Window()) {
        TakeTypedHeight();
        height_ = StepPageSize(code, height_, HeightLimit());
        WriteHeight();
    } else if (window == diameterSpinner_.Window()) {
        TakeTypedDiameter();
        circumference_ = StepDiameter(code, circumference_);
        // TakeTypedDiameter may already have set the height, but from the circumference before the
        // step, so it is set again.
        height_ = circumference_;
        WriteDiameter();
        WriteHeight();
    } else if (window == factorSpinner_.Window()) {
        TakeTypedFactor();
        factor_ = StepFactor(code, factor_);
        WriteFactor();
    } else {
        return 0;
    }
    EnableApply();
    return 1;
}

// Returns 1 only for the controls painted here. A new owner-drawn control needs a case here as
// well as its set-up in SetupControls.
INT_PTR EfieldPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (item == nullptr) return 0;
    switch (controlId) {
    case IDC_EP_UNITS_CAPTION: unitsCaption_.Draw(item); return 1;
    case IDC_EP_LANGUAGE_CAPTION: languageCaption_.Draw(item); return 1;
    case IDC_EP_FIELD_CAPTION: fieldCaption_.Draw(item); return 1;
    case IDC_EP_WIDTH_CAPTION: widthCaption_.Draw(item); return 1;
    case IDC_EP_HEIGHT_CAPTION: heightCaption_.Draw(item); return 1;
    case IDC_EP_WIDTH_UNIT: widthUnit_.Draw(item); return 1;
    case IDC_EP_HEIGHT_UNIT: heightUnit_.Draw(item); return 1;
    case IDC_EP_ROTARY_CAPTION: rotaryCaption_.Draw(item); return 1;
    case IDC_EP_MAX_SIZE: maxSize_.DrawItem(item, false); return 1;
    case IDC_EP_WIDTH_SPIN: DrawSliderPart(widthSpinner_, item); return 1;
    case IDC_EP_HEIGHT_SPIN: DrawSliderPart(heightSpinner_, item); return 1;
    case IDC_EP_DIAMETER_SPIN: DrawSliderPart(diameterSpinner_, item); return 1;
    case IDC_EP_FACTOR_SPIN: DrawSliderPart(factorSpinner_, item); return 1;
    default: return 0;
    }
}

// The brush handle itself is the answer to the message. Windows does not free it, so it stays with
// its owner.
INT_PTR EfieldPage::OnCtlColorBtn(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

INT_PTR EfieldPage::OnCtlColorStatic(HDC dc, HWND window) {
    return MiniPropPage::OnCtlColorStatic(dc, window);
}

}  // namespace klv::zrvgui
