// The Manual Control page's mini sheet: a modeless property sheet made a
// child of the page, its own tab control hidden and replaced by three
// owner-drawn tab buttons (Raster, Vector, Engraving Field).
#include "settingsui/win/AdvancedPage.h"

#include <commctrl.h>

#include "common/framework/win/SharedBrushes.h"
#include "settingsui/win/AdvancedPageIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

// PSH_PROPSHEETPAGE makes the header take page records instead of handles, PSH_USECALLBACK makes
// MiniSheetCallback run, and PSH_MODELESS makes PropertySheetW return the sheet's window at once.
constexpr DWORD kMiniSheetFlags =
    PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK | PSH_MODELESS | PSH_NOCONTEXTHELP;
constexpr DWORD kMiniSheetStyle = WS_CHILD | WS_TABSTOP | DS_SETFONT;
constexpr DWORD kMiniSheetExStyle = WS_EX_CONTROLPARENT;  // tabbing runs into the mini pages
constexpr DWORD kMiniTabStyle = 0x100B;                   // owner-drawn push button, multi-line
constexpr UINT_PTR kMiniSubclassId = 0;
constexpr int kPlaceLeftOffset = 8;  // pixels the sheet stands left of its place marker
constexpr COLORREF kSelectedCaption = 0x000000;
constexpr COLORREF kOtherCaption = 0xFFFFFF;
constexpr POINT kCaptionOffset = {0, 0};
constexpr POINT kPressedCaptionOffset = {0, -2};
// One index serves these ids, kTabCaptions and the cases of MiniPage, so the three must keep the
// same order.
const int kTabIds[] = {IDC_AP_TAB_RASTER, IDC_AP_TAB_VECTOR, IDC_AP_TAB_EFIELD};
const uint32_t kTabCaptions[] = {IDS_ZG_RASTER, IDS_AP_VECTOR, IDS_AP_ENGRAVING_FIELD};
const ButtonBitmaps kTabBitmaps = {IDB_AP_MINI_TAB, IDB_AP_MINI_TAB_PRESSED, IDB_AP_MINI_TAB_HOVER, 0,
                                   IDB_AP_MINI_TAB};

// The -1 lets MiniSheetProc tell the tab buttons from the sheet's other controls, whose messages
// it passes on.
int TabIndex(int id) {
    for (int i = 0; i < 3; ++i)
        if (kTabIds[i] == id) return i;
    return -1;
}

}  // namespace

// The loops over kMiniPages and the callers with a tab index use the pointer unchecked, so
// kMiniPages must not go past the cases here.
MiniPropPage* AdvancedPage::MiniPage(int index) {
    switch (index) {
    case 0: return &rasterPage_;
    case 1: return &vectorPage_;
    case 2: return &efieldPage_;
    default: return nullptr;
    }
}

// At PSCB_PRECREATE the parameter points to the sheet's dialog template in memory. Changing the
// styles there makes the sheet start life as a child window; without it the sheet would be made
// with the template's own styles.
int CALLBACK AdvancedPage::MiniSheetCallback(HWND, UINT message, LPARAM parameter) {
    if (message == PSCB_PRECREATE && parameter != 0) {
        auto* words = reinterpret_cast<WORD*>(parameter);
        auto* dwords = reinterpret_cast<DWORD*>(parameter);
        // An extended template starts with its version word 1 and the signature 0xFFFF.
        if (words[1] == 0xFFFF) {
            // In the extended layout the version and signature fill dword 0 and the help id dword
            // 1, so the extended style is dword 2 and the style dword 3. The plain layout has the
            // style first.
            dwords[2] = kMiniSheetExStyle;
            dwords[3] = kMiniSheetStyle;
        } else {
            auto* dialog = reinterpret_cast<DLGTEMPLATE*>(parameter);
            dialog->style = kMiniSheetStyle;
            dialog->dwExtendedStyle = kMiniSheetExStyle;
        }
    }
    return 0;
}

// The records are filled before the sheet exists, the subclass is installed before the tab buttons
// are made, and placing comes last because it needs the buttons' sizes. An early return leaves the
// page without a sheet.
void AdvancedPage::CreateMiniSheet() {
    const HINSTANCE module = GetInstance();
    for (int i = 0; i < kMiniPages; ++i) {
        MiniPropPage* page = MiniPage(i);
        // A library built without a page's template makes no mini sheet; the
        // page then works without the mini pages.
        if (::FindResourceW(module, MAKEINTRESOURCEW(page->TemplateId()), MAKEINTRESOURCEW(5)) == nullptr)
            return;
        PROPSHEETPAGEW& record = miniPageRecords_[i];
        record = {};
        record.dwSize = sizeof record;
        record.dwFlags = 0;
        record.hInstance = module;
        record.pszTemplate = MAKEINTRESOURCEW(page->TemplateId());
        record.pfnDlgProc = PageDialogProcedure;
        // The dialog procedure is shared by the mini pages. Windows hands it this record with
        // WM_INITDIALOG, and lParam tells it which page object is meant.
        record.lParam = reinterpret_cast<LPARAM>(page);
    }
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof header;
    header.dwFlags = kMiniSheetFlags;
    header.hwndParent = GetHandle();
    header.hInstance = module;
    header.nPages = kMiniPages;
    header.nStartPage = 0;
    header.ppsp = miniPageRecords_;
    header.pfnCallback = MiniSheetCallback;
    const INT_PTR made = ::PropertySheetW(&header);
    // Both 0 and -1 mean that no sheet was made, so neither may be stored as a window.
    if (made == 0 || made == -1) return;
    miniSheet_ = reinterpret_cast<HWND>(made);

    for (const int id : {IDOK, IDCANCEL}) ::ShowWindow(::GetDlgItem(miniSheet_, id), SW_HIDE);
    ::SetWindowSubclass(miniSheet_, MiniSheetProc, kMiniSubclassId, reinterpret_cast<DWORD_PTR>(this));
    // The tab control stays hidden; its class (shared by the whole process,
    // the outer sheet's tab control included) keeps its background.
    const auto tabs = reinterpret_cast<HWND>(::SendMessageW(miniSheet_, PSM_GETTABCONTROL, 0, 0));
    if (tabs != nullptr) ::ShowWindow(tabs, SW_HIDE);
    for (int i = 0; i < kMiniPages; ++i) {
        OwnerDrawButton& tab = MiniPage(i)->TabButton();
        // The size of 1 by 1 is a placeholder until SizeToBitmap. The sheet is the parent, so the
        // buttons' WM_COMMAND and WM_DRAWITEM arrive in MiniSheetProc.
        tab.Create(kMiniTabStyle, 0, 0, 1, 1, miniSheet_, kTabIds[i], module);
        tab.SetBitmaps(kTabBitmaps);
        tab.SizeToBitmap();
        tab.SetCaption(kTabCaptions[i], nullptr);
        tab.SetCaptionOffsets(kCaptionOffset, kPressedCaptionOffset);
        // Tab 0 starts in the selected colour, matching nStartPage above.
        const COLORREF colour = i == 0 ? kSelectedCaption : kOtherCaption;
        tab.SetCaptionColours(colour, colour);
    }
    PlaceMiniSheet();
    ::ShowWindow(miniSheet_, SW_SHOW);
}

// Runs once at creation and again from OnMove. The null test covers moves that come before the
// sheet is made or after it is destroyed.
void AdvancedPage::PlaceMiniSheet() {
    if (miniSheet_ == nullptr) return;
    const HWND page = GetHandle();
    RECT place = {};
    ::GetWindowRect(Item(IDC_AP_MINI_SHEET_PLACE), &place);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
    ::SetWindowPos(miniSheet_, nullptr, place.left - kPlaceLeftOffset, place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT pageRect = {};
    ::GetWindowRect(page, &pageRect);
    RECT outer = {};
    ::GetWindowRect(::GetParent(page), &outer);
    // The tabs start one pixel left of the page's offset within its parent window. With the page
    // at 110 and the parent at 100, x is 9; tabs 60 wide then stand at 9, 69 and 129.
    int x = pageRect.left - outer.left - 1;
    for (int i = 0; i < kMiniPages; ++i) {
        OwnerDrawButton& tab = MiniPage(i)->TabButton();
        const int width = tab.CachedWidth();
        ::SetWindowPos(tab.GetHandle(), HWND_TOP, x, 0, width, tab.CachedHeight(), SWP_NOACTIVATE);
        x += width;
    }
}

// The caption colours are changed here, while the pressed look comes from MiniSheetProc, which
// asks the sheet for its current page when a tab is drawn.
void AdvancedPage::SelectMiniPage(int index) {
    for (int i = 0; i < kMiniPages; ++i) {
        OwnerDrawButton& tab = MiniPage(i)->TabButton();
        const COLORREF colour = i == index ? kSelectedCaption : kOtherCaption;
        tab.SetCaptionColours(colour, colour);
        tab.Invalidate();
    }
    ::SendMessageW(miniSheet_, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

LRESULT CALLBACK AdvancedPage::MiniSheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR self) {
    auto* page = reinterpret_cast<AdvancedPage*>(self);
    switch (message) {
    case WM_DRAWITEM: {
        const int index = TabIndex(static_cast<int>(wParam));
        if (index >= 0) {
            MiniPropPage* mini = page->MiniPage(index);
            // The tab whose page is current is drawn with the flag set. The null test keeps a
            // missing current page from matching a mini page that has no window.
            const auto current = reinterpret_cast<HWND>(::SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0));
            mini->TabButton().DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam),
                                       current != nullptr && mini->GetHandle() == current);
        }
        break;
    }
    case WM_COMMAND: {
        const int index = TabIndex(LOWORD(wParam));
        if (index >= 0) {
            page->SelectMiniPage(index);
            // A tab click ends here; commands from other controls go on to the sheet's own
            // procedure.
            return 0;
        }
        break;
    }
    case WM_CTLCOLORDLG: return reinterpret_cast<LRESULT>(GetDarkBrush());
    case kMiniSheetChanged:
        // A mini page reports a change. The print mode may limit the pens' modes and the unit
        // choice alters the Z text, so the pens are adjusted before the list and the Z box are
        // redrawn.
        page->ApplyPrintModeToPens();
        ::InvalidateRect(page->pens_, nullptr, FALSE);
        page->RefreshEdit(kZ);
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, MiniSheetProc, kMiniSubclassId);
        // Clearing the handle makes a later PlaceMiniSheet return early instead of using a dead
        // window.
        page->miniSheet_ = nullptr;
        break;
    default: break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace klv::zrvgui
