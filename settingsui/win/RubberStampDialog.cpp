/*
 * Lets the user choose, edit and save taper profiles, shown as eighteen columns of sliders,
 * percentages and counts. list_ holds the profiles and is the source for the controls: an edit
 * goes into list_ first, then the list box row and the columns are refreshed from it. work_ is the
 * shoulder meant for the settings block; it is taken from the selected entry and reaches the
 * block, with mirror and invert, on Apply, which also writes the custom profiles to the file.
 * Changes are accepted only while Editable() holds.
 */
#include "settingsui/win/RubberStampDialog.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "common/base/Utf16.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/framework/win/SharedFolder.h"
#include "common/taper/win/ProfileTaperFile.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/win/LibrarySession.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/RubberStampIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
// Named, so that the file's helpers stay apart from those of the files it
// is compiled together with.
namespace rubber_stamp_profile {
namespace {

constexpr int kColumns = 18;  // the fixed start, sixteen steps, the fixed end
constexpr int kLastColumn = kColumns - 1;
// Vertical trackbars count from the top, so a position is this range minus the percentage: 30%
// stands at position 70.
constexpr int kSliderRange = 100;  // percent; the top is full power
constexpr int kLineStep = 1;       // percent per line
constexpr int kPageStep = 5;       // percent per page
constexpr int kListTabStop = 192;  // dialog units: the steps stay right of the visible names
constexpr UINT_PTR kRedrawTimer = 9;
// The list is redrawn once, this long after the last change to a column.
constexpr UINT kRedrawDelayMs = 500;
constexpr int kEntryCapacity = 512;  // a name and sixteen steps
constexpr int kNameEditLimit = static_cast<int>(kTaperNameMax);
constexpr uint32_t kDriverCalled = 1;  // DriverMode: the driver's sheet called the library
// Begins with a backslash because it is appended directly to the folder path.
constexpr wchar_t kTaperFileName[] = L"\\KLVTAPER.INI";
constexpr wchar_t kOldListProcedure[] = L"KlvRubberStampListProcedure";

// The ids skip 1235, so a step can't be computed from its id; StepOfSwitch searches this table
// instead.
constexpr int kSwitchIds[kTaperStepCount] = {1227, 1228, 1229, 1230, 1231, 1232, 1233, 1234,
                                             1236, 1237, 1238, 1239, 1240, 1241, 1242, 1243};
// The order must match the built-in profile numbers, since FillProfileList uses one index for both
// the name and the values.
constexpr uint32_t kBuiltInNames[kBuiltInTaperCount] = {IDS_RS_NORMAL, IDS_RS_WIDE, IDS_RS_SUPER_WIDE,
                                                        IDS_RS_PRE_INK, IDS_RS_POROUS};

// Relies on wchar_t being 16 bits on Windows. The pointer is good only as long as the string
// lives; for a temporary that is the end of the full expression, which is enough for a
// SendMessageW call.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string U(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// Text beyond 511 characters is cut, as the last place in the buffer is kept for the null.
std::wstring TextOfItem(HWND dialog, int item) {
    wchar_t text[kEntryCapacity] = {};
    ::GetDlgItemTextW(dialog, item, text, kEntryCapacity);
    return text;
}

// Gives false when the text doesn't scan as an unsigned number. Percentage fields hand over their
// text with the "%" that RefreshColumn puts there.
bool ScanItemNumber(HWND dialog, int item, int64_t& number) {
    return ScanTaperNumber(U(TextOfItem(dialog, item)), TaperNumberForm::Unsigned, number, nullptr);
}

void SetReadOnly(HWND dialog, int item, bool readOnly) {
    ::SendDlgItemMessageW(dialog, item, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

// Comparing first spares the control a repaint and an EN_CHANGE when the text is already right;
// RefreshAll passes through here for every column.
void SetTextIfChanged(HWND dialog, int item, const std::wstring& text) {
    if (TextOfItem(dialog, item) != text) ::SetDlgItemTextW(dialog, item, text.c_str());
}

void SetSliderPosition(HWND dialog, int column, int position) {
    ::SendDlgItemMessageW(dialog, IDC_RS_SLIDER_FIRST + column, TBM_SETPOS, TRUE, position);
}

// Gives -1 for an id that is no step switch, which OnCommand uses to go on to the edit fields.
int StepOfSwitch(int item) {
    for (int step = 0; step < kTaperStepCount; ++step)
        if (kSwitchIds[step] == item) return step;
    return -1;
}

// The Delete and Insert keys of the profile list carry out Delete and New.
LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read before anything else, because the WM_NCDESTROY branch removes the property and the
    // message still has to be passed on to the old procedure.
    const auto old = reinterpret_cast<WNDPROC>(::GetPropW(list, kOldListProcedure));
    if (message == WM_KEYDOWN && (wParam == VK_DELETE || wParam == VK_INSERT)) {
        // The key is turned into a button click, so it meets the same checks in OnNew and OnDelete
        // as the mouse does. Posting lets the list finish with the key before its rows are
        // refilled.
        const int command = wParam == VK_DELETE ? IDC_RS_DELETE : IDC_RS_NEW;
        ::PostMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        return 0;
    }
    // The last message a window receives, so the old procedure is put back and the property
    // released here.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        ::RemovePropW(list, kOldListProcedure);
    }
    return old != nullptr ? ::CallWindowProcW(old, list, message, wParam, lParam)
                          : ::DefWindowProcW(list, message, wParam, lParam);
}

void SubclassList(HWND list) {
    // The old procedure is known only once the new one is installed. A message handled before the
    // property is set finds null and goes to DefWindowProcW.
    const auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProcedure)));
    ::SetPropW(list, kOldListProcedure, reinterpret_cast<HANDLE>(old));
}

}  // namespace
}  // namespace rubber_stamp_profile

// The file's helpers, by a name of their own.
namespace rs_profile = rubber_stamp_profile;

// The path stays empty when the common data folder can't be had. The dialog then lists the
// built-in profiles alone, since FillProfileList reads no file for an empty path.
TaperFilePlace LibraryTaperFilePlace(uint32_t machineId) {
    TaperFilePlace place;
    place.asUser = &RunAsControlPanelUser;
    const std::u16string_view line = ProductLinePrefix(static_cast<int32_t>(machineId));
    const std::wstring name(line.begin(), line.end());
    wchar_t folder[MAX_PATH] = {};
    if (GetCommonAppDataPath(folder, MAX_PATH, name.c_str()))
        place.path = std::wstring(folder) + rs_profile::kTaperFileName;
    return place;
}

bool LibraryTaperProfiles::LoadTaperProfile(int32_t index, ShoulderSettings& target) const {
    return ::klv::LoadTaperProfile(ProfileTaperFile(path_), LibraryTaperFileForm(), index, target);
}

// Null settings are tolerated up to this point by using machine 0 for the path; Show then returns
// without opening the dialog.
RubberStampDialog::RubberStampDialog(PrinterSettings* settings)
    : RubberStampDialog(settings, LibraryTaperFilePlace(settings != nullptr ? settings->MachineID : 0)) {}

RubberStampDialog::RubberStampDialog(PrinterSettings* settings, TaperFilePlace place)
    : settings_(settings)
    , place_(std::move(place)) {}

INT_PTR RubberStampDialog::Show(HWND parent) {
    if (settings_ == nullptr) return kRubberStampUnchanged;
    // The template is looked up in the module that owns the parent window, which may be a DLL.
    // Without a parent, or without a module for it, the executable of the process is used.
    const HINSTANCE module = parent != nullptr
                                 ? reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE))
                                 : nullptr;
    return ::DialogBoxParamW(module != nullptr ? module : ::GetModuleHandleW(nullptr),
                             MAKEINTRESOURCEW(IDD_RS_PROFILE), parent, &DialogProcedure,
                             reinterpret_cast<LPARAM>(this));
}

int RubberStampDialog::LoadTaperProfile(int index, ShoulderSettings* block) const {
    if (block == nullptr) return 0;
    // Without a file only the built-in profiles, the indexes below kBuiltInTaperCount, can be
    // loaded.
    if (place_.path.empty() && index >= kBuiltInTaperCount) return 0;
    return ::klv::LoadTaperProfile(ProfileTaperFile(place_.path), LibraryTaperFileForm(), index, *block) ? 1
                                                                                                         : 0;
}

// Any DriverMode other than 1 leaves the dialog for viewing: the handlers that change profiles
// test this themselves, besides the controls being disabled.
bool RubberStampDialog::Editable() const { return settings_->DriverMode == rs_profile::kDriverCalled; }
// Gives LB_ERR, which is -1, when no row is selected; callers pass that on to list_, or test it
// with Valid or IsCustom.
int RubberStampDialog::Selected() const {
    return static_cast<int>(::SendMessageW(Item(IDC_RS_LIST), LB_GETCURSEL, 0, 0));
}
bool RubberStampDialog::CustomSelected() const { return list_.IsCustom(Selected()); }

// Rebuilds the box so that row i stands for entry i of list_. Selected() is used directly as an
// index into list_, so the box must not sort its rows. A select of -1 clears the selection.
void RubberStampDialog::FillListBox(int select) {
    const HWND box = Item(IDC_RS_LIST);
    ::SendMessageW(box, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < list_.Count(); ++i)
        ::SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rs_profile::W(list_.Entry(i))));
    ::SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// Built-in profiles go in first, so their indexes equal their profile numbers, and the file's
// profiles follow. work_ must be filled before this call, because its name decides the row
// selected at the start.
void RubberStampDialog::FillProfileList() {
    for (int i = 0; i < kBuiltInTaperCount; ++i) {
        ShoulderSettings block{};
        LoadShoulderProfile(&block, i, ShoulderNameIds::SettingsLibrary);
        list_.AddBuiltIn(rs_profile::U(LibraryText(rs_profile::kBuiltInNames[i])), block);
    }
    if (!place_.path.empty())
        list_.AddFileProfiles(ReadTaperProfileFile(place_.path.c_str(), LibraryTaperFileForm()));
    ::SendMessageW(Item(IDC_RS_LIST), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&rs_profile::kListTabStop));
    // A profile the list lacks leaves the list without a selection.
    FillListBox(list_.FindPrefix(FieldView(work_.ShoulderName)));
}

void RubberStampDialog::ShowName() {
    const int selected = Selected();
    // SetDlgItemTextW sends EN_CHANGE before it returns. The flag makes OnCommand ignore it, so
    // that merely showing a name doesn't turn Rename and Apply on.
    settingName_ = true;
    ::SetDlgItemTextW(GetHandle(), IDC_RS_NAME,
                      list_.Valid(selected) ? rs_profile::W(std::u16string(list_.Name(selected))) : L"");
    settingName_ = false;
}

// Redraws one column from list_, overwriting whatever the user left in its fields; this is also
// how a refused entry is undone. Column 0 and column 17 are fixed, and columns 1 to 16 show steps
// 0 to 15.
void RubberStampDialog::RefreshColumn(int column) {
    const HWND d = GetHandle();
    if (column == 0 || column == rs_profile::kLastColumn) {
        rs_profile::SetTextIfChanged(d, IDC_RS_PERCENT_FIRST + column, column == 0 ? L"0%" : L"100%");
        rs_profile::SetSliderPosition(d, column, column == 0 ? rs_profile::kSliderRange : 0);
        return;
    }
    const int step = column - 1;
    ShoulderSettings block{};
    TaperCounts counts{};
    // Without a usable selection all counts are taken as zero, so each step appears switched off.
    if (!list_.Steps(Selected(), block, counts)) counts = TaperCounts{};
    if (counts[step] != 0) {
        // Step values are in tenths of a percent and the division drops the fraction: 455 shows as
        // 45%, with the slider at 100 - 45 = 55.
        const int percent = TaperStepValue(block, counts, step) / kTenthsPerPercent;
        rs_profile::SetTextIfChanged(d, IDC_RS_PERCENT_FIRST + column, std::to_wstring(percent) + L"%");
        rs_profile::SetSliderPosition(d, column, rs_profile::kSliderRange - percent);
    } else {
        // A step with a count of zero is off and is shown at full power, with the slider at the
        // top.
        rs_profile::SetTextIfChanged(d, IDC_RS_PERCENT_FIRST + column, L"100%");
        rs_profile::SetSliderPosition(d, column, 0);
    }
    rs_profile::SetTextIfChanged(d, IDC_RS_COUNT_FIRST + step, std::to_wstring(counts[step]));
    ::CheckDlgButton(d, rs_profile::kSwitchIds[step], counts[step] != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Reads the check boxes to decide which fields can be edited, so it has to run after RefreshColumn
// has set them. Delete and Rename are shown only for a custom profile that may be changed.
void RubberStampDialog::SetControlStates() {
    const HWND d = GetHandle();
    const bool editable = CustomSelected() && Editable();
    delete_.Show(editable ? SW_SHOW : SW_HIDE);
    rename_.Show(editable ? SW_SHOW : SW_HIDE);
    for (int step = 0; step < kTaperStepCount; ++step) {
        // A step's percentage and count can be typed only while its switch is on; the switch
        // itself needs only an editable profile.
        const bool on = ::IsDlgButtonChecked(d, rs_profile::kSwitchIds[step]) == BST_CHECKED;
        ::EnableWindow(Item(rs_profile::kSwitchIds[step]), editable);
        rs_profile::SetReadOnly(d, IDC_RS_PERCENT_FIRST + step + 1, !(editable && on));
        rs_profile::SetReadOnly(d, IDC_RS_COUNT_FIRST + step, !(editable && on));
    }
}

void RubberStampDialog::RefreshAll() {
    for (int column = 0; column < rs_profile::kColumns; ++column) RefreshColumn(column);
    SetControlStates();
}

void RubberStampDialog::ShowPagePicture() {
    const HWND d = GetHandle();
    const bool invert = ::IsDlgButtonChecked(d, IDC_RS_INVERT) == BST_CHECKED;
    const bool mirror = ::IsDlgButtonChecked(d, IDC_RS_MIRROR) == BST_CHECKED;
    // Picks one of four icons from the two boxes, so the picture follows the boxes before Apply
    // has stored them.
    const int id = invert ? (mirror ? IDI_RS_PAGE_BOTH : IDI_RS_PAGE_INVERTED)
                          : (mirror ? IDI_RS_PAGE_MIRRORED : IDI_RS_PAGE);
    const auto module = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(d, GWLP_HINSTANCE));
    const HICON icon = ::LoadIconW(module, MAKEINTRESOURCEW(id));  // shared: not destroyed
    ::SendDlgItemMessageW(d, IDC_RS_PREVIEW, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

// Setting a timer again under the same id restarts it, so a quick run of changes, such as a slider
// drag, ends in a single repaint. OnTimer must run to turn drawing back on.
void RubberStampDialog::HoldListRedraw() {
    ::SendMessageW(Item(IDC_RS_LIST), WM_SETREDRAW, FALSE, 0);
    ::SetTimer(GetHandle(), rs_profile::kRedrawTimer, rs_profile::kRedrawDelayMs, nullptr);
}

// Puts the entry's present text into its row. A list box can't change a row's text in place, so
// the row is deleted and inserted again, which loses the selection and makes the last call
// necessary.
void RubberStampDialog::ReplaceSelectedEntry() {
    const int selected = Selected();
    if (!list_.Valid(selected)) return;
    const HWND box = Item(IDC_RS_LIST);
    HoldListRedraw();
    ::SendMessageW(box, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    ::SendMessageW(box, LB_INSERTSTRING, static_cast<WPARAM>(selected),
                   reinterpret_cast<LPARAM>(rs_profile::W(list_.Entry(selected))));
    ::SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// When list_ has nothing to give for the selection, work_ stays as it was. A shoulder that isn't
// in the list thus survives Apply instead of being blanked.
void RubberStampDialog::TakeSelected() {
    ShoulderSettings block{};
    if (list_.Applied(Selected(), block)) work_ = block;
}

void RubberStampDialog::EnableApply() { apply_.Enable(TRUE); }

INT_PTR RubberStampDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND d = GetHandle();
    work_ = settings_->Shoulder;
    // A block with neither a resource id nor a name counts as having no shoulder yet, and starts
    // from built-in profile 0.
    if (work_.ShoulderResourceID == 0 && work_.ShoulderName[0] == u'\0')
        LoadShoulderProfile(&work_, 0, ShoulderNameIds::SettingsLibrary);

    header_.Attach(d, IDC_RS_HEADER);
    header_.SetNormalParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetPressedParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetHoverParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetDisabledParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetCaption(IDS_RS_CAPTION, nullptr);
    ::SetWindowTextW(d, LibraryText(IDS_RS_CAPTION).c_str());
    const ButtonBitmaps small = {IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_PRESSED, IDB_ZG_SMALL_HOVER,
                                 IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_DISABLED};
    const struct {
        OwnerDrawButton* button;
        int id;
        uint32_t caption;
    } buttons[] = {{&new_, IDC_RS_NEW, IDS_ZG_NEW},
                   {&delete_, IDC_RS_DELETE, IDS_RS_DELETE},
                   {&rename_, IDC_RS_RENAME, IDS_RS_RENAME},
                   {&apply_, IDC_RS_APPLY, IDS_ZG_APPLY},
                   {&close_, IDCANCEL, IDS_RS_CLOSE}};
    for (const auto& b : buttons) {
        b.button->Attach(d, b.id);
        b.button->SetBitmaps(small);
        b.button->SetCaption(b.caption, nullptr);
        b.button->SizeToBitmap();
    }
    for (const auto& [item, text] :
         {std::pair{IDC_RS_LIST_LABEL, IDS_RS_TAPER_SELECTION}, std::pair{IDC_RS_POWERS, IDS_RS_POWERS},
          std::pair{IDC_RS_IMAGE_LABEL, IDS_RS_IMAGE_OPTIONS}, std::pair{IDC_RS_INVERT, IDS_RS_INVERT},
          std::pair{IDC_RS_MIRROR, IDS_RS_MIRROR}})
        ::SetDlgItemTextW(d, item, LibraryText(text).c_str());

    const auto systemFont = reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT));
    ::SendMessageW(Item(IDC_RS_LIST), WM_SETFONT, systemFont, FALSE);
    rs_profile::SubclassList(Item(IDC_RS_LIST));
    // Makes the first selection, which ShowName and RefreshAll below depend on.
    FillProfileList();

    ::SendMessageW(Item(IDC_RS_NAME), EM_LIMITTEXT, rs_profile::kNameEditLimit, 0);
    for (int column = 0; column < rs_profile::kColumns; ++column) {
        ::SendDlgItemMessageW(d, IDC_RS_SLIDER_FIRST + column, TBM_SETRANGE, FALSE,
                              MAKELPARAM(0, rs_profile::kSliderRange));
        ::EnableWindow(Item(IDC_RS_SLIDER_FIRST + column), Editable());
    }
    // The two end fields are locked once here, because SetControlStates deals only with the
    // sixteen steps between them.
    rs_profile::SetReadOnly(d, IDC_RS_PERCENT_FIRST, true);
    rs_profile::SetReadOnly(d, IDC_RS_PERCENT_FIRST + rs_profile::kLastColumn, true);
    ShowName();
    RefreshAll();
    ::CheckDlgButton(d, IDC_RS_INVERT, settings_->InvertColor != 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(d, IDC_RS_MIRROR, settings_->Mirror != 0 ? BST_CHECKED : BST_UNCHECKED);
    ShowPagePicture();
    // Nothing has been changed yet. Setting the check boxes and the selection from code sends no
    // click or selection message that would turn Apply on.
    apply_.Enable(FALSE);
    for (const int id : {IDC_RS_INVERT, IDC_RS_MIRROR, IDC_RS_NAME, IDC_RS_LIST})
        ::EnableWindow(Item(id), Editable());
    new_.Enable(Editable());
    rename_.Enable(FALSE);
    // The frame is given the header's window, so the header has to be attached before it.
    frame_.Attach(d, header_.GetHandle());
    return 1;
}

void RubberStampDialog::OnNew() {
    if (!Editable()) return;
    int base = Selected();
    // With no row selected the last entry serves as the base: of seven entries, index 6.
    if (!list_.Valid(base)) base = list_.Count() - 1;
    const int added = list_.New(base, rs_profile::U(LibraryText(IDS_RS_CUSTOM_SHOULDER)));
    // A negative index means that no profile was added, and the dialog stays as it was.
    if (added < 0) return;
    FillListBox(added);
    ShowName();
    RefreshAll();
    ::SetFocus(Item(IDC_RS_NAME));
    rename_.Enable(TRUE);
    EnableApply();
}

void RubberStampDialog::OnDelete() {
    int selected = Selected();
    if (!Editable() || !list_.IsCustom(selected)) return;
    std::wstring question = LibraryText(IDS_RS_DELETE_QUESTION);
    const std::u16string_view name = list_.Name(selected).substr(0, kTaperNameMax);
    // The name is put in by replacing the mark rather than by formatting, so a percent sign within
    // a name is plain text. A question without the mark is shown as it is.
    const size_t at = question.find(L"%s");
    if (at != std::wstring::npos) question.replace(at, 2, std::wstring(name.begin(), name.end()));
    const int answer = ShowMessageBox(GetHandle(), question.c_str(), LibraryText(IDS_RS_DELETE).c_str(),
                                      MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        ::SetDlgItemTextW(GetHandle(), IDC_RS_NAME, L"");
        // Delete returns the index to select next, which is valid for the shortened list; the old
        // index may now mean another profile.
        selected = list_.Delete(selected);
        FillListBox(selected);
    }
    TakeSelected();
    ShowName();
    RefreshAll();
    ::SetFocus(Item(IDC_RS_NAME));
    rename_.Enable(TRUE);
    EnableApply();
}

void RubberStampDialog::OnRename() {
    const int selected = Selected();
    if (!Editable() || !list_.IsCustom(selected)) return;
    // A refused name gives a beep and leaves the entry alone. The typed text stays in the field,
    // and the next change to it turns Rename on again.
    if (list_.Rename(selected, rs_profile::U(rs_profile::TextOfItem(GetHandle(), IDC_RS_NAME))))
        ReplaceSelectedEntry();
    else
        ::MessageBeep(MB_OK);
    rename_.Enable(FALSE);
    EnableApply();
}

void RubberStampDialog::OnApply() {
    const std::vector<std::u16string> custom = list_.CustomEntries();
    // The lambda refers to local variables, so asUser has to run it before returning.
    const auto write = [&] {
        return SaveTaperProfileFile(place_.path.c_str(), custom, LibraryTaperFileForm());
    };
    // Writing goes through asUser when the place supplies one; a place without it is written
    // directly.
    const bool saved = place_.asUser ? place_.asUser(write) : write();
    TakeSelected();
    // The block is updated whether or not the file could be written, and applied_ is set too, so
    // closing after a failed save still reports the settings as applied.
    settings_->Shoulder = work_;
    settings_->Mirror = ::IsDlgButtonChecked(GetHandle(), IDC_RS_MIRROR) == BST_CHECKED ? 1 : 0;
    settings_->InvertColor = ::IsDlgButtonChecked(GetHandle(), IDC_RS_INVERT) == BST_CHECKED ? 1 : 0;
    applied_ = true;
    if (!saved) {
        // Apply stays on: the profiles are still only in this list.
        ShowMessageBox(GetHandle(), LibraryText(IDS_RS_NOT_SAVED).c_str(),
                       LibraryText(IDS_RS_CAPTION).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    apply_.Enable(FALSE);
}

void RubberStampDialog::OnStepSwitch(int step) {
    const int selected = Selected();
    if (!Editable() || !list_.IsCustom(selected)) return;
    HoldListRedraw();
    // The box has already changed when its click arrives, so its present state is the one wanted.
    list_.SwitchStep(selected, step,
                     ::IsDlgButtonChecked(GetHandle(), rs_profile::kSwitchIds[step]) == BST_CHECKED);
    ReplaceSelectedEntry();
    // Column 0 is the fixed start, so step 3, for example, is shown in column 4.
    RefreshColumn(step + 1);
    SetControlStates();
    EnableApply();
}

// Takes the text of one percentage field into the selected profile. Typing and slider moves both
// end here; OnVScroll writes its value into the field first.
void RubberStampDialog::TakePercent(int column) {
    const int selected = Selected();
    const int step = column - 1;
    int64_t percent = 0;
    HoldListRedraw();
    // The order matters: percent has a meaning only after the scan has succeeded, and
    // SetStepPercent is the last to be asked because it makes the change.
    if (Editable() && list_.IsCustom(selected) &&
        ::IsDlgButtonChecked(GetHandle(), rs_profile::kSwitchIds[step]) == BST_CHECKED &&
        rs_profile::ScanItemNumber(GetHandle(), IDC_RS_PERCENT_FIRST + column, percent) &&
        list_.SetStepPercent(selected, step, percent)) {
        ReplaceSelectedEntry();
        EnableApply();
    }
    // Runs on success and on refusal alike. An accepted value is shown as stored, while a refused
    // one gives way to the value in list_.
    RefreshColumn(column);
    SetControlStates();
}

void RubberStampDialog::OnCount(int step) {
    const int selected = Selected();
    int64_t count = 0;
    // A switched-off step takes no count, so leaving its field changes nothing.
    if (!Editable() || !list_.IsCustom(selected) ||
        ::IsDlgButtonChecked(GetHandle(), rs_profile::kSwitchIds[step]) != BST_CHECKED)
        return;
    HoldListRedraw();
    if (rs_profile::ScanItemNumber(GetHandle(), IDC_RS_COUNT_FIRST + step, count) &&
        list_.SetStepCount(selected, step, count)) {
        ReplaceSelectedEntry();
        EnableApply();
    }
    RefreshAll();  // the later steps move with the count
}

INT_PTR RubberStampDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int item = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (item) {
    case IDC_RS_LIST:
        // Selecting a row only shows the profile; work_ takes it over later, in OnApply.
        if (code == LBN_SELCHANGE) {
            ShowName();
            RefreshAll();
            rename_.Enable(FALSE);
            EnableApply();
        }
        return 1;
    case IDC_RS_NAME:
        // Gaining the focus counts as well as typing, so Rename becomes available as soon as the
        // user enters the field of a custom profile.
        if ((code == EN_CHANGE || code == EN_SETFOCUS) && !settingName_) {
            rename_.Enable(CustomSelected() && Editable());
            EnableApply();
        }
        return 1;
    case IDC_RS_NEW:
        if (code == BN_CLICKED) OnNew();
        return 1;
    case IDC_RS_DELETE:
        if (code == BN_CLICKED) OnDelete();
        return 1;
    case IDC_RS_RENAME:
        if (code == BN_CLICKED) OnRename();
        return 1;
    case IDC_RS_APPLY:
        if (code == BN_CLICKED) OnApply();
        return 1;
    case IDC_RS_INVERT:
    case IDC_RS_MIRROR:
        if (code == BN_CLICKED) {
            ShowPagePicture();
            EnableApply();
        }
        return 1;
    // The Esc key also arrives as IDCANCEL, so it closes the dialog in the same way as the button.
    // Posting lets this handler finish first.
    case IDCANCEL: ::PostMessageW(GetHandle(), WM_CLOSE, 0, 0); return 1;
    default: break;
    }
    const int step = rs_profile::StepOfSwitch(item);
    if (step >= 0) {
        if (code == BN_CLICKED) OnStepSwitch(step);
        return 1;
    }
    // Fields are read when they lose the focus, not at each key, since a refresh would otherwise
    // rewrite a number that is only half typed.
    if (code != EN_KILLFOCUS) return 0;
    // Both bounds are strict, which leaves out the fixed ends: columns 1 to 16 pass. The count
    // fields below belong to the steps only, so their range starts at the first id.
    if (item > IDC_RS_PERCENT_FIRST && item < IDC_RS_PERCENT_FIRST + rs_profile::kLastColumn) {
        TakePercent(item - IDC_RS_PERCENT_FIRST);
        return 1;
    }
    if (item >= IDC_RS_COUNT_FIRST && item < IDC_RS_COUNT_FIRST + kTaperStepCount) {
        OnCount(item - IDC_RS_COUNT_FIRST);
        return 1;
    }
    return 0;
}

INT_PTR RubberStampDialog::OnVScroll(WPARAM wParam, LPARAM lParam) {
    const int column = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) - IDC_RS_SLIDER_FIRST;
    // Scroll messages from any other control give an index outside the columns and are left
    // unhandled.
    if (column < 0 || column >= rs_profile::kColumns || !Editable()) return 0;
    const int position = static_cast<int>(::SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
    // Turns the position round so that up means more power: position 70 is 30%, and a page up from
    // there gives 35%.
    int percent = rs_profile::kSliderRange - position;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: percent += rs_profile::kLineStep; break;
    case SB_LINEDOWN: percent -= rs_profile::kLineStep; break;
    case SB_PAGEUP: percent += rs_profile::kPageStep; break;
    case SB_PAGEDOWN: percent -= rs_profile::kPageStep; break;
    default: break;
    }
    // Keeps a step taken near either end within the range: 98% plus a page of 5 stays at 100%.
    percent = std::clamp(percent, 0, rs_profile::kSliderRange);
    ::SetDlgItemTextW(GetHandle(), IDC_RS_PERCENT_FIRST + column, (std::to_wstring(percent) + L"%").c_str());
    if (column == 0 || column == rs_profile::kLastColumn) {
        RefreshColumn(column);  // the ends are fixed
    } else {
        // Reads the text just written back from the field. If the step is switched off, the value
        // is refused and the refresh returns the slider to the top.
        TakePercent(column);
    }
    EnableApply();
    return 1;
}

INT_PTR RubberStampDialog::OnTimer(WPARAM wParam, LPARAM) {
    // The timer repeats until killed, so it is stopped at its first tick. Rows changed while
    // drawing was off haven't been painted, hence the invalidation of the whole list.
    if (wParam != rs_profile::kRedrawTimer) return 0;
    ::KillTimer(GetHandle(), rs_profile::kRedrawTimer);
    ::SendMessageW(Item(IDC_RS_LIST), WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(Item(IDC_RS_LIST), nullptr, TRUE);
    return 1;
}

// Stops a redraw that may still be waiting. Edits made since the last Apply are lost, and the
// result depends only on whether Apply ran.
INT_PTR RubberStampDialog::OnClose(WPARAM) {
    ::KillTimer(GetHandle(), rs_profile::kRedrawTimer);
    ::EndDialog(GetHandle(), applied_ ? kRubberStampApplied : kRubberStampUnchanged);
    return 1;
}

INT_PTR RubberStampDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

// The text background must match the brush returned, or each label would show its text on a box of
// another colour.
INT_PTR RubberStampDialog::OnCtlColorStatic(HDC dc, HWND) {
    ::SetBkColor(dc, kLightDialogColour);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

INT_PTR RubberStampDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_RS_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_RS_NEW: new_.DrawItem(item, false); return 1;
    case IDC_RS_DELETE: delete_.DrawItem(item, false); return 1;
    case IDC_RS_RENAME: rename_.DrawItem(item, false); return 1;
    case IDC_RS_APPLY: apply_.DrawItem(item, false); return 1;
    case IDCANCEL: close_.DrawItem(item, false); return 1;
    // Ids that aren't buttons of this dialog belong to the frame, whose result is passed on.
    default: return frame_.DrawItem(controlId, item);
    }
}

}  // namespace klv::zrvgui
