/*
 * Supplies what the printer pages have in common: header, OK, Cancel, Load and Save buttons,
 * settings file dialogs and the dark band at the top. OnInitDialog finds the sheet and attaches
 * the buttons, after which OnDrawItem can paint them and OnCommand can pass closing commands to
 * the sheet. DrawHeader composes the header's caption from the laser power, the model and a
 * version text that it caches in the page. Derived pages add their own controls and handle the
 * commands this base leaves alone.
 */
#include "settingsui/win/PrinterPropPage.h"

#include <prsht.h>

#include <cstdio>

#include "Control/localisation/ProcessLocalisation.h"
#include "Control/panel/settings/SettingsFile.h"
#include "common/framework/win/FileDialog.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"
#include "settingsui/core/LibrarySettings.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/win/SettingsFileDialogs.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/LibraryVersion.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

// Client rows 0 to 42; OnPaint uses it both to decide whether to fill and as the fill's lower
// edge.
constexpr int kDarkBandHeight = 43;  // pixels of the band across the top
const ButtonBitmaps kPageButtonBitmaps = {IDB_ZG_BUTTON_NORMAL, IDB_ZG_BUTTON_PRESSED, IDB_ZG_BUTTON_HOVER, 0,
                                          IDB_ZG_BUTTON_DISABLED};

}  // namespace

// Only the pointer is kept, so the block must stay alive as long as the page uses it.
PrinterPropPage::PrinterPropPage(PrinterSettings* block, int templateId)
    : PropPage(templateId)
    , block_(block) {}

// Needs the page's window, since each button is attached by looking up its control id there.
void PrinterPropPage::CreateButtons() {
    header_.Attach(GetHandle(), IDC_ZG_HEADER);
    // All four states get the same bitmaps, so the header does not change its look under the mouse
    // or when disabled.
    header_.SetNormalParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetPressedParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetHoverParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetDisabledParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    // The rows hold references, so the loop works on the page's own members and not on copies.
    const struct {
        OwnerDrawButton& button;
        int id;
        uint32_t caption;
    } buttons[] = {
        {ok_, IDOK, IDS_ZG_OK},
        {cancel_, IDCANCEL, IDS_ZG_CANCEL},
        {load_, IDC_ZG_LOAD, IDS_ZG_LOAD},
        {save_, IDC_ZG_SAVE, IDS_ZG_SAVE},
    };
    for (const auto& b : buttons) {
        b.button.Attach(GetHandle(), b.id);
        b.button.SetBitmaps(kPageButtonBitmaps);
        b.button.SetCaption(b.caption, nullptr);
    }
    module_ = GetInstance();
}

// Call it after CreateButtons, because the text goes to the header's window. With databaseVersion
// set the caption ends in the material database's version, otherwise in the library's, and
// materials is used only in the first case.
void PrinterPropPage::DrawHeader(int32_t modelCode, int32_t laserSelection, bool databaseVersion,
                                 MaterialsSource* materials) {
    int32_t top = 0;
    int32_t bottom = 0;
    ReadSetting(kPowerTopKey, top);
    ReadSetting(kPowerBottomKey, bottom);
    // Ample room: the largest 32-bit number has 10 digits, and with the W and the null that makes
    // 12. A result of 60 reads 60W.
    wchar_t watts[16];
    std::swprintf(watts, 16, L"%uW", LaserWattsOr25(laserSelection, top, bottom));
    // The database is asked only while no version is cached. A failed open or read leaves the text
    // empty, so a later call tries again.
    if (databaseVersion && databaseVersion_.empty() && materials != nullptr) {
        const bool wasOpen = materials->IsOpen();
        if (wasOpen || materials->Open()) {
            std::u16string version;
            if (materials->ReadDbVersion(version)) databaseVersion_.assign(version.begin(), version.end());
            // A database that was already open belongs to someone still using it, so only one
            // opened here is closed again.
            if (!wasOpen) materials->Close();
        }
    }
    if (!databaseVersion && libraryVersion_.empty()) libraryVersion_ = InstalledLibraryVersion();
    const std::u16string model = ModelName(modelCode);
    // For 60 watts the parts join as 60W, the settings phrase, the model name, three spaces, the
    // version label and the version.
    std::wstring text = watts;
    text += L" " + LibraryText(IDS_ZG_LASER_SETTINGS_FOR) + L" " + std::wstring(model.begin(), model.end()) +
            L"   ";
    text += LibraryText(databaseVersion ? IDS_ZG_DATABASE_VERSION : IDS_ZG_LIBRARY_VERSION) + L" ";
    // The window text and the button's own caption are both set to the same string, then the
    // header is repainted.
    text += databaseVersion ? databaseVersion_ : libraryVersion_;
    ::SetWindowTextW(header_.GetHandle(), text.c_str());
    header_.SetCaptionText(text.c_str());
    header_.Invalidate();
}

// False means either that the dialog was cancelled or that the reader returned 0, so callers
// should refresh their controls only on true.
bool PrinterPropPage::LoadSettingsFile(PrinterSettings& target) {
    FileDialogRequest request = {L"*.las", L"las", IDS_ZG_ENGRAVER_FILES, IDS_ZG_LOAD_TITLE, IDS_ZG_ANY_FILE};
    if (!ShowFileDialog(GetHandle(), request, false, CurrentLanguageStrings())) return false;
    return ReadEngraverSettingsFile(GetHandle(), request.file, target) != 0;
}

bool PrinterPropPage::SaveSettingsFile(const PrinterSettings& source) {
    FileDialogRequest request = {L"*.las", L"las", IDS_ZG_ENGRAVER_FILES, IDS_ZG_SAVE_TITLE, IDS_ZG_ANY_FILE};
    if (!ShowFileDialog(GetHandle(), request, true, CurrentLanguageStrings())) return true;
    WriteEngraverSettingsFile(request.file, source);
    return true;
}

// OK, Cancel and Apply belong to the sheet and are sent on with a zero lParam, so the sheet sees
// no control handle. Other ids, Load and Save included, return 0 and are left to the derived page.
INT_PTR PrinterPropPage::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL && id != IDC_ZG_APPLY) return 0;
    ::SendMessageW(sheet_, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return 1;
}

INT_PTR PrinterPropPage::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }
INT_PTR PrinterPropPage::OnCtlColorBtn(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }
// Statics share the edit controls' colours, so a change to OnCtlColorEdit shows in both.
INT_PTR PrinterPropPage::OnCtlColorStatic(HDC dc, HWND window) { return OnCtlColorEdit(dc, window); }

// Returning 0 tells a derived page that the control is not one of the shared five.
INT_PTR PrinterPropPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_ZG_HEADER: header_.DrawItem(item, false); return 1;
    case IDOK: ok_.DrawItem(item, false); return 1;
    case IDCANCEL: cancel_.DrawItem(item, false); return 1;
    case IDC_ZG_LOAD: load_.DrawItem(item, false); return 1;
    case IDC_ZG_SAVE: save_.DrawItem(item, false); return 1;
    default: return 0;
    }
}

INT_PTR PrinterPropPage::OnInitDialog(WPARAM, LPARAM) {
    // Stored before anything else because OnCommand sends its messages to this window.
    sheet_ = ::GetParent(GetHandle());
    CreateButtons();
    return 1;
}

INT_PTR PrinterPropPage::OnNotify(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The tab button shows whether its page is active, so it is repainted when the page is about
    // to lose that state.
    if (header != nullptr && header->code == static_cast<UINT>(PSN_KILLACTIVE)) TabButton().Invalidate();
    return 0;
}

INT_PTR PrinterPropPage::OnPaint() {
    PropPage::OnPaint();
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(GetHandle(), &paint);
    // The band is filled only where the update rectangle reaches it. A top of 10 fills rows 10 to
    // 42, while a top of 50 skips the fill.
    if (dc != nullptr && paint.rcPaint.top < kDarkBandHeight) {
        const RECT band = {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, kDarkBandHeight};
        ::FillRect(dc, &band, GetDarkBrush());
    }
    ::EndPaint(GetHandle(), &paint);
    return 1;
}

}  // namespace klv::zrvgui
