/*
 * Edits one material on a working copy, edit_, which is filled from the page's record and goes
 * back to the page on saving. OnInitDialog loads the copy and fills the controls; after that
 * OnCommand and OnHScroll carry each control's value into it, for text boxes when the focus leaves
 * them. Work on the materials source is bracketed: Opened() must succeed first, and
 * source_.Close() follows on each path. Apply being enabled means there is something to save,
 * while changed_ decides whether the dialog ends with IDOK.
 */
#include "settingsui/win/MaterialEditDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/materials/DatabaseText.h"
#include "common/materials/PowerClasses.h"
#include "settingsui/core/CategoryEditing.h"
#include "settingsui/core/MaterialEditValues.h"
#include "settingsui/win/CategoryEditDialog.h"
#include "common/taper/win/ProfileTaperFile.h"
#include "settingsui/core/MaterialTapers.h"
#include "settingsui/win/ReductionDialog.h"
#include "settingsui/win/RubberStampDialog.h"
#include "settingsui/win/ThreeDDialog.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/MaterialEditIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

constexpr COLORREF kEditorLabelBackground = 0xE2E2E2;
// COLORREF values hold blue in the high byte and red in the low one, so 0xFF0000 is blue and
// 0x0000FF is red.
constexpr COLORREF kMarkingBlue = 0xFF0000;
constexpr COLORREF kCuttingRed = 0x0000FF;
constexpr COLORREF kCurrentDensityBackground = 0x0000FF;  // red
constexpr COLORREF kWhiteText = 0xFFFFFF;
constexpr COLORREF kBlackText = 0x000000;
constexpr int kDensityButtons = 6;  // image density 1 to 6
constexpr int kMaterialNameChars = 127;
constexpr int kEditorNotesChars = 180;
constexpr int kEditorCodeChars = 4;
constexpr int kEditorValueChars = 16;
constexpr int kPercentChars = 5;  // what a power or speed box takes
constexpr int kTenthsChars = 4;
constexpr int kTuningChars = 3;
constexpr int kEditorCloseCode = 2;  // the close request's code, the dialog's result when nothing changed
// Text-database strings of the editor.
constexpr int32_t kStandardCategoryText = 7;
constexpr int32_t kCancelText = 37;
constexpr int32_t kEditorNoCategoriesText = 71;
constexpr int32_t kAddCategoryText = 72;
constexpr int32_t kEditCategoryText = 73;
constexpr int32_t kDeleteCategoryText = 74;
constexpr int32_t kNewCategoryText = 77;
constexpr int32_t kDeleteMaterialText = 79;
constexpr int32_t kStandardMaterialText = 81;
constexpr int32_t kWorkOnCopyText = 82;
constexpr int32_t kRasterGroupText = 95;
constexpr int32_t kVectorText = 103;
constexpr int32_t kMarkingText = 104;
constexpr int32_t kCuttingVectorText = 106;
constexpr int32_t kCuttingText = 107;
constexpr int32_t kCutFlagText = 108;
constexpr int32_t kMaxDepthText = 109;
constexpr int32_t kShallowCutText = 110;
constexpr int32_t kDeepCutText = 111;
constexpr int32_t kDeleteCategoryQuestion = 130;
constexpr int32_t kCodeTakenText = 141;
constexpr int32_t kDepthText = 150;

// Print modes in list order, with the block's print mode as item data.
struct PrintModeItem {
    uint32_t text;
    int data;
};
// The record's PrintMode is the index in this list, not the data value: Rubber Stamp is kept as 2
// although its data is 3. The order must therefore stay as it is, also for the two index constants
// below.
constexpr PrintModeItem kPrintModes[] = {
    {IDS_ME_NORMAL, 0}, {IDS_ME_3D, 2}, {IDS_ME_RUBBER_STAMP, 3}, {IDS_ME_CLIP_ART, 1}, {IDS_ME_REDUCTION, 5},
};
constexpr int kModeThreeD = 1;  // list index
constexpr int kModeRubberStamp = 2;
constexpr int kReductionData = 5;

// The kind of a box decides how its value is shown, how an entry is parsed and how many characters
// are read.
enum class BoxKind { kPercent, kTenths, kTuning, kPpi, kDepth };
struct Box {
    int id;
    BoxKind kind;
};
// A new box needs an entry here and a case in ValueOf; with either one missing, ShowBox and
// BoxLeft return without doing anything.
constexpr Box kBoxes[] = {
    {IDC_ME_RASTER_POWER, BoxKind::kPercent},  {IDC_ME_RASTER_SPEED, BoxKind::kPercent},
    {IDC_ME_MARK_POWER, BoxKind::kPercent},    {IDC_ME_MARK_SPEED, BoxKind::kPercent},
    {IDC_ME_SHALLOW_POWER, BoxKind::kPercent}, {IDC_ME_SHALLOW_SPEED, BoxKind::kPercent},
    {IDC_ME_DEEP_POWER, BoxKind::kPercent},    {IDC_ME_DEEP_SPEED, BoxKind::kPercent},
    {IDC_ME_CONTRAST, BoxKind::kTenths},       {IDC_ME_DEFINITION, BoxKind::kTenths},
    {IDC_ME_DENSITY_VALUE, BoxKind::kTenths},  {IDC_ME_TUNING, BoxKind::kTuning},
    {IDC_ME_MARK_PPI, BoxKind::kPpi},          {IDC_ME_CUT_PPI, BoxKind::kPpi},
    {IDC_ME_THICKNESS, BoxKind::kDepth},       {IDC_ME_MAX_DEPTH, BoxKind::kDepth},
    {IDC_ME_SHALLOW_DEPTH, BoxKind::kDepth},   {IDC_ME_DEEP_DEPTH, BoxKind::kDepth},
};
constexpr int kEnhancedBoxes[] = {IDC_ME_CONTRAST, IDC_ME_DEFINITION, IDC_ME_DENSITY_VALUE};
constexpr int kCuttingControls[] = {
    IDC_ME_SHALLOW_DEPTH_LABEL, IDC_ME_SHALLOW_POWER_LABEL, IDC_ME_SHALLOW_SPEED_LABEL,
    IDC_ME_DEEP_DEPTH_LABEL,    IDC_ME_DEEP_POWER_LABEL,    IDC_ME_DEEP_SPEED_LABEL,
};
constexpr int kCuttingBoxes[] = {IDC_ME_SHALLOW_DEPTH, IDC_ME_SHALLOW_POWER, IDC_ME_SHALLOW_SPEED,
                                 IDC_ME_DEEP_DEPTH,    IDC_ME_DEEP_POWER,    IDC_ME_DEEP_SPEED,
                                 IDC_ME_MAX_DEPTH,     IDC_ME_CUT_PPI};

const Box* FindBox(int id) {
    for (const Box& box : kBoxes)
        if (box.id == id) return &box;
    return nullptr;
}

// PPI and depth boxes fall to the default of 16. SetupControls sets no typing limit for them, so
// the 16 counts only when the text is read, and anything longer is cut there.
int BoxChars(BoxKind kind) {
    switch (kind) {
    case BoxKind::kPercent: return kPercentChars;
    case BoxKind::kTenths: return kTenthsChars;
    case BoxKind::kTuning: return kTuningChars;
    default: return kEditorValueChars;
    }
}

// wchar_t and char16_t are both 16 bits wide on Windows, so copying unit by unit loses nothing.
std::u16string EditorU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::wstring EditorWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// A caption of 0 leaves the text to the caller, as for the two "..." buttons.
void SkinButton(OwnerDrawButton& button, HWND dialog, int id, uint32_t caption) {
    button.Attach(dialog, id);
    button.SetBitmaps(
        {IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_PRESSED, IDB_ZG_SMALL_HOVER, 0, IDB_ZG_SMALL_DISABLED});
    if (caption != 0) button.SetCaption(caption, nullptr);
}

}  // namespace

// Category, watts and the unit flag are copied, so later changes to them stay in the dialog. The
// record, the block and the isNew flag are kept as pointers and must outlive it: saving writes to
// the record and the flag, and deleting the material clears the record's code. None of the
// pointers may be null, since each is either read here or used later unchecked.
MaterialEditDialog::MaterialEditDialog(MaterialsSource& source, MaterialRecord* record,
                                       PrinterSettings* block, const int32_t* category, const uint32_t* watts,
                                       bool* isNew, const bool* metric, char letter)
    : source_(source)
    , pageRecord_(record)
    , block_(block)
    , watts_(*watts)
    , pageNew_(isNew)
    , metric_(*metric)
    , letter_(letter)
    , language_(static_cast<int>(block->Language))
    , powerSet_(powerSetOfPower(static_cast<int32_t>(*watts))) {
    edit_.record = *record;
    edit_.category = *category;
    edit_.isNew = *isNew;
}

// Gives IDOK once changed_ has been set, otherwise the code that came with the close message. The
// object travels as the dialog's init parameter, through which DialogProcedure reaches it.
INT_PTR MaterialEditDialog::Show(HWND parent) {
    return ::DialogBoxParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_MATERIAL_EDIT), parent,
                             DialogProcedure, reinterpret_cast<LPARAM>(this));
}

std::wstring MaterialEditDialog::DatabaseText(int32_t id) {
    return EditorWide(source_.ReadResourceString(language_, id));
}

// Setting an edit control's text sends EN_CHANGE before the call returns. The flag lets OnCommand
// tell such a change from the operator's typing; without it, filling the boxes would enable Apply.
void MaterialEditDialog::SetText(int control, const std::wstring& text) {
    settingText_ = true;
    ::SetDlgItemTextW(GetHandle(), control, text.c_str());
    settingText_ = false;
}

// Reads at most limit characters; the extra place takes the terminator. An empty box and a failed
// read both give an empty string.
std::wstring MaterialEditDialog::Text(int control, int limit) const {
    std::wstring text(static_cast<size_t>(limit) + 1, L'\0');
    const int length = ::GetDlgItemTextW(GetHandle(), control, text.data(), limit + 1);
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

// The address lies inside edit_.record, so writing through it changes the working copy at once. An
// id that has no value gives null.
int32_t* MaterialEditDialog::ValueOf(int box) {
    MaterialRecord& r = edit_.record;
    PowerSettingsRecord& p = r.power;
    switch (box) {
    case IDC_ME_RASTER_POWER: return &p.RasterPower;
    case IDC_ME_RASTER_SPEED: return &p.RasterSpeed;
    case IDC_ME_MARK_POWER: return &p.VectorMarkPower;
    case IDC_ME_MARK_SPEED: return &p.VectorMarkSpeed;
    case IDC_ME_SHALLOW_POWER: return &p.VectorShallowCutPower;
    case IDC_ME_SHALLOW_SPEED: return &p.VectorShallowCutSpeed;
    case IDC_ME_DEEP_POWER: return &p.VectorDeepCutPower;
    case IDC_ME_DEEP_SPEED: return &p.VectorDeepCutSpeed;
    case IDC_ME_CONTRAST: return &p.EnhancedContrast;
    case IDC_ME_DEFINITION: return &p.EnhancedDefinition;
    case IDC_ME_DENSITY_VALUE: return &p.EnhancedDensity;
    case IDC_ME_TUNING: return &p.RasterTweak;
    case IDC_ME_MARK_PPI: return &r.VectorMarkPPI;
    case IDC_ME_CUT_PPI: return &r.VectorCutPPI;
    case IDC_ME_THICKNESS: return &r.MaterialThickness;
    case IDC_ME_MAX_DEPTH: return &p.MaxCutDepth;
    case IDC_ME_SHALLOW_DEPTH: return &r.VectorShallowCutDepth;
    case IDC_ME_DEEP_DEPTH: return &r.VectorDeepCutDepth;
    default: return nullptr;
    }
}

// Formats the record's value for the box. Depths follow metric_, so the same stored number reads
// differently after a change of unit.
void MaterialEditDialog::ShowBox(int id) {
    const Box* box = FindBox(id);
    const int32_t* value = ValueOf(id);
    if (box == nullptr || value == nullptr) return;
    std::u16string shown;
    switch (box->kind) {
    case BoxKind::kPercent: shown = ShowPercent(*value); break;
    case BoxKind::kTenths: shown = ShowTenths(*value); break;
    case BoxKind::kTuning: shown = ShowTuning(*value); break;
    case BoxKind::kPpi: shown = ShowPpi(*value); break;
    case BoxKind::kDepth: shown = ShowDepth(*value, metric_); break;
    }
    SetText(id, EditorWide(shown));
}

// Takes over an entry when the focus leaves its box, or when Enter is pressed in it. The text is
// parsed into the record, checked against the maximum cutting depth and then written back from the
// record, so the box ends up showing what was really kept.
void MaterialEditDialog::BoxLeft(int id) {
    const Box* box = FindBox(id);
    int32_t* value = ValueOf(id);
    // A disabled box has been blanked on screen while its value lives on in the record; reading it
    // here would take the blank for an entry.
    if (box == nullptr || value == nullptr || !::IsWindowEnabled(Item(id))) return;
    const std::u16string typed = EditorU16(Text(id, BoxChars(box->kind)));
    const int32_t before = *value;
    switch (box->kind) {
    case BoxKind::kPercent: ParseScaled(typed, kPercentScale, kPercentLimit, *value); break;
    case BoxKind::kTenths: ParseScaled(typed, kTenthsScale, kTenthsLimit, *value); break;
    case BoxKind::kTuning: ParseClamped(typed, kTuningMin, kTuningMax, *value); break;
    case BoxKind::kPpi: ParseClamped(typed, kPpiMin, kPpiMax, *value); break;
    case BoxKind::kDepth: ParseDepth(typed, metric_, *value); break;  // a negative depth is refused
    }
    const int32_t maxDepth = edit_.record.power.MaxCutDepth;
    // The operator may keep a thickness above the maximum. With a maximum of 500 and an entry of
    // 600, Yes keeps 600 and No gives 500. The comparison with the former value stops the question
    // from coming back when the box is left again with the 600 untouched.
    if (id == IDC_ME_THICKNESS && *value > maxDepth && *value != before) {
        const std::wstring text =
            LibraryText(IDS_ZG_THICKNESS_EXCEEDS) + L"\n" + LibraryText(IDS_ZG_THICKNESS_CHOICE);
        if (ShowMessageBox(GetHandle(), text.c_str(), LibraryText(IDS_ZG_WARNING).c_str(),
                           MB_YESNO | MB_ICONWARNING) == IDNO)
            *value = maxDepth;
    }
    // A cut cannot go deeper than the maximum, so here there is no choice: the operator is told
    // and the depth is lowered.
    if ((id == IDC_ME_SHALLOW_DEPTH || id == IDC_ME_DEEP_DEPTH) && *value > maxDepth) {
        ShowMessageBox(GetHandle(), LibraryText(IDS_ZG_THICKNESS_EXCEEDS).c_str(),
                       LibraryText(IDS_ZG_WARNING).c_str(), MB_OK | MB_ICONERROR);
        *value = maxDepth;
    }
    ShowBox(id);
}

// False makes OnInitDialog close the dialog again. That happens when loading fails, when the
// operator declines to work on a copy of a standard material, and when the copy cannot be started.
// The source must be open.
bool MaterialEditDialog::LoadForEditing() {
    // The qualified name is needed: inside the class the plain one would find this method instead
    // of the free function.
    const LoadOutcome outcome = klv::zrvgui::LoadForEditing(Context(), edit_);
    if (outcome == LoadOutcome::kFailed) return false;
    if (outcome == LoadOutcome::kStandard) {
        const std::wstring text = DatabaseText(kStandardMaterialText) + L"\n" + DatabaseText(kWorkOnCopyText);
        if (ShowMessageBox(GetHandle(), text.c_str(), LibraryText(IDS_ZG_WARNING).c_str(),
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        if (!StartCopy(Context(), edit_)) return false;
        changed_ = true;
    }
    return true;
}

// Controls come first, then the database, then the values. SetupControls needs no open source and
// also leaves Apply disabled, so when opening or loading fails, the posted close runs through
// OnClose without a question about saving.
INT_PTR MaterialEditDialog::OnInitDialog(WPARAM, LPARAM) {
    SetupControls();
    if (!Opened()) {
        ::PostMessageW(GetHandle(), WM_CLOSE, kEditorCloseCode, 0);
        return 1;
    }
    // The source is open at this point and has to be closed on this early way out too.
    if (!LoadForEditing()) {
        source_.Close();
        ::PostMessageW(GetHandle(), WM_CLOSE, kEditorCloseCode, 0);
        return 1;
    }
    const HWND dialog = GetHandle();
    // Group captions and labels from the text database.
    ::SetDlgItemTextW(dialog, IDC_ME_RASTER_GROUP, DatabaseText(kRasterGroupText).c_str());
    ::SetDlgItemTextW(dialog, IDC_ME_MARK_GROUP,
                      (DatabaseText(kVectorText) + L" - " + DatabaseText(kMarkingText)).c_str());
    ::SetDlgItemTextW(dialog, IDC_ME_CUT_GROUP,
                      (DatabaseText(kCuttingVectorText) + L" - " + DatabaseText(kCuttingText)).c_str());
    ::SetDlgItemTextW(dialog, IDC_ME_CUT, DatabaseText(kCutFlagText).c_str());
    ::SetDlgItemTextW(dialog, IDC_ME_MAX_DEPTH_LABEL, (DatabaseText(kMaxDepthText) + L":").c_str());
    ::SetDlgItemTextW(dialog, IDC_ME_SHALLOW_GROUP, DatabaseText(kShallowCutText).c_str());
    ::SetDlgItemTextW(dialog, IDC_ME_DEEP_GROUP, DatabaseText(kDeepCutText).c_str());
    for (const int label : {IDC_ME_SHALLOW_DEPTH_LABEL, IDC_ME_DEEP_DEPTH_LABEL})
        ::SetDlgItemTextW(dialog, label, (DatabaseText(kDepthText) + L":").c_str());
    // Has to run before the source is closed at the end, because the categories are read from it.
    FillCategoryCombo();

    const MaterialRecord& r = edit_.record;
    // A mode outside the list is shown as its nearest end: 7 selects index 4, the last of the
    // five. The record keeps its own number until the operator picks a mode.
    const int mode =
        std::clamp(static_cast<int>(r.PrintMode), 0, static_cast<int>(std::size(kPrintModes)) - 1);
    ::SendMessageW(Item(IDC_ME_MODE), CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
    // Reads the selection made just above, so it cannot come earlier; setting a selection from
    // code sends no notification that would call it.
    UpdateModeControls();
    ::SendMessageW(Item(IDC_ME_DIRECTION), CB_SETCURSEL, r.PrintDirec != 0 ? 0 : 1, 0);
    ::SendMessageW(Item(IDC_ME_DITHER), CB_SETCURSEL, static_cast<WPARAM>(r.DitherType), 0);
    ::CheckDlgButton(dialog, IDC_ME_ENHANCED, r.EnhancedMode != 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_ME_CUT, r.noExport != 0 ? BST_CHECKED : BST_UNCHECKED);
    // All boxes are filled first; the two updates that follow then blank and disable the ones
    // whose check box is off. In the opposite order the disabled boxes would show values again.
    for (const Box& box : kBoxes) ShowBox(box.id);
    UpdateEnhancedBoxes();
    UpdateCutControls();
    SetText(IDC_ME_NOTES, EditorWide(r.Notes));
    ShowDensity();
    ShowNameAndCode();
    // A new material or a copy is not stored yet, so Apply is offered before the operator has
    // changed anything.
    apply_.Enable(edit_.isNew || edit_.clone ? TRUE : FALSE);
    languageCount_ = source_.LanguageCount();
    source_.Close();
    return 1;
}

// Does everything that needs no database: button skins, texts from the string table, the fixed
// lists and the typing limits. The captions that come from the text database are set later by
// OnInitDialog, once the source is open.
void MaterialEditDialog::SetupControls() {
    const HWND dialog = GetHandle();
    header_.Attach(dialog, IDC_ME_HEADER);
    header_.SetNormalParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetPressedParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetHoverParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetDisabledParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    SkinButton(apply_, dialog, IDC_ME_APPLY, IDS_ZG_APPLY);
    SkinButton(close_, dialog, IDCANCEL, IDS_ME_CLOSE);
    SkinButton(clone_, dialog, IDC_ME_CLONE, IDS_ME_CLONE);
    SkinButton(delete_, dialog, IDC_ME_DELETE, IDS_ME_DELETE);
    SkinButton(threeD_, dialog, IDC_ME_3D, IDS_ME_3D_POWER);
    // Only the five captioned buttons take the size of their bitmap; the two "..." buttons set up
    // below keep the size from the template.
    for (OwnerDrawButton* button : {&apply_, &close_, &clone_, &delete_, &threeD_}) button->SizeToBitmap();
    SkinButton(reduction_, dialog, IDC_ME_REDUCTION, 0);
    reduction_.SetCaptionText(L"...");
    SkinButton(categoryMenu_, dialog, IDC_ME_CATEGORY_MENU, 0);
    categoryMenu_.SetCaptionText(L"...");
    const auto systemFont = reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT));
    // The colon column tells which labels get a ":" appended to their text; the others are shown
    // as the table has them.
    const struct {
        int id;
        uint32_t text;
        bool colon;
    } labels[] = {
        {IDC_ME_WATTS_LABEL, IDS_ME_LASER_POWER, true},
        {IDC_ME_NAME_LABEL, IDS_ME_MATERIAL_NAME, true},
        {IDC_ME_CODE_LABEL, IDS_ME_MATERIAL_CODE, true},
        {IDC_ME_CATEGORY_LABEL, IDS_ZG_CATEGORY, true},
        {IDC_ME_THICKNESS_LABEL, IDS_ZG_MATERIAL_THICKNESS, true},
        {IDC_ME_MODE_LABEL, IDS_ME_PRINT_MODE, false},
        {IDC_ME_TAPER_LABEL, IDS_ME_TAPER, false},
        {IDC_ME_DIRECTION_LABEL, IDS_ME_PRINT_DIRECTION, false},
        {IDC_ME_DITHER_LABEL, IDS_ME_DITHER_TYPE, false},
        {IDC_ME_NOTES_LABEL, IDS_ME_NOTES, false},
        {IDC_ME_UNITS_LABEL, IDS_ZG_UNITS, false},
        {IDC_ME_INCHES, IDS_ZG_INCHES, false},
        {IDC_ME_DENSITY_LABEL, IDS_ME_IMAGE_DENSITY, true},
        {IDC_ME_ENHANCED, IDS_ME_ENHANCEMENTS, false},
        {IDC_ME_RASTER_POWER_LABEL, IDS_ME_POWER, false},
        {IDC_ME_RASTER_SPEED_LABEL, IDS_ME_SPEED, false},
        {IDC_ME_TUNING_LABEL, IDS_ME_TUNING, false},
        {IDC_ME_CONTRAST_LABEL, IDS_ME_CONTRAST, false},
        {IDC_ME_DEFINITION_LABEL, IDS_ME_DEFINITION, false},
        {IDC_ME_DENSITY_VALUE_LABEL, IDS_ME_DENSITY, false},
        {IDC_ME_MARK_POWER_LABEL, IDS_ME_POWER, false},
        {IDC_ME_MARK_SPEED_LABEL, IDS_ME_SPEED, false},
        {IDC_ME_MARK_PPI_LABEL, IDS_ME_PPI, false},
        {IDC_ME_CUT_PPI_LABEL, IDS_ME_PPI, false},
        {IDC_ME_SHALLOW_POWER_LABEL, IDS_ME_POWER, false},
        {IDC_ME_SHALLOW_SPEED_LABEL, IDS_ME_SPEED, false},
        {IDC_ME_DEEP_POWER_LABEL, IDS_ME_POWER, false},
        {IDC_ME_DEEP_SPEED_LABEL, IDS_ME_SPEED, false},
    };
    for (const auto& label : labels) {
        const std::wstring text = LibraryText(label.text) + (label.colon ? L":" : L"");
        ::SetDlgItemTextW(dialog, label.id, text.c_str());
        ::SendMessageW(Item(label.id), WM_SETFONT, systemFont, TRUE);
    }
    ::SetWindowTextW(dialog, edit_.record.name.empty() ? L"" : EditorWide(edit_.record.name).c_str());
    SetText(IDC_ME_WATTS, std::to_wstring(watts_) + L"W");
    const HWND modes = Item(IDC_ME_MODE);
    // The item data goes to the index that CB_ADDSTRING answers. Since the selected index itself
    // is stored as the print mode, this list must keep its insertion order and must not be sorted.
    for (const PrintModeItem& mode : kPrintModes) {
        const LRESULT item =
            ::SendMessageW(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LibraryText(mode.text).c_str()));
        ::SendMessageW(modes, CB_SETITEMDATA, static_cast<WPARAM>(item), mode.data);
    }
    FillTaperList();
    // Up is item 0 and Down item 1, while the record has 1 for up and 0 for down; reading and
    // writing the selection both turn the number round.
    for (const uint32_t text : {IDS_ME_UP, IDS_ME_DOWN})
        ::SendMessageW(Item(IDC_ME_DIRECTION), CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(LibraryText(text).c_str()));
    // The item's index is stored unchanged as DitherType, so the order of these three texts is
    // part of the data.
    for (const uint32_t text : {IDS_ME_ERROR_DIFFUSION, IDS_ME_HALFTONE, IDS_ME_BLACK_WHITE})
        ::SendMessageW(Item(IDC_ME_DITHER), CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(LibraryText(text).c_str()));
    // Buttons are labelled 1 to 6, while the slider set up below runs from 0 to 5.
    for (int i = 0; i < kDensityButtons; ++i)
        ::SetDlgItemTextW(dialog, IDC_ME_DENSITY_FIRST + i, std::to_wstring(i + 1).c_str());
    ::SendMessageW(Item(IDC_ME_DENSITY_SLIDER), TBM_SETRANGE, TRUE, MAKELPARAM(0, kDensityButtons - 1));
    ::SendMessageW(Item(IDC_ME_NAME), EM_LIMITTEXT, kMaterialNameChars, 0);
    ::SendMessageW(Item(IDC_ME_CODE), EM_LIMITTEXT, kEditorCodeChars, 0);
    ::SendMessageW(Item(IDC_ME_NOTES), EM_LIMITTEXT, kEditorNotesChars, 0);
    // Depth and PPI boxes accept text of any length here and are cut only when BoxLeft reads them.
    for (const Box& box : kBoxes)
        if (box.kind != BoxKind::kDepth && box.kind != BoxKind::kPpi)
            ::SendMessageW(Item(box.id), EM_LIMITTEXT, static_cast<WPARAM>(BoxChars(box.kind)), 0);
    ::CheckRadioButton(dialog, IDC_ME_MM, IDC_ME_INCHES, metric_ ? IDC_ME_MM : IDC_ME_INCHES);
    apply_.Enable(FALSE);
    frame_.Attach(dialog, header_.GetHandle());
}

// The header bar repeats the name as its caption and is an owner-drawn button, so it is asked to
// repaint after the caption changes.
void MaterialEditDialog::ShowNameAndCode() {
    SetText(IDC_ME_NAME, EditorWide(edit_.record.name));
    SetText(IDC_ME_CODE, std::to_wstring(edit_.record.code));
    header_.SetCaptionText(EditorWide(edit_.record.name).c_str());
    header_.Invalidate();
}

// Density 4 puts the slider at 3, and a density of 0 would give -1, which is raised to 0. The six
// digits are owner-drawn, and invalidating them moves the highlight, since OnDrawItem reads the
// density again.
void MaterialEditDialog::ShowDensity() {
    const int position = std::clamp(static_cast<int>(edit_.record.ImageDensity) - 1, 0, kDensityButtons - 1);
    ::SendMessageW(Item(IDC_ME_DENSITY_SLIDER), TBM_SETPOS, TRUE, position);
    for (int i = 0; i < kDensityButtons; ++i) ::InvalidateRect(Item(IDC_ME_DENSITY_FIRST + i), nullptr, TRUE);
}

// Needs an open source. A failed read is treated like an empty list: one entry that says there are
// no categories. Otherwise the first entry, marked "**", offers a new category and the real ones
// follow with their ids as item data.
void MaterialEditDialog::FillCategoryCombo() {
    const HWND list = Item(IDC_ME_CATEGORY);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    NameList categories;
    if (!source_.ReadCategories(language_, categories)) categories.clear();
    if (categories.empty()) {
        ::SendMessageW(list, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(DatabaseText(kEditorNoCategoriesText).c_str()));
    } else {
        const std::wstring create = L"**" + DatabaseText(kNewCategoryText);
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(create.c_str()));
        for (const NameEntry& category : categories) {
            const std::wstring name = EditorWide(Utf8ToWide(category.name));
            const LRESULT item =
                ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(item), category.id);
        }
    }
    SelectCategoryInCombo();
}

// Finds the entry by its id and not by its text. If the material's category is not in the list,
// the selection is cleared so that no wrong category is shown.
void MaterialEditDialog::SelectCategoryInCombo() {
    const HWND list = Item(IDC_ME_CATEGORY);
    const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == edit_.category) {
            ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Handles the operator's choice: the "**" entry opens the dialog for a new category, an entry with
// an id above 0 becomes the material's category, and the "no categories" text changes nothing.
void MaterialEditDialog::CategoryChanged() {
    const HWND list = Item(IDC_ME_CATEGORY);
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return;
    const std::wstring text = [&] {
        const LRESULT length = ::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
        // CB_GETLBTEXT writes a terminator that the length does not count, hence one more place;
        // the string is trimmed at that terminator afterwards.
        std::wstring t(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(t.data()));
        t.resize(std::wcslen(t.c_str()));
        return t;
    }();
    const auto data =
        static_cast<int32_t>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    // The index alone is not enough, because the "no categories" text is also at index 0; the "**"
    // tells them apart.
    if (selected == 0 && text.compare(0, 2, L"**") == 0) {
        EditCategory(0);
    } else if (data > 0) {
        edit_.category = data;
        EnableApply();
    }
    // Puts the list back on the material's category when the choice led to nothing, for instance
    // after the new category dialog was cancelled.
    SelectCategoryInCombo();
}

// The menu sends its choice to the dialog as a WM_COMMAND, which OnCommand handles. If the source
// cannot be opened, the menu still appears with the wording of its resource.
void MaterialEditDialog::ShowCategoryMenu() {
    const HMENU menu = ::LoadMenuW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDR_CATEGORY_MENU));
    if (menu == nullptr) return;
    const HMENU popup = ::GetSubMenu(menu, 0);
    if (Opened()) {
        const struct {
            UINT command;
            int32_t text;
        } items[] = {{IDM_CATEGORY_ADD, kAddCategoryText},
                     {IDM_CATEGORY_EDIT, kEditCategoryText},
                     {IDM_CATEGORY_DELETE, kDeleteCategoryText},
                     {IDM_CATEGORY_CANCEL, kCancelText}};
        for (const auto& item : items) {
            const std::wstring text = DatabaseText(item.text);
            // A text the database lacks leaves the resource's own wording in place.
            if (!text.empty())
                ::ModifyMenuW(popup, item.command, MF_BYCOMMAND | MF_STRING, item.command, text.c_str());
        }
        // Closed before the menu opens, because the handlers of its commands open the source for
        // themselves.
        source_.Close();
    }
    RECT rect;
    ::GetWindowRect(Item(IDC_ME_CATEGORY), &rect);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, rect.right, rect.bottom, 0, GetHandle(), nullptr);
    ::DestroyMenu(menu);
}

// An id of 0 asks for a new category. Standard categories are refused with a message. After a
// successful store the material itself moves to the category, so Apply is enabled as well.
void MaterialEditDialog::EditCategory(int32_t id) {
    if (IsStandardCategory(id)) {
        if (Opened()) {
            ShowMessageBox(GetHandle(), DatabaseText(kStandardCategoryText).c_str(), L"",
                           MB_OK | MB_ICONERROR);
            source_.Close();
        }
        return;
    }
    std::u16string name;
    // The dialog gets the addresses of id and name and leaves its result there; id is this call's
    // own copy, so edit_.category stays as it was until the category has been stored.
    CategoryEditDialog dialog(source_, language_, &id, &name);
    if (dialog.Show(GetHandle()) != IDOK || id <= 0 || !Opened()) return;
    const bool stored = StoreCategory(source_, language_, id, edit_.category, name);
    if (stored) {
        edit_.category = id;
        FillCategoryCombo();
        EnableApply();
    }
    source_.Close();
}

// Ids from kCategoryIdFirst up to 999 can be deleted after a question, lower ones are refused with
// a message, and from 1000 on nothing happens.
void MaterialEditDialog::DeleteCurrentCategory() {
    const int32_t id = edit_.category;
    constexpr int32_t kCategoryLimit = 1000;  // ids from here on are not categories the editor knows
    if (id >= kCategoryLimit || !Opened()) return;
    if (id >= kCategoryIdFirst) {
        if (ShowMessageBox(GetHandle(), DatabaseText(kDeleteCategoryQuestion).c_str(),
                           LibraryText(IDS_ME_DELETE).c_str(), MB_OKCANCEL | MB_ICONWARNING) == IDOK &&
            source_.DeleteCategory(id)) {
            // The material loses its category before the list is filled again, because the refill
            // ends by selecting edit_.category.
            edit_.category = 0;
            FillCategoryCombo();
            // The deletion is already in the database, so the dialog has to report a change even
            // if Apply is never pressed.
            changed_ = true;
        }
    } else {
        ShowMessageBox(GetHandle(), DatabaseText(kStandardMaterialText).c_str(),
                       LibraryText(IDS_ME_DELETE).c_str(), MB_OK | MB_ICONERROR);
    }
    source_.Close();
}

// The free function of the same name judges the entry and decides which code the record holds. The
// box is then rewritten from the record whatever the outcome, so an entry that was not accepted
// disappears from view.
void MaterialEditDialog::ValidateCode() {
    const std::u16string typed = EditorU16(Text(IDC_ME_CODE, kEditorCodeChars));
    const int32_t before = edit_.record.code;
    if (!Opened()) return;
    const CodeOutcome outcome = klv::zrvgui::ValidateCode(Context(), edit_, typed);
    if (outcome == CodeOutcome::kTaken)
        ShowMessageBox(GetHandle(), DatabaseText(kCodeTakenText).c_str(), L"", MB_OK | MB_ICONERROR);
    source_.Close();
    SetText(IDC_ME_CODE, std::to_wstring(edit_.record.code));
    if (edit_.record.code != before) EnableApply();
}

// Turns the dialog over to a copy of the material. Name and code are shown again from the working
// copy, and Apply is enabled because the copy has yet to be saved.
void MaterialEditDialog::CloneMaterial() {
    if (!Opened()) return;
    if (StartCopy(Context(), edit_)) {
        ShowNameAndCode();
        EnableApply();
    }
    source_.Close();
}

// Gives the material a name if it has none, hands the working copy to the page and stores it.
// Apply goes out only after a successful store.
void MaterialEditDialog::SaveMaterialEdits() {
    // A reference, so the assignments below name the material in the working copy itself. A name
    // of blanks and tabs counts as none: the box is tried first, then a placeholder in brackets is
    // used.
    std::u16string& name = edit_.record.name;
    if (name.find_first_not_of(u" \t") == std::u16string::npos) {
        name = EditorU16(Text(IDC_ME_NAME, kMaterialNameChars));
        if (name.find_first_not_of(u" \t") == std::u16string::npos) {
            name = u"(" + EditorU16(LibraryText(IDS_ME_NULL)) + u")";
            SetText(IDC_ME_NAME, EditorWide(name));
        }
    }
    *pageRecord_ = edit_.record;
    // The page has the edited record already, even if the database cannot be opened here.
    if (!Opened()) return;
    const SaveOutcome outcome = klv::zrvgui::SaveMaterialEdits(Context(), edit_);
    // The flag and the record are copied to the page after the store, so that it also receives
    // whatever the store changed in them.
    source_.Close();
    *pageNew_ = edit_.isNew;
    *pageRecord_ = edit_.record;
    if (outcome != SaveOutcome::kSaved) return;  // Apply stays: something is still to be stored
    apply_.Enable(FALSE);
    justSaved_ = true;
    ShowNameAndCode();
}

// After the deletion the code is cleared in the working copy and in the page's record, so neither
// still points to a material that is gone.
void MaterialEditDialog::DeleteThisMaterial() {
    if (!Opened()) return;
    const std::wstring caption = EditorWide(edit_.record.name);
    if (ShowMessageBox(GetHandle(), DatabaseText(kDeleteMaterialText).c_str(), caption.c_str(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES &&
        source_.DeleteMaterial(edit_.record.code)) {
        edit_.record.code = 0;
        edit_.category = 0;
        pageRecord_->code = 0;
        changed_ = true;
        // Disabled so that OnClose does not offer to save the deleted material. The close is only
        // posted, so it is handled after this method has closed the source.
        apply_.Enable(FALSE);
        ::PostMessageW(GetHandle(), WM_CLOSE, kEditorCloseCode, 0);
    }
    source_.Close();
}

// The 3D and reduction dialogs end with 1 after an Apply, else 2.
constexpr INT_PTR kLibraryDialogApplied = 1;

// The curve dialog works on a whole settings block, so it gets a copy with the material's curve
// put in. Only the curve values are taken back; other changes it makes to the copy are dropped,
// and the page's block stays untouched.
void MaterialEditDialog::Calibrate3D() {
    PrinterSettings local = *block_;
    for (int i = 0; i < kCurveValues; ++i)
        local.ThreeDPwrCalib[i] = static_cast<uint32_t>(edit_.record.calibration[i]);
    if (RunThreeDDialog(GetHandle(), local) != kLibraryDialogApplied) return;
    for (int i = 0; i < kCurveValues; ++i)
        edit_.record.calibration[i] = static_cast<int32_t>(local.ThreeDPwrCalib[i]);
    Show3DCurve();
    EnableApply();
}

void MaterialEditDialog::EditReduction() {
    // The dialog takes an unsigned width. A negative one starts at 0, since a plain cast would
    // turn -1 into 4294967295.
    uint32_t width =
        edit_.record.ReductionWidth < 0 ? 0u : static_cast<uint32_t>(edit_.record.ReductionWidth);
    if (RunReductionDialog(GetHandle(), width) != kLibraryDialogApplied) return;
    edit_.record.ReductionWidth = static_cast<int32_t>(width);
    EnableApply();
}

// The built-in profiles, then the file's own; the file's are given back.
std::vector<MaterialTaper> MaterialEditDialog::FillTaperList() {
    // The item data is the taper index that the record stores, so an entry is found again by
    // number and not by its place in the list.
    const HWND list = Item(IDC_ME_TAPER);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const auto add = [list](const std::wstring& name, int32_t index) {
        const LRESULT item = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (item >= 0) ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(item), index);
    };
    // Built-in profiles have the indices from 0 to kBuiltInTaperCount - 1, in the order of their
    // string ids.
    for (int32_t i = 0; i < kBuiltInTaperCount; ++i) add(LibraryText(IDS_ME_TAPER_FIRST + i), i);
    const std::wstring path = LibraryTaperFilePlace(block_->MachineID).path;
    // With no place for a profile file the list holds just the built-in profiles and the result is
    // empty.
    if (path.empty()) return {};
    std::vector<MaterialTaper> custom = CustomMaterialTapers(ProfileTaperFile(path), LibraryTaperFileForm());
    for (const MaterialTaper& taper : custom) add(EditorWide(taper.name), taper.index);
    return custom;
}

// The item that stands for the material's taper index, while the taper
// counts (Rubber Stamp); a taper the list no longer holds shows none.
void MaterialEditDialog::SelectTaper() {
    const HWND list = Item(IDC_ME_TAPER);
    LRESULT selected = -1;
    if (::SendMessageW(Item(IDC_ME_MODE), CB_GETCURSEL, 0, 0) == kModeRubberStamp) {
        const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
        for (LRESULT item = 0; item < count && selected < 0; ++item)
            if (::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(item), 0) == edit_.record.TaperIndex)
                selected = item;
    }
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The rubber-stamp dialog on a copy of the private block that starts on the
// material's taper. After an Apply there the file's profiles may have been
// added, renamed or deleted: the list is read again and the material takes
// the taper the dialog applied. Its mirror and invert choices belong to the
// page, not to the material, and stay in the copy.
void MaterialEditDialog::EditTaper() {
    PrinterSettings local = *block_;
    LibraryTaperProfiles profiles(local.MachineID);
    ShoulderSettings shoulder{};
    // If the material's profile cannot be loaded, the dialog starts on the shoulder that the block
    // already has.
    if (profiles.LoadTaperProfile(edit_.record.TaperIndex, shoulder)) local.Shoulder = shoulder;
    if (RubberStampDialog(&local).Show(GetHandle()) != kRubberStampApplied) return;
    const std::vector<MaterialTaper> custom = FillTaperList();
    const int32_t index = TaperIndexOfShoulder(local.Shoulder, custom);
    // A negative index means that no profile matches the applied shoulder; the material then keeps
    // the taper it had.
    if (index >= 0) edit_.record.TaperIndex = index;
    SelectTaper();
    EnableApply();
}

// The one way edits make themselves known: Apply lights up and changed_ is set. A save disables
// Apply but leaves changed_ alone, so closing afterwards still gives IDOK and the caller learns of
// the change.
void MaterialEditDialog::EnableApply() {
    apply_.Enable(TRUE);
    changed_ = true;
}

// Works from the list's selection, not from the record, so a new selection must be set before this
// is called. The taper list is enabled only for Rubber Stamp and the curve button only for 3D.
void MaterialEditDialog::UpdateModeControls() {
    const LRESULT mode = ::SendMessageW(Item(IDC_ME_MODE), CB_GETCURSEL, 0, 0);
    const LRESULT data =
        mode != CB_ERR ? ::SendMessageW(Item(IDC_ME_MODE), CB_GETITEMDATA, static_cast<WPARAM>(mode), 0) : 0;
    const bool stamp = mode == kModeRubberStamp;
    ::EnableWindow(Item(IDC_ME_TAPER), stamp ? TRUE : FALSE);
    SelectTaper();
    threeD_.Enable(mode == kModeThreeD ? TRUE : FALSE);
    // The "..." beside the print mode opens the mode's own settings: the
    // reduction width, or the taper profiles from which the material's taper
    // is chosen or made.
    ::ShowWindow(Item(IDC_ME_REDUCTION), data == kReductionData || stamp ? SW_SHOW : SW_HIDE);
    // Comes after the curve button has been switched, because the curve text depends on whether
    // that button is enabled.
    Show3DCurve();
}

// Outside the 3D mode the field is blank, although the record still holds its curve.
void MaterialEditDialog::Show3DCurve() {
    SetText(IDC_ME_3D_VALUES,
            threeD_.IsEnabled() ? EditorWide(klv::zrvgui::Show3DCurve(edit_.record.calibration)) : L"");
}

// Switching the enhancements off blanks the three boxes on screen only. The record keeps their
// values, and they appear again when the check box is set.
void MaterialEditDialog::UpdateEnhancedBoxes() {
    const bool on = edit_.record.EnhancedMode != 0;
    for (const int box : kEnhancedBoxes) {
        ::EnableWindow(Item(box), on ? TRUE : FALSE);
        if (on)
            ShowBox(box);
        else
            SetText(box, L"");
    }
}

// A non-zero noExport means that cutting is on. As with the enhancements, switching it off hides
// the values without clearing them in the record.
void MaterialEditDialog::UpdateCutControls() {
    const bool on = edit_.record.noExport != 0;
    for (const int label : kCuttingControls) ::EnableWindow(Item(label), on ? TRUE : FALSE);
    for (const int box : kCuttingBoxes) {
        ::EnableWindow(Item(box), on ? TRUE : FALSE);
        if (on)
            ShowBox(box);
        else
            SetText(box, L"");
    }
}

// Lists and check boxes change the record at once, while text boxes enable Apply on each keystroke
// and hand over their value when they lose the focus. Ids it does not know give 0.
INT_PTR MaterialEditDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_ME_APPLY:
    case IDOK: {
        // Enter saves with the focus still in a box: its entry counts first.
        const int focused = ::GetDlgCtrlID(::GetFocus());
        // The parent test makes sure the focused window is a direct child of this dialog; the
        // inner window of another control could carry an id that means something else here.
        if (id == IDOK && ::GetParent(::GetFocus()) == GetHandle()) {
            if (FindBox(focused) != nullptr) BoxLeft(focused);
            if (focused == IDC_ME_NAME) edit_.record.name = EditorU16(Text(IDC_ME_NAME, kMaterialNameChars));
            if (focused == IDC_ME_CODE) ValidateCode();
        }
        SaveMaterialEdits();
        return 1;
    }
    // Posted as a close request, so leaving by this button also passes the question about unsaved
    // changes in OnClose.
    case IDCANCEL: ::PostMessageW(GetHandle(), WM_CLOSE, kEditorCloseCode, 0); return 1;
    case IDC_ME_CLONE: CloneMaterial(); return 1;
    case IDC_ME_DELETE: DeleteThisMaterial(); return 1;
    case IDC_ME_3D: Calibrate3D(); return 1;
    case IDC_ME_REDUCTION:
        // One button serves two modes: in Rubber Stamp it opens the taper profiles, otherwise the
        // reduction width.
        if (::SendMessageW(Item(IDC_ME_MODE), CB_GETCURSEL, 0, 0) == kModeRubberStamp)
            EditTaper();
        else
            EditReduction();
        return 1;
    case IDC_ME_CATEGORY_MENU: ShowCategoryMenu(); return 1;
    case IDM_CATEGORY_ADD: EditCategory(0); return 1;
    case IDM_CATEGORY_EDIT: EditCategory(edit_.category); return 1;
    case IDM_CATEGORY_DELETE: DeleteCurrentCategory(); return 1;
    case IDM_CATEGORY_CANCEL: return 1;
    case IDC_ME_CATEGORY:
        // CBN_SELENDOK comes when the operator has settled on an entry; selections made by the
        // code do not send it, so CategoryChanged can reset the list without being called again.
        if (code == CBN_SELENDOK) CategoryChanged();
        return 1;
    case IDC_ME_MODE:
        if (code == CBN_SELENDOK) {
            const LRESULT mode = ::SendMessageW(Item(IDC_ME_MODE), CB_GETCURSEL, 0, 0);
            if (mode != CB_ERR) {
                edit_.record.PrintMode = static_cast<int32_t>(mode);
                // The flag is 1 for 3D and for Rubber Stamp, and 0 for the other modes.
                edit_.record.Have3DEntry = mode == kModeThreeD || mode == kModeRubberStamp ? 1 : 0;
            }
            UpdateModeControls();
            EnableApply();
        }
        return 1;
    case IDC_ME_TAPER:
    case IDC_ME_DIRECTION:
    case IDC_ME_DITHER:
        if (code == CBN_SELENDOK) {
            const LRESULT item = ::SendMessageW(Item(id), CB_GETCURSEL, 0, 0);
            if (item != CB_ERR) {
                // The taper is stored by its item data, because custom profiles have indices of
                // their own; direction and dither are derived from the position in the list.
                if (id == IDC_ME_TAPER)
                    edit_.record.TaperIndex = static_cast<int32_t>(
                        ::SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
                if (id == IDC_ME_DIRECTION) edit_.record.PrintDirec = item == 0 ? 1 : 0;
                if (id == IDC_ME_DITHER) edit_.record.DitherType = static_cast<int32_t>(item);
            }
            EnableApply();
        }
        return 1;
    case IDC_ME_ENHANCED:
        edit_.record.EnhancedMode = ::IsDlgButtonChecked(GetHandle(), IDC_ME_ENHANCED) == BST_CHECKED ? 1 : 0;
        UpdateEnhancedBoxes();
        EnableApply();
        return 1;
    case IDC_ME_CUT:
        edit_.record.noExport = ::IsDlgButtonChecked(GetHandle(), IDC_ME_CUT) == BST_CHECKED ? 1 : 0;
        UpdateCutControls();
        EnableApply();
        return 1;
    case IDC_ME_MM:
    case IDC_ME_INCHES:
        if (code == BN_CLICKED) {
            // Only the display changes; the stored depths stay as they are. A click on the unit
            // first takes the focus from the box being edited, so its entry is still parsed in the
            // old unit before metric_ switches. Disabled boxes are passed over to keep them blank.
            metric_ = id == IDC_ME_MM;
            for (const int box : {IDC_ME_THICKNESS, IDC_ME_MAX_DEPTH, IDC_ME_SHALLOW_DEPTH, IDC_ME_DEEP_DEPTH,
                                  IDC_ME_MARK_PPI, IDC_ME_CUT_PPI})
                if (::IsWindowEnabled(Item(box))) ShowBox(box);
        }
        return 1;
    case IDC_ME_NAME:
        if (code == EN_SETFOCUS) justSaved_ = false;
        if (code == EN_CHANGE && !settingText_) {
            if (justSaved_)
                justSaved_ = false;
            else
                EnableApply();
        }
        // The name is taken over as typed when the box is left, and the header caption follows it.
        if (code == EN_KILLFOCUS) {
            edit_.record.name = EditorU16(Text(IDC_ME_NAME, kMaterialNameChars));
            ShowNameAndCode();
        }
        return 1;
    case IDC_ME_NOTES:
        if (code == EN_CHANGE && !settingText_) EnableApply();
        if (code == EN_KILLFOCUS) {
            // Notes reach the record only here and are written back to the box, which then shows
            // exactly what was kept.
            edit_.record.Notes = EditorU16(Text(IDC_ME_NOTES, kEditorNotesChars));
            SetText(IDC_ME_NOTES, EditorWide(edit_.record.Notes));
        }
        return 1;
    case IDC_ME_CODE:
        if (code == EN_CHANGE && !settingText_) EnableApply();
        if (code == EN_KILLFOCUS) ValidateCode();
        return 1;
    default:
        // All the numeric boxes share this branch; the table of boxes decides whether an id
        // belongs to it.
        if (FindBox(id) != nullptr) {
            if (code == EN_CHANGE && !settingText_) EnableApply();
            if (code == EN_KILLFOCUS) BoxLeft(id);
            return 1;
        }
        return 0;
    }
}

// An enabled Apply button is the sign of unsaved work, so the question appears only then. The
// dialog ends with IDOK if anything was changed while it was open, otherwise with the code from
// the close message.
INT_PTR MaterialEditDialog::OnClose(WPARAM wParam) {
    if (apply_.IsEnabled() &&
        ShowMessageBox(GetHandle(), LibraryText(IDS_ME_APPLY_CHANGES).c_str(),
                       LibraryText(IDS_ME_SAVE_CHANGES).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        SaveMaterialEdits();
        changed_ = true;
    }
    ::EndDialog(GetHandle(), changed_ ? IDOK : static_cast<INT_PTR>(wParam));
    return 1;
}

INT_PTR MaterialEditDialog::OnHScroll(WPARAM wParam, LPARAM lParam) {
    // While the thumb is being dragged nothing happens; the density follows when it is released or
    // when the slider is moved by key or click.
    if (reinterpret_cast<HWND>(lParam) != Item(IDC_ME_DENSITY_SLIDER) || LOWORD(wParam) == TB_THUMBTRACK)
        return 0;
    const auto position = static_cast<int>(::SendMessageW(Item(IDC_ME_DENSITY_SLIDER), TBM_GETPOS, 0, 0));
    // Slider position 3 becomes density 4, the reverse of what ShowDensity does.
    edit_.record.ImageDensity = std::clamp(position, 0, kDensityButtons - 1) + 1;
    ShowDensity();
    EnableApply();
    return 1;
}

INT_PTR MaterialEditDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

// Buttons take the same text colour and background as the labels, so check boxes and radio buttons
// blend into the dialog.
INT_PTR MaterialEditDialog::OnCtlColorBtn(HDC dc, HWND window) { return OnCtlColorStatic(dc, window); }

// Text is black except in the two vector group captions, blue for marking and red for cutting. The
// returned brush is the shared one and is not created for each call.
INT_PTR MaterialEditDialog::OnCtlColorStatic(HDC dc, HWND window) {
    const int id = ::GetDlgCtrlID(window);
    COLORREF colour = kBlackText;
    if (id == IDC_ME_MARK_GROUP) colour = kMarkingBlue;
    if (id == IDC_ME_CUT_GROUP) colour = kCuttingRed;
    ::SetTextColor(dc, colour);
    ::SetBkColor(dc, kEditorLabelBackground);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

// Paints the row of density digits itself and passes the skinned buttons to their own objects; any
// other id goes to the frame.
INT_PTR MaterialEditDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    const int id = static_cast<int>(controlId);
    if (id >= IDC_ME_DENSITY_FIRST && id <= IDC_ME_DENSITY_LAST) {
        // With density 4 the button at IDC_ME_DENSITY_FIRST + 3 is the current one and shows a
        // white 4 on red; the rest are black on the label background.
        const bool current = id - IDC_ME_DENSITY_FIRST == edit_.record.ImageDensity - 1;
        const HBRUSH brush = ::CreateSolidBrush(current ? kCurrentDensityBackground : kEditorLabelBackground);
        ::FillRect(item->hDC, &item->rcItem, brush);
        ::DeleteObject(brush);
        ::SetBkMode(item->hDC, TRANSPARENT);
        ::SetTextColor(item->hDC, current ? kWhiteText : kBlackText);
        const std::wstring digit = std::to_wstring(id - IDC_ME_DENSITY_FIRST + 1);
        // A copy, because DrawTextW takes a rectangle it may alter, and the item's own should stay
        // as it came.
        RECT rect = item->rcItem;
        ::DrawTextW(item->hDC, digit.c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return 1;
    }
    switch (id) {
    case IDC_ME_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_ME_APPLY: apply_.DrawItem(item, false); return 1;
    case IDCANCEL: close_.DrawItem(item, false); return 1;
    case IDC_ME_CLONE: clone_.DrawItem(item, false); return 1;
    case IDC_ME_DELETE: delete_.DrawItem(item, false); return 1;
    case IDC_ME_3D: threeD_.DrawItem(item, false); return 1;
    case IDC_ME_REDUCTION: reduction_.DrawItem(item, false); return 1;
    case IDC_ME_CATEGORY_MENU: categoryMenu_.DrawItem(item, false); return 1;
    default: return frame_.DrawItem(controlId, item);
    }
}

}  // namespace klv::zrvgui
