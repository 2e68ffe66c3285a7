/*
 * Runs a modal dialog that edits one material category's id and name, writing the results through
 * pointers the caller owns. The constructor settles the starting id and name from the source,
 * OnInitDialog shows them, and Show returns how the dialog ended. Leaving the id box runs the id
 * check at once, while the name is checked only on OK. Each of these steps opens the source if
 * needed and closes it when done, so it is not held open while the user types.
 */
#include "settingsui/win/CategoryEditDialog.h"

#include <string>

#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"
#include "settingsui/core/CategoryEditing.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/MaterialEditIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

// A COLORREF is laid out as 0x00BBGGRR; with three equal bytes the order makes no difference.
constexpr COLORREF kCategoryLabelBackground = 0xE2E2E2;
constexpr int kCategoryIdBoxChars = 16;     // what the id edit gives
constexpr int kCategoryNameBoxChars = 128;  // what the name edit gives

// The buffer has one extra place for the terminator, and the returned length excludes it. With
// limit 16 the buffer holds 17 characters, and "42" is cut back to length 2; an empty box or a
// failed call gives an empty string.
std::wstring CategoryItemText(HWND dialog, int id, int limit) {
    std::wstring text(static_cast<size_t>(limit) + 1, L'\0');
    const int length = ::GetDlgItemTextW(dialog, id, text.data(), limit + 1);
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

// Windows wchar_t is a 16-bit unit like char16_t, so copying unit by unit keeps surrogate pairs
// intact in both directions.
std::u16string CategoryU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::wstring CategoryWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

void SkinCategoryButton(OwnerDrawButton& button, HWND dialog, int id, uint32_t caption) {
    button.Attach(dialog, id);
    button.SetBitmaps(
        {IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_PRESSED, IDB_ZG_SMALL_HOVER, 0, IDB_ZG_SMALL_DISABLED});
    button.SetCaption(caption, nullptr);
}

}  // namespace

// An id of 0 on entry asks for a new category: *id_ gets a fresh id, or kCategoryIdFirst when the
// source won't open, and the name starts empty. This is written before the dialog appears and
// Cancel does not undo it, so callers must go by Show's result. Both pointers must outlive the
// dialog.
CategoryEditDialog::CategoryEditDialog(MaterialsSource& source, int language, int32_t* id,
                                       std::u16string* name)
    : source_(source)
    , language_(language)
    , id_(id)
    , name_(name) {
    const bool opened = source_.IsOpen() || source_.Open();
    if (*id_ != 0) {
        if (!opened || !source_.ReadCategoryName(*id_, language_, *name_)) name_->clear();
    } else {
        *id_ = opened ? NewCategoryId(source_) : kCategoryIdFirst;
        name_->clear();
    }
    if (opened) source_.Close();
}

// Blocks until EndDialog; the result is IDOK or IDCANCEL, or DialogBoxParamW's own failure value
// if the dialog could not be created.
INT_PTR CategoryEditDialog::Show(HWND parent) {
    return ::DialogBoxParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_CATEGORY_EDIT), parent,
                             DialogProcedure, reinterpret_cast<LPARAM>(this));
}

void CategoryEditDialog::SetText(int control, const std::wstring& text) {
    // An edit control sends EN_CHANGE while its text is being set, so the flag must be up during
    // the call; otherwise filling in the name would enable OK as if the user had typed.
    settingText_ = true;
    ::SetDlgItemTextW(GetHandle(), control, text.c_str());
    settingText_ = false;
}

INT_PTR CategoryEditDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    header_.Attach(dialog, IDC_ME_HEADER);
    header_.SetNormalParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetPressedParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetHoverParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetDisabledParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetCaption(IDS_ME_MATERIAL_CATEGORY, nullptr);
    ::SetWindowTextW(dialog, LibraryText(IDS_ME_MATERIAL_CATEGORY).c_str());
    SkinCategoryButton(ok_, dialog, IDOK, IDS_ZG_OK);
    // OK stays disabled until the name is changed by hand or the id box loses focus.
    ok_.Enable(FALSE);
    SkinCategoryButton(cancel_, dialog, IDCANCEL, IDS_ZG_CANCEL);
    ok_.SizeToBitmap();
    cancel_.SizeToBitmap();
    // A stock font belongs to the system, so nothing here has to delete it.
    const auto systemFont = reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT));
    for (const int id : {IDC_CE_ID_LABEL, IDC_CE_NAME_LABEL, IDC_CE_ID, IDC_CE_NAME})
        ::SendDlgItemMessageW(dialog, id, WM_SETFONT, systemFont, TRUE);
    ::SetDlgItemTextW(dialog, IDC_CE_ID_LABEL, (LibraryText(IDS_ME_CATEGORY_ID) + L":").c_str());
    ::SetDlgItemTextW(dialog, IDC_CE_NAME_LABEL, (LibraryText(IDS_ME_NAME) + L":").c_str());
    ::SendDlgItemMessageW(dialog, IDC_CE_ID, EM_LIMITTEXT, kCategoryIdBoxChars, 0);
    ::SendDlgItemMessageW(dialog, IDC_CE_NAME, EM_LIMITTEXT, kCategoryNameBoxChars, 0);
    frame_.Attach(dialog, header_.GetHandle());
    SetText(IDC_CE_NAME, CategoryWide(*name_));
    SetText(IDC_CE_ID, std::to_wstring(*id_));
    return 1;
}

// The box is rewritten from *id_ after the check, so typed text that did not end up in *id_
// disappears. If the source can't be opened, the typed id is dropped without a message.
void CategoryEditDialog::IdLeft() {
    const std::u16string typed = CategoryU16(CategoryItemText(GetHandle(), IDC_CE_ID, kCategoryIdBoxChars));
    const bool opened = source_.IsOpen() || source_.Open();
    if (opened) {
        if (CheckCategoryId(source_, language_, typed, *id_) == CategoryIdOutcome::kDuplicate)
            ShowMessageBox(GetHandle(), LibraryText(IDS_ME_DUPLICATE_ID).c_str(), L"", MB_OK | MB_ICONERROR);
        source_.Close();
    }
    SetText(IDC_CE_ID, std::to_wstring(*id_));
    ok_.Enable(TRUE);
}

void CategoryEditDialog::Accept() {
    const std::u16string typed =
        CategoryU16(CategoryItemText(GetHandle(), IDC_CE_NAME, kCategoryNameBoxChars));
    const bool opened = source_.IsOpen() || source_.Open();
    // Without the source, duplicates can't be looked up, so only the first character is tested: ""
    // and " Wood" are refused, "Wood" is accepted.
    const CategoryNameOutcome outcome = opened ? CheckCategoryName(source_, language_, *id_, typed)
                                        : typed.empty() || typed[0] == u' ' || typed[0] == u'\t'
                                            ? CategoryNameOutcome::kRefused
                                            : CategoryNameOutcome::kAccepted;
    if (opened) source_.Close();
    // A refused name leaves the dialog open without a message, and *name_ is untouched until a
    // name is accepted.
    if (outcome == CategoryNameOutcome::kRefused) return;
    if (outcome == CategoryNameOutcome::kDuplicate) {
        ShowMessageBox(GetHandle(), LibraryText(IDS_ME_DUPLICATE_NAME).c_str(), L"", MB_OK | MB_ICONERROR);
        return;
    }
    *name_ = typed;
    ::EndDialog(GetHandle(), IDOK);
}

INT_PTR CategoryEditDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_CE_NAME:
        if (code == EN_CHANGE && !settingText_) ok_.Enable(TRUE);
        return 1;
    case IDC_CE_ID:
        if (code == EN_KILLFOCUS) IdLeft();
        return 1;
    case IDOK:
        // The id typed last counts even when OK is pressed from the keyboard.
        if (::GetFocus() == ::GetDlgItem(GetHandle(), IDC_CE_ID)) IdLeft();
        Accept();
        return 1;
    case IDCANCEL: ::EndDialog(GetHandle(), IDCANCEL); return 1;
    default: return 0;
    }
}

// Any wParam other than IDOK ends the dialog as a cancel.
INT_PTR CategoryEditDialog::OnClose(WPARAM wParam) {
    ::EndDialog(GetHandle(), wParam == IDOK ? IDOK : IDCANCEL);
    return 1;
}

INT_PTR CategoryEditDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

// The background colour fills behind the letters, and the returned brush paints the rest of the
// label. The brush is shared, so it must not be deleted here.
INT_PTR CategoryEditDialog::OnCtlColorStatic(HDC dc, HWND) {
    ::SetBkColor(dc, kCategoryLabelBackground);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

INT_PTR CategoryEditDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_ME_HEADER: header_.DrawItem(item, false); return 1;
    case IDOK: ok_.DrawItem(item, false); return 1;
    case IDCANCEL: cancel_.DrawItem(item, false); return 1;
    // Ids other than the header and the two buttons are offered to the frame, whose answer says
    // whether the item was drawn.
    default: return frame_.DrawItem(controlId, item);
    }
}

}  // namespace klv::zrvgui
