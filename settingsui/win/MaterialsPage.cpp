/*
 * Shows a page of the printer settings sheet where the operator picks a category and a material
 * and adjusts thickness, intensities, air and fixture. The settings block and the materials source
 * feed the page's members, the members feed the controls, and ApplyMaterial carries the members
 * back into the block. Event handlers open the source, run the loading steps and close it again,
 * so the helpers in between expect it open. The page keeps thickness and fixture height in mils,
 * the material record keeps microns, and the rotary circumference is in tenths of a millimetre. A
 * material code of 0 means that no material is chosen, and UpdateEnabling then turns the dependent
 * controls off.
 */
#include "settingsui/win/MaterialsPage.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "Control/panel/settings/SettingsFile.h"
#include "common/framework/Numeric.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/materials/DatabaseText.h"
#include "common/materials/PowerClasses.h"
#include "settingsui/core/LibrarySettings.h"
#include "settingsui/core/MaterialApply.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/PageRules.h"
#include "settingsui/core/SettingsUnits.h"
#include "settingsui/win/LibrarySession.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/MaterialEditDialog.h"
#include "settingsui/win/RubberStampDialog.h"
#include "settingsui/win/ZrvGuiIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace {

constexpr int kListFontHeight = 22;
// Counts the terminator, so at most 1023 characters of the notes box are read back.
constexpr int kNotesChars = 1024;
constexpr int kLengthBoxChars = 8;            // 7 characters and the terminator
constexpr uint32_t kMinRotaryDiameter = 102;  // mils
constexpr uint32_t kMaxRotaryDiameter = 9000;
constexpr double kPi = 3.14159265358979323846;
// The fixture codes are also the indexes of the fixture combo's entries: 0 is none, 1 rotary and 2
// custom. SetupControls must add the strings in that order.
constexpr int32_t kFixtureRotary = 1;
constexpr int32_t kFixtureCustom = 2;
constexpr int32_t kFamilyCompact = 2;
constexpr int32_t kFamilyZrv = 3;
// The same value as SB_LINEUP, which an up-down control's parent gets in the low word of
// WM_VSCROLL.
constexpr int kSpinUp = 0;                 // a spinner's upper arrow, StepLength's code for a click up
constexpr int kThumbTrack = 5;             // a slider's code while its thumb is dragged
constexpr int32_t kNoCategoriesText = 71;  // the text database's resource string
constexpr int32_t kThicknessMissingText = 44;
constexpr int32_t kThicknessMissingCaption = 70;
constexpr COLORREF kListTextColour = 0xFF0000;  // blue
constexpr COLORREF kMarkingColour = 0xFF0000;
// A COLORREF holds blue, green and red from the high byte down, so 0xC0 is a dark red and 0xFF0000
// above is a pure blue.
constexpr COLORREF kCuttingColour = 0xC0;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;
constexpr int kAirRows = 3;
// Raster, vector marking, vector cutting: their air controls and pen.
constexpr struct {
    int slider, value, check, pen;
} kAir[kAirRows] = {
    {IDC_MP_AIR_RASTER_SLIDER, IDC_MP_AIR_RASTER_VALUE, IDC_MP_AIR_RASTER_CHECK, kRasterPen},
    {IDC_MP_AIR_MARK_SLIDER, IDC_MP_AIR_MARK_VALUE, IDC_MP_AIR_MARK_CHECK, kVectorMarkPen},
    {IDC_MP_AIR_CUT_SLIDER, IDC_MP_AIR_CUT_VALUE, IDC_MP_AIR_CUT_CHECK, kVectorCutPen},
};
// The rows are raster, marking, cutting. ShowIntensities and OnHScroll pair them by index with
// arrays of the record's values, so a new order here needs the same order there.
constexpr struct {
    int slider, value;
} kIntensity[3] = {
    {IDC_MP_RASTER_SLIDER, IDC_MP_RASTER_VALUE},
    {IDC_MP_MARK_SLIDER, IDC_MP_MARK_VALUE},
    {IDC_MP_CUT_SLIDER, IDC_MP_CUT_VALUE},
};
constexpr struct {
    int id;
    uint32_t text;
} kCaptions[] = {
    {IDC_MP_CATEGORY_CAPTION, IDS_ZG_CATEGORY},
    {IDC_MP_MATERIAL_CAPTION, IDS_ZG_MATERIAL},
    {IDC_MP_THICKNESS_CAPTION, IDS_ZG_MATERIAL_THICKNESS},
    {IDC_MP_UNITS_CAPTION, IDS_ZG_UNITS},
    {IDC_MP_METRIC, IDS_ZG_METRIC},
    {IDC_MP_INCHES, IDS_ZG_INCHES},
    {IDC_MP_FIXTURE_CAPTION, IDS_ZG_FIXTURE_TYPE},
    {IDC_MP_TWINBEAM, IDS_ZG_TWINBEAM},
    {IDC_MP_INTENSITY_CAPTION, IDS_ZG_INTENSITY},
    {IDC_MP_RASTER_CAPTION, IDS_ZG_RASTER},
    {IDC_MP_MARK_CAPTION, IDS_ZG_VECTOR_MARKING},
    {IDC_MP_CUT_CAPTION, IDS_ZG_VECTOR_CUTTING},
    {IDC_MP_AIR_CAPTION, IDS_ZG_AIR_ASSIST},
    {IDC_MP_AIR_RASTER_CAPTION, IDS_ZG_RASTER},
    {IDC_MP_AIR_MARK_CAPTION, IDS_ZG_VECTOR_MARKING},
    {IDC_MP_AIR_CUT_CAPTION, IDS_ZG_VECTOR_CUTTING},
    {IDC_MP_LASER_CAPTION, IDS_ZG_WHICH_LASER},
};
// The complete air group, frame and captions included, shown or hidden as one by SetupControls.
constexpr int kAirControls[] = {
    IDC_MP_AIR_FRAME,        IDC_MP_AIR_CAPTION,      IDC_MP_AIR_RASTER_CAPTION, IDC_MP_AIR_RASTER_SLIDER,
    IDC_MP_AIR_RASTER_VALUE, IDC_MP_AIR_RASTER_CHECK, IDC_MP_AIR_MARK_CAPTION,   IDC_MP_AIR_MARK_SLIDER,
    IDC_MP_AIR_MARK_VALUE,   IDC_MP_AIR_MARK_CHECK,   IDC_MP_AIR_CUT_CAPTION,    IDC_MP_AIR_CUT_SLIDER,
    IDC_MP_AIR_CUT_VALUE,    IDC_MP_AIR_CUT_CHECK,
};
constexpr int kLaserControls[] = {IDC_MP_LASER_CAPTION, IDC_MP_LASER_TOP, IDC_MP_LASER_BOTTOM};

// Both conversions copy unit by unit. A wchar_t is 16 bits wide on Windows, so surrogate pairs
// pass through unchanged.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
std::u16string Narrow16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// The limit counts the terminator: with 8, at most 7 characters come back. The buffer is cut to
// the length reported, so an empty box, or a window that can't be read, gives an empty string.
std::wstring WindowText(HWND window, int limit) {
    std::wstring text(static_cast<size_t>(limit), L'\0');
    const int length = ::GetWindowTextW(window, text.data(), limit);
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

// What ReadSetting returns is the result; the fallback goes in through a local copy, and the
// caller's constant is never touched.
int32_t Setting(const char16_t* key, int32_t fallback) {
    int32_t value = fallback;
    return ReadSetting(key, value);
}

void ShowItem(HWND window, bool show) { ::ShowWindow(window, show ? SW_SHOW : SW_HIDE); }

}  // namespace

// The order of the tests matters. A compact model gets the wizard template only while wizardOnly
// is not 0, otherwise the compact one; a model of the kFamilyZrv family is tested for twinbeam
// before the lasers template takes the rest of that family. SetupControls later hides controls by
// the template chosen here.
int MaterialsPageTemplate(int32_t modelCode, int32_t wizardOnly) {
    const int32_t family = ModelFamily(modelCode);
    if (family == kFamilyCompact && wizardOnly != 0) return IDD_MATERIALS_WIZARD;
    if (family == kFamilyCompact || modelCode == 5 || modelCode == 6) return IDD_MATERIALS_COMPACT;
    if (family == kFamilyZrv && IsTwinbeamModel(modelCode, Setting(kTwinbeamKey, 0)))
        return IDD_MATERIALS_TWINBEAM;
    if (family == kFamilyZrv || modelCode == 25 || modelCode == 26) return IDD_MATERIALS_LASERS;
    return IDD_MATERIALS_PLAIN;
}

// The base class needs the template before any member exists, so it is worked out from the
// parameter and not from modelCode_. With no wizard setting stored the fallback is 1, which leads
// a compact model to the wizard template.
MaterialsPage::MaterialsPage(PrinterSettings* block, HFONT* sheetFont, int32_t modelCode,
                             MaterialsSource& materials)
    : PrinterPropPage(block, MaterialsPageTemplate(modelCode, Setting(kWizardOnlyKey, 1)))
    , sheetFont_(sheetFont)
    , materials_(materials)
    , modelCode_(modelCode)
    , letter_(static_cast<char>(PowerSettingsModelLetter(modelCode)))
    , dualLaser_(ModelFamily(modelCode) == kFamilyZrv || modelCode == 25 || modelCode == 26)
    , family1_(ModelFamily(modelCode) == 1) {
    initMaterial(record_);
    const int32_t family = ModelFamily(modelCode);
    // Air controls need both a model family that can have them and the setting. ApplyMaterial
    // tests the same flag, so the pens' air fields stay untouched where the controls are not
    // shown.
    airShown_ = (family == 1 || family == kFamilyZrv) && Setting(kAirAssistKey, 0) != 0;
    // Owned by the page: WM_SETFONT doesn't hand a font over to the list boxes, so the destructor
    // deletes it.
    listFont_ = ::CreateFontW(kListFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH,
                              L"Arial");
}

MaterialsPage::~MaterialsPage() {
    // The source is only borrowed. It is closed here when this page was set up and it is still
    // open; a page that was never displayed leaves it as it is.
    if (setUp_ && materials_.IsOpen()) materials_.Close();
    if (listFont_ != nullptr) ::DeleteObject(listFont_);
}

void MaterialsPage::SetupTabButton() {
    StretchButton& tab = TabButton();
    tab.SetNormalParts(IDB_ZG_TAB_LEFT, IDB_ZG_TAB_RIGHT, IDB_ZG_TAB_MIDDLE, 0);
    tab.SetPressedParts(IDB_ZG_TAB_PRESSED_LEFT, IDB_ZG_TAB_PRESSED_RIGHT, IDB_ZG_TAB_PRESSED_MIDDLE, 0);
    tab.SetHoverParts(IDB_ZG_TAB_HOVER_LEFT, IDB_ZG_TAB_HOVER_RIGHT, IDB_ZG_TAB_HOVER_MIDDLE, 0);
    // Disabled uses the same three bitmaps as normal.
    tab.SetDisabledParts(IDB_ZG_TAB_LEFT, IDB_ZG_TAB_RIGHT, IDB_ZG_TAB_MIDDLE, 0);
    tab.SetCaption(IDS_ZG_MATERIALS_DATABASE, nullptr);
}

// Opens the source only if it is closed, and gives true when it can be read. It doesn't tell the
// caller which of the two happened; a helper that may run inside another reading has to look at
// IsOpen first, as SelectMaterialInList does.
bool MaterialsPage::Opened() { return materials_.IsOpen() || materials_.Open(); }

// Runs once, from OnSetActive. The controls are dressed and hidden by template first, then filled
// from the block, and the driver test at the end has the last word on the fixture controls.
void MaterialsPage::SetupControls() {
    const HWND page = GetHandle();
    for (const auto& caption : kCaptions)
        ::SetDlgItemTextW(page, caption.id, LibraryText(caption.text).c_str());
    for (const int list : {IDC_MP_CATEGORIES, IDC_MP_MATERIALS})
        ::SendMessageW(Item(list), WM_SETFONT, reinterpret_cast<WPARAM>(listFont_), TRUE);
    // The sheet's font is reached through a pointer to its handle, so a font created after this
    // page's constructor is still found. If either the pointer or the handle is null, these
    // controls keep the font of the template.
    if (sheetFont_ != nullptr && *sheetFont_ != nullptr)
        for (const int id :
             {IDC_MP_METRIC, IDC_MP_INCHES, IDC_MP_FIXTURE, IDC_MP_TWINBEAM, IDC_MP_FIXTURE_VALUE_CAPTION})
            ::SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(*sheetFont_), TRUE);
    const HWND fixture = Item(IDC_MP_FIXTURE);
    // Added in the order of the fixture codes, because CB_GETCURSEL is stored directly as fixture_
    // and CB_SETCURSEL gets fixture_ back.
    for (const uint32_t text : {IDS_ZG_NONE, IDS_ZG_ROTARY, IDS_ZG_CUSTOM})
        ::SendMessageW(fixture, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LibraryText(text).c_str()));
    const ButtonBitmaps small = {IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_PRESSED, IDB_ZG_SMALL_HOVER, 0,
                                 IDB_ZG_SMALL_DISABLED};
    edit_.Attach(page, IDC_MP_EDIT);
    edit_.SetBitmaps(small);
    edit_.SetCaption(IDS_ZG_EDIT, nullptr);
    new_.Attach(page, IDC_MP_NEW);
    new_.SetBitmaps(small);
    new_.SetCaption(IDS_ZG_NEW, nullptr);
    edit_.Enable(FALSE);  // until a material is chosen
    ::SendMessageW(Item(IDC_MP_CODE), EM_LIMITTEXT, 4, 0);
    sliders_.Attach(page);

    const int templateId = TemplateId();
    if (templateId == IDD_MATERIALS_WIZARD)
        for (const int id : {IDC_MP_CODE, IDC_MP_MATERIAL_CAPTION, IDC_MP_EDIT, IDC_MP_NEW})
            ShowItem(Item(id), false);
    if (templateId != IDD_MATERIALS_TWINBEAM) ShowItem(Item(IDC_MP_TWINBEAM), false);
    if (templateId != IDD_MATERIALS_LASERS && templateId != IDD_MATERIALS_TWINBEAM)
        for (const int id : kLaserControls) ShowItem(Item(id), false);
    // The compact and wizard templates never show air, whatever the setting says.
    const bool airPossible = templateId != IDD_MATERIALS_COMPACT && templateId != IDD_MATERIALS_WIZARD;
    for (const int id : kAirControls) ShowItem(Item(id), airPossible && airShown_);

    // Retail mode disables the fixture and twinbeam controls and hides the fixture value. The flag
    // is kept because UpdateFixtureControls would otherwise show the value again, and because
    // FinalApply accepts a thickness of 0 in this mode.
    retail_ = IsRetailMode(kRetailMaterialsPage);
    if (retail_) {
        for (const int id : {IDC_MP_FIXTURE, IDC_MP_FIXTURE_VALUE, IDC_MP_FIXTURE_SPIN, IDC_MP_TWINBEAM})
            ::EnableWindow(Item(id), FALSE);
        ShowItem(Item(IDC_MP_FIXTURE_VALUE), false);
        ShowItem(Item(IDC_MP_FIXTURE_SPIN), false);
    }
    if (IsTwinbeamModel(modelCode_, Setting(kTwinbeamKey, 0)))
        ::CheckDlgButton(page, IDC_MP_TWINBEAM, block_->Twinbeam != 0 ? BST_CHECKED : BST_UNCHECKED);
    else
        block_->Twinbeam = 0;
    if (Opened()) {
        // Taken before the load, since LoadFromSettings sets the unit buttons from it and every
        // length shown is formatted with it.
        metric_ = block_->MetricPage != 0;
        LoadFromSettings();
        RefreshAll();
        materials_.Close();
    }
    // Outside retail mode the fixture and twinbeam controls can be used only when the caller is
    // not the Control Panel.
    if (!retail_) {
        const BOOL driver = block_->DriverMode != kSettingsCallerControlPanel;
        for (const int id : {IDC_MP_FIXTURE, IDC_MP_FIXTURE_VALUE, IDC_MP_FIXTURE_SPIN, IDC_MP_TWINBEAM})
            ::EnableWindow(Item(id), driver);
    }
}

// Moves the block's values into the members. The code comes first because filling the lists
// depends on it: with 0 the material list is cleared, with any other value its category and row
// are looked for.
void MaterialsPage::LoadFromSettings() {
    record_.code = static_cast<int32_t>(block_->MaterialCode);
    if (materials_.IsOpen()) {
        materials_.ReadMaterialCategory(record_.code, category_);
        FillCategories();
        SelectCategoryMaterials();
    }
    // Models without a choice of lasers always work with the top one.
    laser_ = dualLaser_ ? block_->Pens[kRasterPen].Laser : kLaserTop;
    // A pen keeps air as one packed field. It is split here into a kind (0 off, 1 air, 2 gas) and
    // a slider position, and ApplyMaterial packs the two again.
    for (int row = 0; row < kAirRows; ++row) {
        airKind_[row] = AirKindOf(block_->Pens[kAir[row].pen].AirAssist);
        airPosition_[row] = AirPositionOf(block_->Pens[kAir[row].pen].AirAssist);
    }
    ::CheckRadioButton(GetHandle(), IDC_MP_METRIC, IDC_MP_INCHES, metric_ ? IDC_MP_METRIC : IDC_MP_INCHES);
    // Finding the material above has already refreshed the page with the earlier fixture and air
    // values. The callers' RefreshAll after this method is what shows the ones read here.
    fixture_ = static_cast<int32_t>(block_->FixtureType);
    ::SendMessageW(Item(IDC_MP_FIXTURE), CB_SETCURSEL, static_cast<WPARAM>(fixture_), 0);
    customHeight_ = block_->CustomHeightMils;
    circumference_ = block_->RotorCircumference;
}

// Rebuilds the list box and categories_ together. Needs the source open; the material list is not
// filled here, so callers go on with SelectCategoryMaterials.
void MaterialsPage::FillCategories() {
    const HWND list = Item(IDC_MP_CATEGORIES);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    categories_.clear();
    materials_.ReadCategories(Language(), categories_);
    for (const NameEntry& entry : categories_) {
        const std::wstring name = Wide(Utf8ToWide(entry.name));
        const LRESULT item = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The index comes from LB_ADDSTRING, not from a counter, because a sorted list box may
        // insert the row anywhere. A row that could not be added gets no data.
        if (item >= 0) ::SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(item), entry.id);
    }
    // The row added here is only a message and has no category id. Code that uses the selected row
    // therefore also tests categories_.empty(), or this text would pass for a category.
    if (categories_.empty()) {
        const std::wstring none = Wide(materials_.ReadResourceString(Language(), kNoCategoriesText));
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
    }
    SelectCurrentCategory();
}

// Finds the row whose item data is category_, so category_ must be current. LB_SETCURSEL sends no
// LBN_SELCHANGE, hence the caller has to fill the material list itself. Without a material the
// list of materials is emptied instead.
void MaterialsPage::SelectCurrentCategory() {
    const HWND list = Item(IDC_MP_CATEGORIES);
    if (record_.code != 0) {
        const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT item = 0; item < count && !categories_.empty(); ++item)
            if (::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(item), 0) == category_)
                ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
        return;
    }
    ClearMaterialList();
}

void MaterialsPage::ClearMaterialList() {
    // The heading is replaced only when no category row is selected; a selected category keeps its
    // name although its materials are cleared.
    if (::SendMessageW(Item(IDC_MP_CATEGORIES), LB_GETCURSEL, 0, 0) == LB_ERR)
        ::SetDlgItemTextW(GetHandle(), IDC_MP_CATEGORY_NAME, LibraryText(IDS_ZG_NO_CATEGORY).c_str());
    record_.code = 0;
    ::SendMessageW(Item(IDC_MP_MATERIALS), LB_RESETCONTENT, 0, 0);
    ::EnableWindow(Item(IDC_MP_MATERIALS), FALSE);
    // Must follow the reset of the code, which is what UpdateEnabling looks at.
    UpdateEnabling();
}

// Takes the selected row as the current category, fills the material list and then tries to find
// the current material in it. If found, that material is loaded again from the source, so edits
// held only in record_ are replaced.
void MaterialsPage::SelectCategoryMaterials() {
    const HWND list = Item(IDC_MP_CATEGORIES);
    LRESULT selected = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR || categories_.empty()) {
        ClearMaterialList();
        return;
    }
    if (selected >= ::SendMessageW(list, LB_GETCOUNT, 0, 0)) selected = 0;
    const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
    // LB_GETTEXTLEN doesn't count the terminator that LB_GETTEXT writes, hence one more: a
    // 5-character name needs 6. On an error the length is negative and a single zero character
    // remains.
    std::wstring name(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name.data()));
    ::SetDlgItemTextW(GetHandle(), IDC_MP_CATEGORY_NAME, name.c_str());
    const auto category =
        static_cast<int32_t>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    category_ = category;
    const HWND materials = Item(IDC_MP_MATERIALS);
    ::SendMessageW(materials, LB_RESETCONTENT, 0, 0);
    NameList entries;
    materials_.ReadCategoryMaterials(category, Language(), entries);
    for (const NameEntry& entry : entries) {
        const std::wstring text = Wide(Utf8ToWide(entry.name));
        const LRESULT item =
            ::SendMessageW(materials, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (item >= 0) ::SendMessageW(materials, LB_SETITEMDATA, static_cast<WPARAM>(item), entry.id);
    }
    ::EnableWindow(materials, entries.empty() ? FALSE : TRUE);
    // With code 0, or a code from another category, no row is selected and record_ stays as it
    // was.
    SelectMaterialInList(category, record_.code);
    UpdateEnabling();
}

void MaterialsPage::SelectMaterialInList(int32_t, int32_t code) {
    if (code == 0) return;
    // Callers may already have the source open for their own reading. It is closed at the end only
    // if it was closed on entry, otherwise the caller's next read would fail.
    const bool wasOpen = materials_.IsOpen();
    if (!Opened()) return;
    const HWND list = Item(IDC_MP_MATERIALS);
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT item = 0; item < count; ++item) {
        if (::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(item), 0) != code) continue;
        ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
        LoadSelectedMaterial();
        RefreshAll();
        break;
    }
    if (!wasOpen) materials_.Close();
}

// Also updates DualHeadInstalled in the block, which counts only for family 1. With two heads the
// set is looked up for half the power: a total of 100 watts uses the set for 50. The result
// depends on laser_, so a change of laser means loading the power values again.
int32_t MaterialsPage::PowerSetIndex() {
    const uint32_t watts = LaserWattsOr25(laser_, Setting(kPowerTopKey, 0), Setting(kPowerBottomKey, 0));
    block_->DualHeadInstalled = Setting(kDualHeadKey, 0) != 0 && family1_ ? 1 : 0;
    return powerSetOfPower(static_cast<int32_t>(block_->DualHeadInstalled != 0 ? watts / 2 : watts));
}

// Replaces record_ with the selected row's material. The stored values come first, then the power
// settings, then the user's own values over them; the thickness test and the display need the
// final result. If the load fails, code and category go to 0 and the page counts as having no
// material.
void MaterialsPage::LoadSelectedMaterial() {
    const HWND list = Item(IDC_MP_MATERIALS);
    const LRESULT selected = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) return;
    const auto code =
        static_cast<int32_t>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    const int32_t set = PowerSetIndex();
    if (!materials_.LoadMaterial(code, set, letter_, record_)) {
        record_.code = 0;
        category_ = 0;
        return;
    }
    record_.code = code;
    materials_.ReadMaterialCategory(code, category_);
    materials_.ReadPowerSettings(code, set, letter_, record_.power);
    GatherUserSettings();
    // A thickness that already exceeds the cut depth when it is loaded counts as accepted, so the
    // operator isn't asked about a value he has not touched.
    thicknessAccepted_ =
        ThicknessExceedsCutDepthMicrons(record_.MaterialThickness, record_.power.MaxCutDepth);
    // Microns become whole mils: 3175 / 25.4 gives 125. Zero and negative values give 0, which
    // also keeps the cast to unsigned from wrapping.
    thickness_ = record_.MaterialThickness <= 0
                     ? 0
                     : static_cast<uint32_t>(RoundToInt(record_.MaterialThickness / kMicronsPerMil));
    ShowIntensities();
    ShowLengthIn(IDC_MP_THICKNESS, thickness_);
}

// Reads the typed code into record_ and category_ only. The handler then selects the category and
// fills its list, and this loads the material in full, user values included. An empty box or an
// unknown code gives code 0.
void MaterialsPage::LookUpCode() {
    const std::wstring text = WindowText(Item(IDC_MP_CODE), kLengthBoxChars);
    if (text.empty()) {
        record_.code = 0;
        return;
    }
    unsigned code = 0;
    // Text that doesn't start with a number leaves the record alone, and the handler's ShowCode
    // puts the old code back in the box.
    if (std::swscanf(text.c_str(), L"%u", &code) != 1) return;
    if (!materials_.LoadMaterial(static_cast<int32_t>(code), PowerSetIndex(), letter_, record_)) {
        record_.code = 0;
        return;
    }
    record_.code = static_cast<int32_t>(code);
    materials_.ReadMaterialCategory(record_.code, category_);
    thicknessAccepted_ =
        ThicknessExceedsCutDepthMicrons(record_.MaterialThickness, record_.power.MaxCutDepth);
}

// Puts the user's values over the ones LoadMaterial delivered. For the Control Panel the first
// load takes them from the block instead, once, marked by userSettingsTaken_; later materials get
// their saved settings.
void MaterialsPage::GatherUserSettings() {
    if (block_->DriverMode == kSettingsCallerControlPanel && !userSettingsTaken_) {
        // The job's own values survive the page's first display.
        record_.MaterialThickness = RoundToInt(block_->MaterialThickness * kMicronsPerMil);
        // The block holds the adjustments as tenfold values and integer division drops the rest:
        // 250 becomes 25, 105 becomes 10.
        record_.RasterIntensity = block_->RastMarkingAdj / 10;
        record_.VectorMarkIntensity = block_->VectMarkingAdj / 10;
        record_.VectorCutIntensity = block_->VectCuttingAdj / 10;
        record_.ReductionWidth = static_cast<int32_t>(block_->ReductionWidth);
        userSettingsTaken_ = true;
        return;
    }
    if (!materials_.IsOpen()) return;
    // Cleared first, so that a value ReadUserSettings doesn't fill is 0 and not left over from
    // what was loaded before.
    record_.MaterialThickness = 0;
    record_.RasterIntensity = record_.VectorMarkIntensity = record_.VectorCutIntensity = 0;
    record_.ReductionWidth = 0;
    materials_.ReadUserSettings(record_.code, record_);
}

// The order counts at the end. UpdateEnabling blanks the thickness box when no material is chosen,
// so it comes after ShowLengthIn; ShowAir asks whether the air check boxes are enabled, so it
// comes after UpdateEnabling.
void MaterialsPage::RefreshAll() {
    DrawHeader(modelCode_, laser_, true, &materials_);
    ShowCode();
    ShowNotes();
    ShowLengthIn(IDC_MP_THICKNESS, thickness_);
    UpdateFixtureControls();
    UpdateLaserChecks();
    ShowIntensities();
    UpdateEnabling();
    ShowAir();
}

void MaterialsPage::ShowCode() {
    wchar_t text[16] = L"";
    if (record_.code != 0) std::swprintf(text, 16, L"%u", static_cast<unsigned>(record_.code));
    // Setting the text sends EN_CHANGE before the call returns. The flag makes OnCommand ignore
    // it; without it the page would look up its own output as a typed code.
    updatingText_ = true;
    ::SetDlgItemTextW(GetHandle(), IDC_MP_CODE, text);
    updatingText_ = false;
}

// With the source closed the text is empty, which clears the box and hides the icon.
void MaterialsPage::ShowNotes() {
    std::u16string notes;
    if (materials_.IsOpen()) materials_.ReadWarningText(record_.WarningFlags, Language(), notes);
    const std::wstring text = Wide(notes);
    // Equal text is not written again. A text longer than the 1023 characters read back never
    // compares equal and is set each time.
    if (WindowText(Item(IDC_MP_NOTES), kNotesChars) != text)
        ::SetDlgItemTextW(GetHandle(), IDC_MP_NOTES, text.c_str());
    ShowItem(Item(IDC_MP_NOTES_ICON), !text.empty());
}

// Keeps the selection across the new text, because setting the text moves the caret to the start
// and the operator may be typing in this box. The EN_CHANGE it causes is masked by updatingText_.
void MaterialsPage::ShowLengthIn(int box, uint32_t mils) {
    const HWND window = Item(box);
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    updatingText_ = true;
    ::SetWindowTextW(window, Wide(ShowLength(mils, metric_)).c_str());
    updatingText_ = false;
    ::SendMessageW(window, EM_SETSEL, start, end);
}

// Thickness and a custom fixture share the machine's Z range: the fixture's height goes into the
// limit here, and ParseFixtureValue limits the height by the thickness in turn. A block without a
// Z value uses the model's own.
uint32_t MaterialsPage::ThicknessMaximum() const {
    const uint32_t maxZ =
        block_->MaxZMils != 0 ? block_->MaxZMils : static_cast<uint32_t>(ModelMaxZMils(modelCode_));
    return LengthRoom(maxZ, fixture_ == kFixtureCustom ? customHeight_ : 0);
}

void MaterialsPage::UpdateFixtureControls() {
    const bool shown = fixture_ != 0;
    ShowItem(Item(IDC_MP_FIXTURE_VALUE_CAPTION), shown);
    ShowItem(Item(IDC_MP_FIXTURE_VALUE), shown && !retail_);
    ShowItem(Item(IDC_MP_FIXTURE_SPIN), shown && !retail_);
    if (!shown) return;
    if (fixture_ == kFixtureCustom) {
        ::SetDlgItemTextW(GetHandle(), IDC_MP_FIXTURE_VALUE_CAPTION, LibraryText(IDS_ZG_HEIGHT).c_str());
        ShowLengthIn(IDC_MP_FIXTURE_VALUE, customHeight_);
    } else {
        ::SetDlgItemTextW(GetHandle(), IDC_MP_FIXTURE_VALUE_CAPTION, LibraryText(IDS_ZG_DIAMETER).c_str());
        // The circumference in tenths of a millimetre becomes a diameter, then mils. For example
        // 3142 / pi rounds to 1000 tenths, and 1000 * 1000 / 254 rounds to 3937 mils. The diameter
        // is rounded before the conversion, as in ParseFixtureValue and StepFixtureValue, so that
        // the three agree.
        const int32_t diameter = RoundToInt(circumference_ / kPi);
        ShowLengthIn(IDC_MP_FIXTURE_VALUE,
                     static_cast<uint32_t>(std::max(0, RoundToInt(diameter * 1000 / 254.0))));
    }
}

// Reads the value box as a height or a diameter, depending on fixture_, so the box must already
// show a value of that kind. The result says whether the entry was in range; with no fixture there
// is nothing to check and it is true.
bool MaterialsPage::ParseFixtureValue() {
    const std::wstring text = WindowText(Item(IDC_MP_FIXTURE_VALUE), kLengthBoxChars);
    const std::u16string entry = Narrow16(text);
    if (fixture_ == kFixtureCustom) {
        const uint32_t maxZ =
            block_->MaxZMils != 0 ? block_->MaxZMils : static_cast<uint32_t>(ModelMaxZMils(modelCode_));
        return ParseLength(entry, metric_, 0, LengthRoom(maxZ, thickness_), customHeight_);
    }
    if (fixture_ != kFixtureRotary) return true;
    auto diameter =
        static_cast<uint32_t>(std::max(0, RoundToInt(RoundToInt(circumference_ / kPi) * 1000 / 254.0)));
    const bool inRange = ParseLength(entry, metric_, kMinRotaryDiameter, kMaxRotaryDiameter, diameter);
    // Only the circumference is kept, so the diameter is turned back at once: 3937 mils are about
    // 1000 tenths of a millimetre, times pi gives 3142.
    circumference_ = static_cast<uint32_t>(RoundToInt(diameter * kTenthMmPerMil * kPi));
    return inRange;
}

// Moves the custom height by one step, or the rotary diameter until its rounded value really
// changes. The caller refreshes the box.
void MaterialsPage::StepFixtureValue(int code) {
    if (fixture_ == kFixtureCustom) {
        const uint32_t maxZ =
            block_->MaxZMils != 0 ? block_->MaxZMils : static_cast<uint32_t>(ModelMaxZMils(modelCode_));
        customHeight_ = StepLength(code, customHeight_, 0, LengthRoom(maxZ, thickness_), metric_);
        return;
    }
    if (fixture_ != kFixtureRotary) return;
    const uint32_t old = circumference_;
    const int32_t oldShown = RoundToInt(old / kPi);
    auto diameter = static_cast<uint32_t>(std::max(0, RoundToInt(oldShown * 1000 / 254.0)));
    uint32_t next = old;
    constexpr int kMaxSteps = 1000;  // bound: a step always leaves the range before this
    // One mil is only about a quarter of a tenth of a millimetre, so a small step can round back
    // to the diameter already shown and the arrow would seem dead. The steps repeat until the
    // rounded diameter differs or an end of the range is reached.
    for (int step = 0; step < kMaxSteps; ++step) {
        diameter = StepLength(code, diameter, kMinRotaryDiameter, kMaxRotaryDiameter, metric_);
        next = static_cast<uint32_t>(RoundToInt(diameter * kTenthMmPerMil * kPi));
        const bool same = next == old || RoundToInt(next / kPi) == oldShown;
        if (!same || diameter <= kMinRotaryDiameter || diameter >= kMaxRotaryDiameter) break;
    }
    circumference_ = next;
}

// Everything that edits a material needs both a real category row and a code. Besides its own OK
// item the page switches the sheet's OK button, so a choice can't be confirmed without a material.
void MaterialsPage::UpdateEnabling() {
    const HWND page = GetHandle();
    const bool category =
        ::SendMessageW(Item(IDC_MP_CATEGORIES), LB_GETCURSEL, 0, 0) != LB_ERR && !categories_.empty();
    const bool both = category && record_.code != 0;
    const BOOL on = both ? TRUE : FALSE;
    edit_.Enable(on);
    ::EnableWindow(Item(IDOK), on);
    if (sheet_ != nullptr) ::EnableWindow(::GetDlgItem(sheet_, IDOK), on);
    for (const int id : {IDC_MP_THICKNESS, IDC_MP_THICKNESS_SPIN}) ::EnableWindow(Item(id), on);
    for (const auto& row : kIntensity) {
        ::EnableWindow(Item(row.slider), on);
        ::EnableWindow(Item(row.value), on);
    }
    // The check box and value follow the material alone; the slider also needs air or gas switched
    // on in its row.
    for (int row = 0; row < kAirRows; ++row) {
        ::EnableWindow(Item(kAir[row].check), on);
        ::EnableWindow(Item(kAir[row].value), on);
        ::EnableWindow(Item(kAir[row].slider), both && airKind_[row] != 0 ? TRUE : FALSE);
    }
    if (!both) {
        // Blanking the box sends EN_CHANGE, which would otherwise be handled as a typed thickness.
        updatingText_ = true;
        ::SetDlgItemTextW(page, IDC_MP_THICKNESS, L"");
        updatingText_ = false;
        for (const auto& row : kAir) {
            ::SetDlgItemTextW(page, row.check, L"");
            ::SetDlgItemTextW(page, row.value, L"");
            ::CheckDlgButton(page, row.check, BST_UNCHECKED);
        }
    }
}

// A laser with 0 watts is shown disabled and unticked even if laser_ names it. An installed one
// gets its power in the label: 60 watts adds " - 60W" to the name.
void MaterialsPage::UpdateLaserChecks() {
    const int32_t top = Setting(kPowerTopKey, 0);
    const int32_t bottom = Setting(kPowerBottomKey, 0);
    const struct {
        int id;
        uint32_t text;
        uint32_t watts;
        bool selected;
    } boxes[] = {
        {IDC_MP_LASER_TOP, IDS_ZG_TOP, LaserWatts(kLaserTop, top, bottom),
         laser_ == kLasersBoth || laser_ == kLaserTop},
        {IDC_MP_LASER_BOTTOM, IDS_ZG_BOTTOM, LaserWatts(kLaserBottom, top, bottom),
         laser_ == kLasersBoth || laser_ == kLaserBottom},
    };
    for (const auto& box : boxes) {
        ::EnableWindow(Item(box.id), box.watts != 0 ? TRUE : FALSE);
        ::CheckDlgButton(GetHandle(), box.id, box.watts != 0 && box.selected ? BST_CHECKED : BST_UNCHECKED);
        std::wstring text = LibraryText(box.text);
        if (box.watts != 0) {
            wchar_t watts[16];
            std::swprintf(watts, 16, L" - %uW", box.watts);
            text += watts;
        }
        ::SetDlgItemTextW(GetHandle(), box.id, text.c_str());
    }
}

// Turns the two boxes into laser_. If the last tick was removed, the top laser is used, or the
// bottom one when the top box is disabled; UpdateLaserChecks then ticks it again, so one laser
// stays selected.
void MaterialsPage::LaserSelection() {
    const bool top = ::IsDlgButtonChecked(GetHandle(), IDC_MP_LASER_TOP) == BST_CHECKED;
    const bool bottom = ::IsDlgButtonChecked(GetHandle(), IDC_MP_LASER_BOTTOM) == BST_CHECKED;
    if (top && bottom)
        laser_ = kLasersBoth;
    else if (top)
        laser_ = kLaserTop;
    else if (bottom)
        laser_ = kLaserBottom;
    else
        laser_ = ::IsWindowEnabled(Item(IDC_MP_LASER_TOP)) ? kLaserTop : kLaserBottom;
    DrawHeader(modelCode_, laser_, true, &materials_);
    // The power set is chosen by the laser's watts, so laser_ has to be settled before the
    // material is read again.
    if (record_.code != 0 && Opened()) {
        materials_.LoadMaterial(record_.code, PowerSetIndex(), letter_, record_);
        materials_.Close();
    }
    thicknessAccepted_ =
        ThicknessExceedsCutDepthMicrons(record_.MaterialThickness, record_.power.MaxCutDepth);
    UpdateLaserChecks();
}

// The editor works on pointers into this page and to locals of this method, which is possible
// because Show returns only when the dialog has ended.
void MaterialsPage::OpenEditor(bool isNew) {
    const HWND categories = Item(IDC_MP_CATEGORIES);
    const LRESULT selected = ::SendMessageW(categories, LB_GETCURSEL, 0, 0);
    if (selected != LB_ERR && !categories_.empty())
        category_ = static_cast<int32_t>(
            ::SendMessageW(categories, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    bool newFlag = isNew;
    const uint32_t watts = LaserWattsOr25(laser_, Setting(kPowerTopKey, 0), Setting(kPowerBottomKey, 0));
    MaterialEditDialog editor(materials_, &record_, block_, &category_, &watts, &newFlag, &metric_, letter_);
    // Any result other than IDOK means nothing changed, and the page is left as it is. Show is
    // tested first, so the source is opened only when there is something to reload.
    if (editor.Show(GetHandle()) != IDOK || !Opened()) return;
    // Anything may have changed: the lists, the material and its values.
    if (record_.code != 0)
        materials_.ReadMaterialCategory(record_.code, category_);
    else
        ClearMaterialList();
    // Categories may have been added, renamed or deleted, so both lists are rebuilt, and finding
    // the material again reloads its values.
    FillCategories();
    SelectCategoryMaterials();
    ShowCode();
    ShowNotes();
    ShowIntensities();
    thickness_ = record_.MaterialThickness <= 0
                     ? 0
                     : static_cast<uint32_t>(RoundToInt(record_.MaterialThickness / kMicronsPerMil));
    ShowLengthIn(IDC_MP_THICKNESS, thickness_);
    UpdateEnabling();
    materials_.Close();
}

// The array follows the row order of kIntensity. Slider and text are set from the same value.
void MaterialsPage::ShowIntensities() {
    const int32_t values[] = {record_.RasterIntensity, record_.VectorMarkIntensity,
                              record_.VectorCutIntensity};
    for (int i = 0; i < 3; ++i) {
        SliderSetPos(Item(kIntensity[i].slider), values[i]);
        ::SetDlgItemTextW(GetHandle(), kIntensity[i].value, Wide(ShowIntensity(values[i])).c_str());
    }
}

void MaterialsPage::ShowAir() {
    for (int row = 0; row < kAirRows; ++row) {
        SetAirCheckBox(row);
        SliderSetPos(Item(kAir[row].slider), airPosition_[row]);
    }
}

// The slider and its text are active only when the row has air or gas and its check box is
// enabled, so the check box must be set up first. A position stands for 25 percent: 3 shows "75%".
// When off, the text is blank but the position is kept for the next time.
void MaterialsPage::UpdateAirSlider(int row) {
    const bool on = airKind_[row] != 0 && ::IsWindowEnabled(Item(kAir[row].check));
    ::EnableWindow(Item(kAir[row].slider), on ? TRUE : FALSE);
    ::EnableWindow(Item(kAir[row].value), on ? TRUE : FALSE);
    wchar_t text[16] = L"";
    constexpr int kPercentPerPosition = 25;
    if (on) std::swprintf(text, 16, L"%u%%", static_cast<unsigned>(airPosition_[row] * kPercentPerPosition));
    ::SetDlgItemTextW(GetHandle(), kAir[row].value, text);
}

void MaterialsPage::SetAirCheckBox(int row) {
    static constexpr UINT kStates[] = {BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE};
    static constexpr uint32_t kTexts[] = {IDS_ZG_OFF, IDS_ZG_AIR, IDS_ZG_GAS};
    // The kind indexes both tables, so a value outside 0 to 2 must not get through. Gas uses the
    // third state of the check box.
    const int32_t kind = std::clamp(airKind_[row], 0, 2);
    ::CheckDlgButton(GetHandle(), kAir[row].check, kStates[kind]);
    ::SetDlgItemTextW(GetHandle(), kAir[row].check, LibraryText(kTexts[kind]).c_str());
    UpdateAirSlider(row);
}

// Writes the page into the block. It does nothing without a material, or once FinalApply has set
// applied_; leaving the page after OK would otherwise apply it all a second time.
void MaterialsPage::ApplyMaterial(int32_t code) {
    if (applied_ || code == 0) return;
    PrinterSettings& b = *block_;
    b.MaterialCode = static_cast<uint32_t>(code);
    b.SendZPos = 1;
    b.CustomHeightMils = customHeight_;
    b.RotorCircumference = circumference_;
    b.FixtureType = static_cast<uint32_t>(fixture_);
    b.Twinbeam = IsTwinbeamModel(modelCode_, Setting(kTwinbeamKey, 0)) &&
                         ::IsDlgButtonChecked(GetHandle(), IDC_MP_TWINBEAM) == BST_CHECKED
                     ? 1
                     : 0;
    auto dualHead = static_cast<int32_t>(b.DualHeadInstalled);
    b.DualHeadInstalled = static_cast<uint32_t>(ReadSetting(kDualHeadKey, dualHead));
    constexpr uint32_t kTenthMmPerInch = 254;
    // Mils to tenths of a millimetre in integers: 24000 * 254 / 1000 is 6096, that is 609.6 mm.
    // Multiplying first keeps the precision.
    b.PageHeight = b.FieldHeightMils * kTenthMmPerInch / 1000;
    b.PageWidth = b.FieldWidthMils * kTenthMmPerInch / 1000;
    // The block takes the new unit only if the setting could be written, so the two don't drift
    // apart.
    if (metric_ != (b.MetricPage != 0) && WriteSettingAsControlPanelUser(kMetricKey, metric_ ? 1 : 0))
        b.MetricPage = metric_ ? 1 : 0;
    if (airShown_)
        for (int row = 0; row < kAirRows; ++row)
            b.Pens[kAir[row].pen].AirAssist = AirAssistField(airKind_[row], airPosition_[row]);
    ::EnableWindow(GetHandle(), FALSE);
    // The operator edits thickness_ in mils; the record must get it in microns before it is
    // applied: 125 mils give 3175.
    record_.MaterialThickness = RoundToInt(thickness_ * kMicronsPerMil);
    // A custom taper (index 5 and up) comes from the library's taper file.
    const LibraryTaperProfiles tapers(b.MachineID);
    ApplyMaterialToSettings(record_, b, tapers);
    ::EnableWindow(GetHandle(), TRUE);
    // Done after the material has been applied, so the operator's laser wins. The raster pen
    // stands for all: if it differs, every pen gets the page's laser.
    if (laser_ != b.Pens[kRasterPen].Laser)
        for (PrinterSettingsPen& pen : b.Pens) pen.Laser = laser_;
}

// Gives false, and so keeps the sheet open, when the thickness is missing outside retail mode.
// Otherwise it applies the page and, unless the Control Panel is the caller, saves the values as
// the user's own.
bool MaterialsPage::FinalApply() {
    const int32_t thicknessMicrons = RoundToInt(thickness_ * kMicronsPerMil);
    if (thicknessMicrons == 0 && !retail_) {
        if (Opened()) {
            const std::wstring text = Wide(materials_.ReadResourceString(Language(), kThicknessMissingText));
            const std::wstring caption =
                Wide(materials_.ReadResourceString(Language(), kThicknessMissingCaption));
            materials_.Close();
            ShowMessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
        }
        return false;
    }
    // The answer to the warning decides what is applied: asked first, so
    // that "No" reaches the block and the saved user settings.
    if (ThicknessExceedsCutDepth(thickness_, record_.power.MaxCutDepth) && !warningShowing_ &&
        !thicknessAccepted_)
        ThicknessWarning();
    ApplyMaterial(record_.code);
    if (block_->DriverMode != kSettingsCallerControlPanel && Opened()) {
        // Saved after ApplyMaterial, which has just put the final thickness into the record.
        materials_.SaveUserSettings(record_.code, record_);
        materials_.Close();
    }
    applied_ = true;
    return true;
}

// Yes keeps the thickness and remembers the consent; No lowers it to the cut depth. A message box
// takes the focus and handles messages while open, so warningShowing_ stops CheckCutDepth from
// asking for a second one.
bool MaterialsPage::ThicknessWarning() {
    warningShowing_ = true;
    const std::wstring text =
        LibraryText(IDS_ZG_THICKNESS_EXCEEDS) + L"\n" + LibraryText(IDS_ZG_THICKNESS_CHOICE);
    const bool yes = ShowMessageBox(GetHandle(), text.c_str(), LibraryText(IDS_ZG_WARNING).c_str(),
                                    MB_ICONWARNING | MB_YESNO) == IDYES;
    if (yes) {
        thicknessAccepted_ = true;
    } else {
        thickness_ = ThicknessAtCutDepth(record_.power.MaxCutDepth);
        ShowLengthIn(IDC_MP_THICKNESS, thickness_);
    }
    warningShowing_ = false;
    return yes;
}

// A cut depth of 0 means there is no limit to test. A thickness back within the depth cancels an
// earlier consent, so exceeding it later asks again. The warning is posted, not called, because
// this runs inside focus and spinner handling; it returns through OnCommand as
// MPN_THICKNESS_WARNING.
void MaterialsPage::CheckCutDepth() {
    if (record_.power.MaxCutDepth == 0 || warningShowing_) return;
    if (!ThicknessExceedsCutDepth(thickness_, record_.power.MaxCutDepth)) {
        thicknessAccepted_ = false;
    } else if (!thicknessAccepted_) {
        ::PostMessageW(GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_MP_THICKNESS, MPN_THICKNESS_WARNING),
                       reinterpret_cast<LPARAM>(Item(IDC_MP_THICKNESS)));
    }
}

// With message true it runs at each keystroke: an entry in range is left as typed, so that a
// half-finished number isn't reformatted, and one out of range brings a message. With false, on
// leaving the box, the value is formatted and compared with the cut depth.
void MaterialsPage::ThicknessLeft(bool message) {
    const std::u16string entry = Narrow16(WindowText(Item(IDC_MP_THICKNESS), kLengthBoxChars));
    const bool inRange = ParseLength(entry, metric_, 0, ThicknessMaximum(), thickness_);
    if (message) {
        if (inRange) return;
        ShowMessageBox(GetHandle(), LibraryText(IDS_ZG_OUT_OF_RANGE).c_str(),
                       LibraryText(IDS_ZG_WARNING).c_str(), MB_OK);
        ShowLengthIn(IDC_MP_THICKNESS, thickness_);
        return;
    }
    ShowLengthIn(IDC_MP_THICKNESS, thickness_);
    CheckCutDepth();
}

void MaterialsPage::ThicknessSpin(int code) {
    const std::u16string entry = Narrow16(WindowText(Item(IDC_MP_THICKNESS), kLengthBoxChars));
    // What is typed in the box is taken over first, so the step starts from the value the operator
    // sees.
    if (!ParseLength(entry, metric_, 0, ThicknessMaximum(), thickness_)) {
        ShowMessageBox(GetHandle(), LibraryText(IDS_ZG_OUT_OF_RANGE).c_str(),
                       LibraryText(IDS_ZG_WARNING).c_str(), MB_OK);
        ShowLengthIn(IDC_MP_THICKNESS, thickness_);
        return;
    }
    thickness_ = StepLength(code, thickness_, 0, ThicknessMaximum(), metric_);
    ShowLengthIn(IDC_MP_THICKNESS, thickness_);
    // A step down can't newly exceed the cut depth, so only the upper arrow asks.
    if (code == kSpinUp) CheckCutDepth();
}

// Reads into a copy, so block_ stays unchanged until the page is applied. The source must be open.
void MaterialsPage::LoadFile() {
    PrinterSettings local = *block_;
    // Nothing read: the page keeps what it shows (the private block may
    // still hold values from before the operator's last entries).
    if (!LoadSettingsFile(local)) {
        load_.ClearHover();
        return;
    }
    record_.code = static_cast<int32_t>(local.MaterialCode);
    materials_.ReadMaterialCategory(record_.code, category_);
    FillCategories();
    SelectCategoryMaterials();
    // The file's values come after the lists, because selecting the material there loads the
    // stored values into the same members.
    record_.RasterIntensity = local.RastMarkingAdj / 10;
    record_.VectorMarkIntensity = local.VectMarkingAdj / 10;
    record_.VectorCutIntensity = local.VectCuttingAdj / 10;
    thickness_ = local.MaterialThickness;
    for (int row = 0; row < kAirRows; ++row) {
        airKind_[row] = AirKindOf(local.Pens[kAir[row].pen].AirAssist);
        airPosition_[row] = AirPositionOf(local.Pens[kAir[row].pen].AirAssist);
    }
    metric_ = local.MetricPage != 0;
    ::CheckRadioButton(GetHandle(), IDC_MP_METRIC, IDC_MP_INCHES, metric_ ? IDC_MP_METRIC : IDC_MP_INCHES);
    fixture_ = static_cast<int32_t>(local.FixtureType);
    ::SendMessageW(Item(IDC_MP_FIXTURE), CB_SETCURSEL, static_cast<WPARAM>(fixture_), 0);
    customHeight_ = local.CustomHeightMils;
    circumference_ = local.RotorCircumference;
    RefreshAll();
    load_.ClearHover();
}

// The page is applied first, so that the file gets what is shown. With no material chosen, the
// block is saved as it stands.
void MaterialsPage::SaveFile() {
    ApplyMaterial(record_.code);
    SaveSettingsFile(*block_);
    save_.ClearHover();
}

INT_PTR MaterialsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDOK: {
        // Enter in an edit box also arrives as IDOK. While one of these boxes has the focus it is
        // swallowed, so Enter doesn't close the sheet in the middle of an entry.
        const HWND focus = ::GetFocus();
        if (focus == Item(IDC_MP_CODE) || focus == Item(IDC_MP_THICKNESS) ||
            focus == Item(IDC_MP_FIXTURE_VALUE))
            return 1;
        if (!FinalApply()) return 1;
        break;
    }
    case IDC_MP_FIXTURE:
        // The value controls are hidden while the list is dropped down and come back when it
        // closes.
        if (code == CBN_DROPDOWN) {
            for (const int item : {IDC_MP_FIXTURE_VALUE_CAPTION, IDC_MP_FIXTURE_VALUE, IDC_MP_FIXTURE_SPIN})
                ShowItem(Item(item), false);
        } else if (code == CBN_CLOSEUP) {
            UpdateFixtureControls();
        } else if (code == CBN_SELCHANGE) {
            const LRESULT selected = ::SendMessageW(Item(IDC_MP_FIXTURE), CB_GETCURSEL, 0, 0);
            if (selected != CB_ERR) fixture_ = static_cast<int32_t>(selected);
            // The first update puts the new fixture's own value in the box, which still held the
            // old one's. Only then can it be parsed against the new limits, and the second update
            // shows the outcome.
            UpdateFixtureControls();
            ParseFixtureValue();
            UpdateFixtureControls();
        }
        return 1;
    case IDC_MP_METRIC:
    case IDC_MP_INCHES:
        metric_ = id == IDC_MP_METRIC;
        if (code == BN_CLICKED) {
            // Lengths are kept in mils in either unit, so a switch only formats them anew.
            ShowLengthIn(IDC_MP_THICKNESS, thickness_);
            UpdateFixtureControls();
        }
        return 1;
    case IDC_MP_CATEGORIES:
        if (code == LBN_SELCHANGE && Opened()) {
            SelectCategoryMaterials();
            // The old material no longer applies. The code is cleared before the updates below,
            // which blank the code box and disable the controls until a row is picked.
            record_.code = 0;
            ShowCode();
            ShowNotes();
            UpdateEnabling();
            materials_.Close();
        }
        return 1;
    case IDC_MP_MATERIALS:
        if (code == LBN_SELCHANGE && Opened()) {
            LoadSelectedMaterial();
            ShowCode();
            ShowNotes();
            UpdateEnabling();
            ShowIntensities();
            ShowAir();
            materials_.Close();
        }
        return 1;
    case IDC_MP_CODE:
        if (code == EN_CHANGE && !updatingText_ && Opened()) {
            // LookUpCode sets the category that SelectCurrentCategory looks for, and the selected
            // row decides which materials are listed; the steps can't be swapped.
            LookUpCode();
            ShowCode();
            SelectCurrentCategory();
            SelectCategoryMaterials();
            ShowNotes();
            materials_.Close();
        }
        return 1;
    case IDC_MP_THICKNESS:
        if (code == EN_CHANGE && !updatingText_) ThicknessLeft(true);
        if (code == EN_KILLFOCUS) ThicknessLeft(false);
        if (code == MPN_THICKNESS_WARNING) ThicknessWarning();
        return 1;
    case IDC_MP_FIXTURE_VALUE:
        // An entry in range is left as typed; one out of range is replaced by the value held.
        if (code == EN_CHANGE && !updatingText_ && !ParseFixtureValue()) UpdateFixtureControls();
        if (code == EN_KILLFOCUS) {
            ParseFixtureValue();
            UpdateFixtureControls();
        }
        return 1;
    case IDC_MP_LASER_TOP:
    case IDC_MP_LASER_BOTTOM:
        if (code == BN_CLICKED) LaserSelection();
        return 1;
    case IDC_MP_AIR_RASTER_CHECK:
    case IDC_MP_AIR_MARK_CHECK:
    case IDC_MP_AIR_CUT_CHECK:
        if (code == BN_CLICKED) {
            const int row = id == IDC_MP_AIR_RASTER_CHECK ? 0 : id == IDC_MP_AIR_MARK_CHECK ? 1 : 2;
            const UINT state = ::IsDlgButtonChecked(GetHandle(), id);
            // The reverse of SetAirCheckBox: ticked is air, the third state gas, unticked off.
            airKind_[row] = state == BST_CHECKED ? 1 : state == BST_INDETERMINATE ? 2 : 0;
            SetAirCheckBox(row);
        }
        return 1;
    case IDC_ZG_LOAD:
        if (Opened()) {
            LoadFile();
            materials_.Close();
        }
        return 1;
    case IDC_ZG_SAVE: SaveFile(); return 1;
    case IDC_MP_EDIT:
    case IDC_MP_NEW:
        if (code == BN_CLICKED) {
            (id == IDC_MP_EDIT ? edit_ : new_).ClearHover();
            OpenEditor(id == IDC_MP_NEW);
        }
        return 1;
    default: break;
    }
    return PrinterPropPage::OnCommand(wParam, lParam);
}

INT_PTR MaterialsPage::OnCtlColorListBox(HDC dc, HWND) {
    ::SetTextColor(dc, kListTextColour);
    ::SetBkColor(dc, kWhite);
    return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
}

// The notes box gets black on white, the other items the light dialog colour, with marking values
// in blue and cutting values in red. The brush returned has to match the text background, or the
// letters would stand on patches of another colour.
INT_PTR MaterialsPage::OnCtlColorStatic(HDC dc, HWND window) {
    const int id = ::GetDlgCtrlID(window);
    if (id == IDC_MP_NOTES) {
        ::SetTextColor(dc, kBlack);
        ::SetBkColor(dc, kWhite);
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    COLORREF colour = kBlack;
    if (id == IDC_MP_MARK_VALUE || id == IDC_MP_AIR_MARK_VALUE) colour = kMarkingColour;
    if (id == IDC_MP_CUT_VALUE || id == IDC_MP_AIR_CUT_VALUE) colour = kCuttingColour;
    ::SetTextColor(dc, colour);
    ::SetBkColor(dc, kLightDialogColour);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

// The sliders are asked first and say whether the item was theirs; what neither they nor the two
// buttons claim goes to the base class.
INT_PTR MaterialsPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (sliders_.DrawItem(controlId, item)) return 1;
    if (controlId == IDC_MP_EDIT) {
        edit_.DrawItem(item, false);
        return 1;
    }
    if (controlId == IDC_MP_NEW) {
        new_.DrawItem(item, false);
        return 1;
    }
    return PrinterPropPage::OnDrawItem(controlId, item);
}

// The slider is recognised by its window handle. Intensities change directly in record_, air
// positions in airPosition_, and both reach the block only through ApplyMaterial.
INT_PTR MaterialsPage::OnHScroll(WPARAM wParam, LPARAM lParam) {
    const auto slider = reinterpret_cast<HWND>(lParam);
    const int code = LOWORD(wParam);
    int32_t* intensities[] = {&record_.RasterIntensity, &record_.VectorMarkIntensity,
                              &record_.VectorCutIntensity};
    for (int i = 0; i < 3; ++i) {
        if (slider != Item(kIntensity[i].slider)) continue;
        // Dragging doesn't change the value: the position is set again from the stored one, and
        // only the other codes step it.
        if (code != kThumbTrack) *intensities[i] = StepIntensity(code, *intensities[i]);
        SliderSetPos(slider, *intensities[i]);
        ::SetDlgItemTextW(GetHandle(), kIntensity[i].value, Wide(ShowIntensity(*intensities[i])).c_str());
        return 1;
    }
    for (int row = 0; row < kAirRows; ++row) {
        if (slider != Item(kAir[row].slider)) continue;
        if (code != kThumbTrack) airPosition_[row] = StepAirSlider(code, airPosition_[row]);
        SliderSetPos(slider, airPosition_[row]);
        UpdateAirSlider(row);
        return 1;
    }
    return 0;
}

// Sets the page up at its first activation, and only if the block names it as the current page.
// The flag also tells the destructor that this page may have used the source.
void MaterialsPage::OnSetActive() {
    if (setUp_ || block_->CurrentPage != kSettingsPageMaterials) return;
    SetupControls();
    setUp_ = true;
}

// Leaving the page applies it like a save, without the checks of FinalApply. The adjustments come
// second, as they work on the block that ApplyMaterial has filled.
void MaterialsPage::OnKillActive() {
    ApplyMaterial(record_.code);
    ApplyIntensityAdjustments(*block_);
}

INT_PTR MaterialsPage::OnNotify(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) return 0;
    if (header->code == static_cast<UINT>(PSN_SETACTIVE)) OnSetActive();
    if (header->code == static_cast<UINT>(PSN_KILLACTIVE)) OnKillActive();
    return PrinterPropPage::OnNotify(wParam, lParam);
}

// The spinners: every click of an arrow is one step.
INT_PTR MaterialsPage::OnVScroll(WPARAM wParam, LPARAM lParam) {
    const int code = LOWORD(wParam);
    const auto spinner = reinterpret_cast<HWND>(lParam);
    // A null handle means the window's own scroll bar, not a spinner.
    if (spinner == nullptr) return 0;
    if (spinner == Item(IDC_MP_THICKNESS_SPIN)) {
        ThicknessSpin(code);
        return 1;
    }
    if (spinner != Item(IDC_MP_FIXTURE_SPIN)) return 0;
    // The typed value is taken first, then stepped and shown. The second parse reads the box back,
    // so that the value kept is the rounded one the operator sees.
    ParseFixtureValue();
    StepFixtureValue(code);
    UpdateFixtureControls();
    ParseFixtureValue();
    UpdateFixtureControls();
    return 1;
}

}  // namespace klv::zrvgui
