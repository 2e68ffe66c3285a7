/*
 * Runs the page for raster settings: print mode, image density, direction, dithering, enhancement
 * and tuning. Refresh loads the settings block into the controls and into members such as
 * densityPosition_ and tuning_, and StoreValues writes them back. In between, OnCommand and
 * OnHScroll change the members, redraw what depends on them and enable Apply. Print mode and
 * Twinbeam are exceptions, as their handlers write to the block at once. OnDrawItem paints the
 * owner-drawn parts from the same members, so a changed value shows after its control is
 * invalidated.
 */
#include "settingsui/win/RasterPage.h"

#include <commctrl.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "Control/panel/settings/SettingsFile.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/RasterPageRules.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/MiniPageControls.h"
#include "settingsui/win/MiniPageIds.h"
#include "settingsui/win/RasterConfigure.h"
#include "settingsui/win/ZrvGuiIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace {

constexpr int kLabelFontHeight = 12;
constexpr COLORREF kRasterBlack = 0x000000;
constexpr COLORREF kRasterWhite = 0xFFFFFF;
constexpr COLORREF kDensityMark = 0x0000FF;  // red: the chosen density's number
constexpr int kScrollThumbReleased = 4;      // the thumb was let go: the slider reports where
constexpr int kScrollThumbTrack = 5;         // dragging the thumb changes nothing until it is let go
constexpr UINT kRasterCentred = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
constexpr UINT kRasterLeft = DT_SINGLELINE | DT_VCENTER | DT_LEFT;

// In each inner list the bitmaps stand in the order normal, pressed, hover, a slot left at 0, and
// disabled. Both arrows share one disabled bitmap.
const HorizontalSliderSkin kDensitySkin = {
    IDB_MINI_DENSITY_TRACK,
    {IDB_MINI_DENSITY_LEFT, IDB_MINI_DENSITY_LEFT_PRESSED, IDB_MINI_DENSITY_LEFT_HOVER, 0,
     IDB_MINI_ARROW_DISABLED},
    {IDB_MINI_DENSITY_RIGHT, IDB_MINI_DENSITY_RIGHT_PRESSED, IDB_MINI_DENSITY_RIGHT_HOVER, 0,
     IDB_MINI_ARROW_DISABLED},
    {IDB_MINI_THUMB, IDB_MINI_THUMB, IDB_MINI_THUMB_HOVER, 0, IDB_MINI_THUMB_DISABLED},
};
// Shared by the contrast, definition, density value and tuning sliders.
const HorizontalSliderSkin kEnhancementSkin = {
    IDB_MINI_ENHANCE_TRACK,
    {IDB_MINI_ENHANCE_LEFT, IDB_MINI_ENHANCE_LEFT_PRESSED, IDB_MINI_ENHANCE_LEFT_HOVER, 0,
     IDB_MINI_ARROW_DISABLED},
    {IDB_MINI_ENHANCE_RIGHT, IDB_MINI_ENHANCE_RIGHT_PRESSED, IDB_MINI_ENHANCE_RIGHT_HOVER, 0,
     IDB_MINI_ARROW_DISABLED},
    {IDB_MINI_THUMB, IDB_MINI_THUMB, IDB_MINI_THUMB_HOVER, 0, IDB_MINI_THUMB_DISABLED},
};

struct PrintModeItem {
    uint32_t text;
    int mode;
};
// The mode is stored as the combo entry's item data, so the code does not depend on an entry's
// position in the list. A mode missing here cannot be selected by Refresh.
constexpr PrintModeItem kPrintModeItems[] = {
    {IDS_MINI_NORMAL, kPrintModeNormal},
    {IDS_MINI_CLIP_ART, kPrintModeClipArt},
    {IDS_MINI_3D, kPrintMode3D},
    {IDS_MINI_RUBBER_STAMP, kPrintModeRubberStamp},
    {IDS_MINI_REDUCTION, kPrintModeReduction},
};

// Covers the control with the page's background when there is no picture to show. If the brush
// cannot be created, the area stays unpainted.
void FillLight(const DRAWITEMSTRUCT* item) {
    const HBRUSH brush = ::CreateSolidBrush(kMiniPageBackground);
    if (brush == nullptr) return;
    ::FillRect(item->hDC, &item->rcItem, brush);
    ::DeleteObject(brush);
}

}  // namespace

// sheetFont is a pointer to the sheet's font handle, so the font may be created after this page.
// The bold label font belongs to this page; where it could not be created, SetupControls uses the
// shared font instead.
RasterPage::RasterPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply, int32_t modelCode)
    : MiniPropPage(kTemplateId, apply)
    , block_(block)
    , sheetFont_(sheetFont)
    , modelCode_(modelCode) {
    labelFont_ =
        ::CreateFontW(kLabelFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
}

RasterPage::~RasterPage() {
    if (labelFont_ != nullptr) ::DeleteObject(labelFont_);
}

// Reads the mode from the selected entry's item data. Before the combo exists, or while nothing is
// selected, the block's value answers, so callers get a mode in either case.
int RasterPage::CurrentPrintMode() const {
    if (printModeCombo_ == nullptr) return static_cast<int>(block_->PrintMode);
    const LRESULT index = ::SendMessageW(printModeCombo_, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return static_cast<int>(block_->PrintMode);
    return static_cast<int>(::SendMessageW(printModeCombo_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

INT_PTR RasterPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    MiniPropPage::OnInitDialog(wParam, lParam);
    SetupControls();
    return 1;
}

// Prepares the controls once, in an order that matters: the Twinbeam state is settled before the
// density labels are built from it, and Refresh comes last because it writes into controls that
// must be looked up and skinned by then.
void RasterPage::SetupControls() {
    const HWND page = GetHandle();
    const HFONT font = SharedFont(sheetFont_);

    SetUpLabel(printModeCaption_, Item(IDC_RP_PRINT_MODE_CAPTION), IDS_MINI_PRINT_EFFECTS, sheetFont_,
               kRasterLeft);
    printModeCombo_ = Item(IDC_RP_PRINT_MODE);
    ::SendMessageW(printModeCombo_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ::SendMessageW(printModeCombo_, CB_RESETCONTENT, 0, 0);
    for (const PrintModeItem& item : kPrintModeItems) {
        // The item data goes to the index that CB_ADDSTRING returned, which in a sorted list need
        // not be the last. A negative index means that the entry was not added.
        const LRESULT index = ::SendMessageW(printModeCombo_, CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(LibraryText(item.text).c_str()));
        if (index >= 0)
            ::SendMessageW(printModeCombo_, CB_SETITEMDATA, static_cast<WPARAM>(index), item.mode);
    }

    configure_.Attach(page, IDC_RP_CONFIGURE);
    configure_.SetBitmaps(
        {IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_PRESSED, IDB_ZG_SMALL_HOVER, 0, IDB_ZG_SMALL_DISABLED});
    configure_.SetCaption(IDS_MINI_SETUP, nullptr);
    configure_.SizeToBitmap();

    SetUpLabel(densityCaption_, Item(IDC_RP_DENSITY_CAPTION), IDS_MINI_IMAGE_DENSITY, sheetFont_,
               kRasterCentred);
    // The first bitmap fills every state so that SizeToBitmap has something to measure.
    // DrawDensityPicture picks the picture for the current density each time it paints.
    for (auto [picture, id, first] :
         {std::tuple{&qualityPicture_, IDC_RP_QUALITY, IDB_MINI_QUALITY_1},
          std::tuple{&throughputPicture_, IDC_RP_THROUGHPUT, IDB_MINI_THROUGHPUT_1}}) {
        picture->Attach(page, id);
        picture->SetBitmaps({first, first, first, 0, first});
        picture->SizeToBitmap();
    }
    for (auto [label, id, text] :
         {std::tuple{&qualityCaption_, IDC_RP_QUALITY_CAPTION, IDS_MINI_QUALITY},
          std::tuple{&throughputCaption_, IDC_RP_THROUGHPUT_CAPTION, IDS_MINI_THROUGHPUT}}) {
        label->SetWindow(Item(id));
        label->SetStockFont(labelFont_ != nullptr ? labelFont_ : font);
        label->SetText((L"[" + LibraryText(text) + L"]").c_str());
        label->SetColours(kRasterBlack, kRasterWhite);
        label->SetFormat(kRasterCentred);
    }

    twinbeamBox_ = Item(IDC_RP_TWINBEAM);
    ::SendMessageW(twinbeamBox_, WM_SETFONT,
                   reinterpret_cast<WPARAM>(labelFont_ != nullptr ? labelFont_ : font), TRUE);
    ::SetWindowTextW(twinbeamBox_, LibraryText(IDS_ZG_TWINBEAM).c_str());
    // The 0 is what the model test sees if the setting cannot be read.
    int32_t twinbeamSetting = 0;
    ReadSetting(kTwinbeamKey, twinbeamSetting);
    if (IsTwinbeamModel(modelCode_, twinbeamSetting)) {
        ShowControl(twinbeamBox_, true);
    } else {
        // A block from elsewhere may carry Twinbeam for a model without it. It is cleared here
        // because the box is hidden and the user could not switch it off.
        block_->Twinbeam = 0;
        ShowControl(twinbeamBox_, false);
    }
    SetChecked(twinbeamBox_, TwinbeamOn());

    SkinHorizontalSlider(densitySlider_, page, IDC_RP_DENSITY_SLIDER, kDensitySkin);
    BuildDensityLabels();

    SetUpLabel(directionCaption_, Item(IDC_RP_DIRECTION_CAPTION), IDS_MINI_PRINT_DIRECTION, sheetFont_,
               kRasterLeft);
    directionPicture_.Attach(page, IDC_RP_DIRECTION);
    directionPicture_.SetBitmaps({IDB_MINI_DIRECTION_FIRST, IDB_MINI_DIRECTION_FIRST,
                                  IDB_MINI_DIRECTION_FIRST, 0, IDB_MINI_DIRECTION_FIRST});
    directionPicture_.SizeToBitmap();
    SetUpLabel(ditherCaption_, Item(IDC_RP_DITHER_CAPTION), IDS_MINI_DITHERING, sheetFont_, kRasterLeft);
    ditherPicture_.Attach(page, IDC_RP_DITHER);
    ditherPicture_.SetBitmaps({IDB_MINI_DITHER_DIFFUSION, IDB_MINI_DITHER_DIFFUSION,
                               IDB_MINI_DITHER_DIFFUSION, 0, IDB_MINI_DITHER_DIFFUSION});
    ditherPicture_.SizeToBitmap();
    const std::tuple<int, uint32_t> radios[] = {{IDC_RP_HALFTONE, IDS_MINI_HALFTONE},
                                                {IDC_RP_ERROR_DIFFUSION, IDS_MINI_ERROR_DIFFUSION},
                                                {IDC_RP_BLACK_AND_WHITE, IDS_MINI_BLACK_AND_WHITE}};
    // The positions in ditherRadios_ are fixed: 0 halftone, 1 error diffusion, 2 black and white.
    // OnCommand and UpdateDitherControls rely on them.
    for (int i = 0; i < 3; ++i) {
        ditherRadios_[i] = Item(std::get<0>(radios[i]));
        ::SendMessageW(ditherRadios_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        ::SetWindowTextW(ditherRadios_[i], LibraryText(std::get<1>(radios[i])).c_str());
    }

    SetUpLabel(enhancementCaption_, Item(IDC_RP_ENHANCEMENT_CAPTION), IDS_MINI_ENHANCEMENT, sheetFont_,
               kRasterLeft);
    enableBox_ = Item(IDC_RP_ENABLE);
    texturizeBox_ = Item(IDC_RP_TEXTURIZE);
    for (auto [box, text] :
         {std::pair{enableBox_, IDS_MINI_ENABLE}, std::pair{texturizeBox_, IDS_MINI_TEXTURIZE}}) {
        ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        ::SetWindowTextW(box, LibraryText(text).c_str());
    }
    SetChecked(enableBox_, block_->Enhanced != 0);
    SetChecked(texturizeBox_, block_->Texture != 0);

    SetUpLabel(contrastCaption_, Item(IDC_RP_CONTRAST_CAPTION), IDS_MINI_CONTRAST, sheetFont_, kRasterLeft);
    SetUpLabel(definitionCaption_, Item(IDC_RP_DEFINITION_CAPTION), IDS_MINI_DEFINITION, sheetFont_,
               kRasterLeft);
    SetUpLabel(densityValueCaption_, Item(IDC_RP_DENSITY_VALUE_CAPTION), IDS_MINI_DENSITY, sheetFont_,
               kRasterLeft);
    SetUpLabel(tuningCaption_, Item(IDC_RP_TUNING_CAPTION), IDS_MINI_TUNING, sheetFont_, kRasterLeft);
    for (auto [slider, id] : {std::pair{&contrastSlider_, IDC_RP_CONTRAST_SLIDER},
                              std::pair{&definitionSlider_, IDC_RP_DEFINITION_SLIDER},
                              std::pair{&densityValueSlider_, IDC_RP_DENSITY_VALUE_SLIDER}}) {
        SkinHorizontalSlider(*slider, page, id, kEnhancementSkin);
        // ScrollEnhancement clamps to the same range, so the slider and the stored value agree.
        SliderSetRange(slider->Window(), 0, kEnhancementMax);
    }
    SkinHorizontalSlider(tuningSlider_, page, IDC_RP_TUNING_SLIDER, kEnhancementSkin);
    // This range has negative values, unlike the other three; OnHScroll therefore reads the
    // position as a signed number.
    SliderSetRange(tuningSlider_.Window(), -kTuningLimit, kTuningLimit);

    contrastEdit_ = Item(IDC_RP_CONTRAST);
    definitionEdit_ = Item(IDC_RP_DEFINITION);
    densityValueEdit_ = Item(IDC_RP_DENSITY_VALUE);
    tuningEdit_ = Item(IDC_RP_TUNING);
    for (HWND edit : {contrastEdit_, definitionEdit_, densityValueEdit_, tuningEdit_})
        ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)), TRUE);

    // Contrast, definition, density value and tuning are not in the list below and stay usable in
    // this case.
    if (!DriverModeOn()) {
        // From the control panel the job is rendered already: nothing that
        // changes its rendering can change.
        for (HWND window :
             {printModeCombo_, directionPicture_.GetHandle(), configure_.GetHandle(), twinbeamBox_,
              densitySlider_.Window(), ditherRadios_[0], ditherRadios_[1], ditherRadios_[2]})
            EnableControl(window, false);
    }
    Refresh();
}

// The page has two rows of label controls, one for each Twinbeam state, with consecutive ids. Both
// rows are hidden first, then the row in use is attached and shown. With a count of 5 the labels
// read 1 to 5, any objects left over get no window, and the slider runs from 0 to 4.
void RasterPage::BuildDensityLabels() {
    for (int i = 0; i < kDensityLabelCount; ++i) {
        ShowControl(Item(IDC_RP_DENSITY_LABEL_FIRST + i), false);
        ShowControl(Item(IDC_RP_TWINBEAM_LABEL_FIRST + i), false);
    }
    const int count = DensityCount(TwinbeamOn());
    const int first = TwinbeamOn() ? IDC_RP_TWINBEAM_LABEL_FIRST : IDC_RP_DENSITY_LABEL_FIRST;
    for (int i = 0; i < kDensityLabelCount; ++i) {
        TextLabel& label = densityLabels_[i];
        if (i >= count) {
            label.SetWindow(nullptr);
            continue;
        }
        // One character is enough for up to nine labels: index 0 gives 1 and index 8 gives 9.
        const wchar_t number[2] = {static_cast<wchar_t>(L'1' + i), L'\0'};
        label.SetWindow(Item(first + i));
        label.SetText(number);
        label.SetStockFont(SharedFont(sheetFont_));
        label.SetFormat(kRasterCentred);
        label.SetColours(kRasterBlack, kMiniPageBackground);
        ShowControl(label.Window(), true);
    }
    SliderSetRange(densitySlider_.Window(), 0, count - 1);
}

// Marks the label at the current position in white on red and gives the others their plain colours
// back. Has to run after BuildDensityLabels, which sets the plain colours on all attached labels.
void RasterPage::ColorDensityLabels() {
    const int position = densityPosition_;
    for (int i = 0; i < kDensityLabelCount; ++i) {
        TextLabel& label = densityLabels_[i];
        if (label.Window() == nullptr) continue;
        if (i == position)
            label.SetColours(kRasterWhite, kDensityMark);
        else
            label.SetColours(kRasterBlack, kMiniPageBackground);
        ::InvalidateRect(label.Window(), nullptr, TRUE);
    }
}

void RasterPage::UpdateConfigureVisibility(int printMode) {
    ShowControl(configure_.GetHandle(), PrintModeHasDialog(printMode));
}

// The normal bitmap also fills the disabled slot, so the picture looks the same in both states.
void RasterPage::UpdateDirectionPicture() {
    const DirectionPicture p = DirectionPictureOf(direction_);
    directionPicture_.SetBitmaps({p.normal, p.pressed, p.hover, 0, p.normal});
    ::InvalidateRect(directionPicture_.GetHandle(), nullptr, TRUE);
}

void RasterPage::UpdateDitherControls() {
    SetChecked(ditherRadios_[0], ditherType_ == kDitherHalftone);
    SetChecked(ditherRadios_[1], ditherType_ == kDitherErrorDiffusion);
    SetChecked(ditherRadios_[2], ditherType_ == kDitherBlackAndWhite);
    DitherPicture p = {};
    // For a dither type without a picture, the bitmaps set earlier stay in place.
    if (DitherPictureOf(ditherType_, p))
        ditherPicture_.SetBitmaps({p.normal, p.normal, p.hover, 0, p.normal});
    ::InvalidateRect(ditherPicture_.GetHandle(), nullptr, TRUE);
}

// 3D and rubber stamp take no enhancement, so their two boxes are hidden and the sliders and
// fields disabled. The check marks are not touched, so going back to another mode brings the
// earlier choice back.
void RasterPage::UpdateEnhancementControls() {
    const int mode = CurrentPrintMode();
    const bool shaded = mode == kPrintMode3D || mode == kPrintModeRubberStamp;
    ShowControl(enableBox_, !shaded);
    ShowControl(texturizeBox_, !shaded);
    const bool enabled = IsChecked(enableBox_) && !shaded;
    EnableControl(texturizeBox_, enabled);
    for (SkinnedSlider* slider : {&contrastSlider_, &definitionSlider_, &densityValueSlider_})
        EnableControl(slider->Window(), enabled);
    for (HWND edit : {contrastEdit_, definitionEdit_, densityValueEdit_}) EnableControl(edit, enabled);
    // The texts come last, because WriteEnhancementText looks at whether the slider is enabled.
    for (int id : {IDC_RP_CONTRAST_SLIDER, IDC_RP_DEFINITION_SLIDER, IDC_RP_DENSITY_VALUE_SLIDER})
        WriteEnhancementText(id);
}

// Accepts the id of a slider or of its edit field, so scrolling and typing share the code that
// follows. Tuning answers null, as it has its own range and its own functions.
SkinnedSlider* RasterPage::EnhancementSlider(int controlId) {
    switch (controlId) {
    case IDC_RP_CONTRAST_SLIDER:
    case IDC_RP_CONTRAST: return &contrastSlider_;
    case IDC_RP_DEFINITION_SLIDER:
    case IDC_RP_DEFINITION: return &definitionSlider_;
    case IDC_RP_DENSITY_VALUE_SLIDER:
    case IDC_RP_DENSITY_VALUE: return &densityValueSlider_;
    default: return nullptr;
    }
}

void RasterPage::WriteEnhancementText(int slider) {
    SkinnedSlider* s = EnhancementSlider(slider);
    if (s == nullptr) return;
    const HWND edit = s == &contrastSlider_     ? contrastEdit_
                      : s == &definitionSlider_ ? definitionEdit_
                                                : densityValueEdit_;
    SetControlText(edit, EnhancementText(EnhancementValue(*s), ::IsWindowEnabled(s->Window()) != FALSE));
}

void RasterPage::WriteTuningText() { SetControlText(tuningEdit_, TuningText(tuning_)); }

// Takes a number typed into one of the three enhancement fields. If the text does not parse, the
// old value is kept, and rewriting the field replaces the bad text with it.
void RasterPage::TakeTypedEnhancement(int edit) {
    SkinnedSlider* s = EnhancementSlider(edit);
    if (s == nullptr) return;
    int32_t value = EnhancementValue(*s);
    if (ParseEnhancement(ControlText(::GetDlgItem(GetHandle(), edit)), value)) SetEnhancement(*s, value);
    WriteEnhancementText(edit);
    ::InvalidateRect(s->Window(), nullptr, TRUE);
}

// Keeps the position in the member and moves the thumb to match. Density changes should go through
// here, because drawing, labels and StoreValues read the member and not the slider.
void RasterPage::SetDensityPosition(int position) {
    densityPosition_ = position;
    SliderSetPos(densitySlider_.Window(), position);
}

void RasterPage::SetTuning(int32_t value) {
    tuning_ = value;
    SliderSetPos(tuningSlider_.Window(), value);
}

// Returns a reference to the member behind a slider, so SetEnhancement can assign through it.
// Anything other than contrast or definition ends up at densityValue_, so the tuning slider must
// not be passed in.
int32_t& RasterPage::EnhancementValue(const SkinnedSlider& slider) {
    if (&slider == &contrastSlider_) return contrast_;
    if (&slider == &definitionSlider_) return definition_;
    return densityValue_;
}

void RasterPage::SetEnhancement(const SkinnedSlider& slider, int32_t value) {
    EnhancementValue(slider) = value;
    SliderSetPos(slider.Window(), value);
}

// As with the enhancement fields, text that does not parse is replaced by the present value.
void RasterPage::TakeTypedTuning() {
    int32_t value = tuning_;
    if (ParseTuning(ControlText(tuningEdit_), value)) SetTuning(value);
    WriteTuningText();
}

// Loads all controls from the block and drops edits that StoreValues has not yet written. Does
// nothing until the page is initialised, since the controls do not exist before that.
void RasterPage::Refresh() {
    if (!Initialised()) return;
    // The old code has no entry in the combo, so it is replaced in the block itself before the
    // search below. If no entry matches, the combo keeps its selection.
    if (block_->PrintMode == static_cast<uint32_t>(kPrintModeOldNormal)) block_->PrintMode = kPrintModeNormal;
    const int count = static_cast<int>(::SendMessageW(printModeCombo_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (::SendMessageW(printModeCombo_, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
            static_cast<LRESULT>(block_->PrintMode)) {
            ::SendMessageW(printModeCombo_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
    UpdateConfigureVisibility(static_cast<int>(block_->PrintMode));

    SetChecked(twinbeamBox_, TwinbeamOn());
    // The labels come before the position because BuildDensityLabels also sets the slider's range,
    // which differs with Twinbeam.
    BuildDensityLabels();
    SetDensityPosition(DensityPosition(block_->ImageDensity));
    ::InvalidateRect(qualityPicture_.GetHandle(), nullptr, TRUE);
    ::InvalidateRect(throughputPicture_.GetHandle(), nullptr, TRUE);
    ColorDensityLabels();

    direction_ = block_->PrintDir;
    UpdateDirectionPicture();
    ditherType_ = static_cast<int32_t>(block_->DitherType);
    UpdateDitherControls();

    SetChecked(enableBox_, block_->Enhanced != 0);
    SetChecked(texturizeBox_, block_->Texture != 0);
    SetEnhancement(contrastSlider_, block_->Contrast);
    SetEnhancement(definitionSlider_, block_->Definition);
    SetEnhancement(densityValueSlider_, block_->Density);
    // Has to follow both the combo selection above, from which it reads the mode, and the three
    // values, which it writes out as text.
    UpdateEnhancementControls();

    SetTuning(block_->MechTweak);
    WriteTuningText();
}

// Writes the members and check boxes to the block. Print mode, density, direction, dither type and
// tuning are tested first, and one that fails its test leaves the block's old value standing.
void RasterPage::StoreValues() {
    if (!Initialised()) return;
    const int mode = CurrentPrintMode();
    if (IsStoredPrintMode(mode)) block_->PrintMode = static_cast<uint32_t>(mode);
    uint32_t density = 0;
    // The slider position is translated to the density code for the present Twinbeam state; the
    // same position can mean another code in the other state.
    if (DensityCodeAt(densityPosition_, TwinbeamOn(), density)) block_->ImageDensity = density;
    if (IsStoredDirection(direction_)) block_->PrintDir = direction_;
    if (ditherType_ >= kDitherErrorDiffusion && ditherType_ <= kDitherBlackAndWhite)
        block_->DitherType = static_cast<uint32_t>(ditherType_);
    block_->Enhanced = IsChecked(enableBox_) ? 1 : 0;
    block_->Contrast = contrast_;
    block_->Definition = definition_;
    block_->Density = densityValue_;
    block_->Texture = IsChecked(texturizeBox_) ? 1 : 0;
    if (tuning_ >= -kTuningLimit && tuning_ <= kTuningLimit) block_->MechTweak = tuning_;
}

// The block is updated before the message goes out, because SendMessage returns only after the
// receiver has acted on it.
void RasterPage::OnPrintModeSelected() {
    SelectPrintMode(*block_, CurrentPrintMode());
    // The Manual Control page re-applies the print mode to its pen table.
    ::SendMessageW(MiniSheet(), kMiniSheetChanged, 0, 0);
}

// The hover look is cleared before the modal dialog opens, as the dialog may keep the button from
// noticing that the mouse has left. The dialog works directly on the block, so a change needs
// nothing more here than enabling Apply.
void RasterPage::OpenModeDialog() {
    configure_.ClearHover();
    const int mode = CurrentPrintMode();
    if (!PrintModeHasDialog(mode)) return;
    if (OpenRasterConfigure(GetHandle(), *block_, mode) == ConfigureResult::Changed) EnableApply();
}

// Switches between the two density scales and carries the chosen density over. The slider's
// position becomes a code first, so position 2 is passed as kDensityCodeBase + 2, and
// TwinbeamDensity answers with the code for the new state.
void RasterPage::SetTwinbeam() {
    const bool on = IsChecked(twinbeamBox_);
    // If the box already agrees with the block, the density is not converted a second time.
    if (on != TwinbeamOn()) {
        block_->ImageDensity =
            TwinbeamDensity(on, static_cast<uint32_t>(densityPosition_) + kDensityCodeBase);
        block_->Twinbeam = on ? 1 : 0;
    }
    ::InvalidateRect(qualityPicture_.GetHandle(), nullptr, TRUE);
    ::InvalidateRect(throughputPicture_.GetHandle(), nullptr, TRUE);
    // These steps need the new Twinbeam value in the block: the labels set the range, the position
    // is found from the new density, and the colours follow the position.
    BuildDensityLabels();
    SetDensityPosition(DensityPosition(block_->ImageDensity));
    ColorDensityLabels();
}

// Answers 1 for the controls handled here, including their notifications that need no action, and
// 0 for other ids. The cases change a member or the block first, then update the dependent
// controls, and enable Apply last.
INT_PTR RasterPage::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const bool click = code == BN_CLICKED;
    switch (id) {
    case IDC_RP_PRINT_MODE:
        if (code == CBN_DROPDOWN) {
            // The dropped list would cover them.
            ShowControl(configure_.GetHandle(), false);
            ShowControl(Item(IDC_RP_DENSITY_CAPTION), false);
            return 1;
        }
        // CBN_CLOSEUP arrives whether or not a choice was made, so what the open list had hidden
        // comes back in either case.
        if (code == CBN_CLOSEUP) {
            UpdateConfigureVisibility(CurrentPrintMode());
            ShowControl(Item(IDC_RP_DENSITY_CAPTION), true);
            return 1;
        }
        // Sent when the user accepts an entry, so leaving the list without a choice does not touch
        // the block.
        if (code == CBN_SELENDOK) {
            UpdateConfigureVisibility(CurrentPrintMode());
            UpdateEnhancementControls();
            OnPrintModeSelected();
            EnableApply();
        }
        return 1;
    case IDC_RP_DIRECTION:
        if (!click || !DriverModeOn()) return 1;
        direction_ = OtherDirection(direction_);
        UpdateDirectionPicture();
        EnableApply();
        return 1;
    case IDC_RP_HALFTONE:
    case IDC_RP_ERROR_DIFFUSION:
    case IDC_RP_BLACK_AND_WHITE:
        if (!click) return 1;
        // The type is read from the buttons' check marks, not from the id that was clicked. If
        // none is checked, ditherType_ stays as it was.
        if (IsChecked(ditherRadios_[0]))
            ditherType_ = kDitherHalftone;
        else if (IsChecked(ditherRadios_[1]))
            ditherType_ = kDitherErrorDiffusion;
        else if (IsChecked(ditherRadios_[2]))
            ditherType_ = kDitherBlackAndWhite;
        UpdateDitherControls();
        EnableApply();
        return 1;
    case IDC_RP_DITHER:
        // SetupControls does not disable this picture when DriverModeOn is false, so this test is
        // what keeps a click from changing the dithering then.
        if (!click || !DriverModeOn()) return 1;
        ditherType_ = NextDitherType(ditherType_);
        UpdateDitherControls();
        EnableApply();
        return 1;
    case IDC_RP_CONTRAST:
    case IDC_RP_DEFINITION:
    case IDC_RP_DENSITY_VALUE:
        // Typed text is taken when the field loses the focus, so a half-typed number is not parsed
        // or overwritten.
        if (code != EN_KILLFOCUS) return 1;
        TakeTypedEnhancement(id);
        EnableApply();
        return 1;
    case IDC_RP_TUNING:
        if (code != EN_KILLFOCUS) return 1;
        TakeTypedTuning();
        EnableApply();
        return 1;
    case IDC_RP_ENABLE:
        UpdateEnhancementControls();
        EnableApply();
        return 1;
    case IDC_RP_CONFIGURE: OpenModeDialog(); return 1;
    case IDC_RP_TWINBEAM:
        if (!click || !DriverModeOn()) return 1;
        SetTwinbeam();
        EnableApply();
        return 1;
    default: return 0;
    }
}

// Handles the density slider's arrows, track and thumb. A released thumb gives the position
// directly, clamped to the scale: with a count of 5, a reported 7 becomes 4 and -1 becomes 0.
// Other codes go through StepDensity.
void RasterPage::ScrollDensity(int code, int dropped) {
    if (code == kScrollThumbReleased) {
        // The thumb was let go where the slider now reports it.
        SetDensityPosition(std::clamp(dropped, 0, DensityCount(TwinbeamOn()) - 1));
    } else {
        // Codes 2 and 3 are the page-left and page-right codes of Windows scroll messages. For
        // these the value under the cursor is passed along; for other codes the present position
        // stands in for it.
        const int atCursor = (code == 2 || code == 3) ? densitySlider_.ValueAtCursor() : densityPosition_;
        SetDensityPosition(StepDensity(code, densityPosition_, atCursor, TwinbeamOn()));
    }
    ::InvalidateRect(qualityPicture_.GetHandle(), nullptr, TRUE);
    ::InvalidateRect(throughputPicture_.GetHandle(), nullptr, TRUE);
    ColorDensityLabels();
}

// A released thumb sets the value directly, other codes step from the present one. The text field
// is found through the slider's control id.
void RasterPage::ScrollEnhancement(SkinnedSlider& slider, int code, int dropped) {
    if (code == kScrollThumbReleased)
        SetEnhancement(slider, std::clamp(dropped, 0, kEnhancementMax));
    else
        SetEnhancement(slider, StepEnhancement(code, EnhancementValue(slider)));
    WriteEnhancementText(::GetDlgCtrlID(slider.Window()));
}

void RasterPage::ScrollTuning(int code, int dropped) {
    if (code == kScrollThumbReleased)
        SetTuning(std::clamp(dropped, -kTuningLimit, kTuningLimit));
    else
        SetTuning(StepTuning(code, tuning_));
    WriteTuningText();
}

// Sends a scroll message to the handler of the slider it came from. Messages without a slider
// window, or from an unknown one, answer 0 and do not enable Apply.
INT_PTR RasterPage::OnHScroll(WPARAM wParam, LPARAM lParam) {
    const int code = LOWORD(wParam);
    // The position the slider reports after the move, signed.
    const int dropped = static_cast<short>(HIWORD(wParam));
    const auto window = reinterpret_cast<HWND>(lParam);
    if (window == nullptr) return 0;
    if (code == kScrollThumbTrack) return 1;
    if (window == densitySlider_.Window()) {
        ScrollDensity(code, dropped);
    } else if (window == tuningSlider_.Window()) {
        ScrollTuning(code, dropped);
    } else if (SkinnedSlider* slider = EnhancementSlider(::GetDlgCtrlID(window));
               slider != nullptr && slider->Window() == window) {
        ScrollEnhancement(*slider, code, dropped);
    } else {
        return 0;
    }
    EnableApply();
    return 1;
}

// Chooses the picture at paint time from the density position and Twinbeam state, so callers need
// only invalidate the control after a change. The same bitmap goes into the normal and disabled
// slots, so a locked page still shows the current density.
void RasterPage::DrawDensityPicture(OwnerDrawButton& picture, const DRAWITEMSTRUCT* item, bool quality) {
    const int position = densityPosition_;
    const int bitmap =
        quality ? QualityBitmap(position, TwinbeamOn()) : ThroughputBitmap(position, TwinbeamOn());
    if (bitmap == 0) {
        FillLight(item);
        return;
    }
    picture.SetDisabledBitmap(bitmap);
    picture.SetNormalBitmap(bitmap);
    picture.DrawItem(item, false);
}

// Finds the painter by control id and answers 1 once something was drawn. The density labels are
// looked up separately at the end.
INT_PTR RasterPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (item == nullptr) return 0;
    switch (controlId) {
    case IDC_RP_DENSITY_SLIDER: DrawSliderPart(densitySlider_, item); return 1;
    case IDC_RP_CONTRAST_SLIDER: DrawSliderPart(contrastSlider_, item); return 1;
    case IDC_RP_DEFINITION_SLIDER: DrawSliderPart(definitionSlider_, item); return 1;
    case IDC_RP_DENSITY_VALUE_SLIDER: DrawSliderPart(densityValueSlider_, item); return 1;
    case IDC_RP_TUNING_SLIDER: DrawSliderPart(tuningSlider_, item); return 1;
    case IDC_RP_QUALITY: DrawDensityPicture(qualityPicture_, item, true); return 1;
    case IDC_RP_THROUGHPUT: DrawDensityPicture(throughputPicture_, item, false); return 1;
    case IDC_RP_PRINT_MODE_CAPTION: printModeCaption_.Draw(item); return 1;
    case IDC_RP_QUALITY_CAPTION: qualityCaption_.Draw(item); return 1;
    case IDC_RP_THROUGHPUT_CAPTION: throughputCaption_.Draw(item); return 1;
    case IDC_RP_DIRECTION_CAPTION: directionCaption_.Draw(item); return 1;
    case IDC_RP_DITHER_CAPTION: ditherCaption_.Draw(item); return 1;
    case IDC_RP_ENHANCEMENT_CAPTION: enhancementCaption_.Draw(item); return 1;
    case IDC_RP_CONTRAST_CAPTION: contrastCaption_.Draw(item); return 1;
    case IDC_RP_DEFINITION_CAPTION: definitionCaption_.Draw(item); return 1;
    case IDC_RP_DENSITY_VALUE_CAPTION: densityValueCaption_.Draw(item); return 1;
    case IDC_RP_TUNING_CAPTION: tuningCaption_.Draw(item); return 1;
    case IDC_RP_DENSITY_CAPTION: densityCaption_.Draw(item); return 1;
    case IDC_RP_DIRECTION:
        if (!DriverModeOn()) {
            // Disabled from the control panel, yet shown as it is.
            DRAWITEMSTRUCT normal = *item;
            normal.itemState = 0;
            directionPicture_.DrawItem(&normal, false);
            return 1;
        }
        directionPicture_.DrawItem(item, false);
        return 1;
    case IDC_RP_DITHER: ditherPicture_.DrawItem(item, false); return 1;
    case IDC_RP_CONFIGURE: configure_.DrawItem(item, false); return 1;
    default: break;
    }
    // The labels are matched by window and not by id, because the same objects move between two
    // rows of ids. Detached labels have no window and are passed over.
    for (const TextLabel& label : densityLabels_) {
        if (label.Window() != nullptr && label.Window() == item->hwndItem) {
            label.Draw(item);
            return 1;
        }
    }
    return 0;
}

// Check boxes and radio buttons ask for their colours through the button message, so they get the
// same answer as static text.
INT_PTR RasterPage::OnCtlColorBtn(HDC dc, HWND window) { return OnCtlColorStatic(dc, window); }

}  // namespace klv::zrvgui
