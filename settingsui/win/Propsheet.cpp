/*
 * Builds a modeless property sheet around a private copy of the caller's settings and replaces the
 * standard frame with dark backgrounds and owner-drawn tabs. Create copies the caller's block, has
 * Windows build the pages, then places the sheet, subclasses it and adds the tab buttons before
 * showing it. From then on SubclassProc receives the sheet's messages: a pressed tab switches the
 * page while it is being drawn, and OK or Apply goes to CommitData, which copies the block back.
 * Both pages work on the same block_ and font_ through pointers, so the Propsheet object must
 * outlive its window.
 */
#include "settingsui/win/Propsheet.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <cstring>

#include "Control/panel/settings/SettingsFile.h"
#include "common/framework/win/SharedBrushes.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/SheetPlacement.h"
#include "settingsui/win/SliderCalls.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

constexpr int kSheetFontHeight = 15;
constexpr DWORD kPageFlags = PSP_HIDEHEADER | PSP_USETITLE | PSP_USEICONID;
// PSH_MODELESS makes PropertySheetW return the sheet's window at once, which Create keeps in
// sheet_. PSH_USECALLBACK is what gets SheetCallback called.
constexpr DWORD kSheetFlags =
    PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK | PSH_MODELESS | PSH_NOCONTEXTHELP;
// DS_SETFONT has to stay in this style, because it tells Windows that font data follows in the
// dialog template.
constexpr DWORD kSheetStyle = WS_POPUP | WS_BORDER | DS_SETFONT;  // no caption, no system menu
constexpr DWORD kTabButtonStyle = 0x100B;                         // owner-drawn push button, multi-line
constexpr int kTabLeft = 12;          // the first tab's offset from the page's left edge, pixels
constexpr int kTabOverlap = 10;       // how far the tabs reach down into the page
constexpr int32_t kWizardFamily = 2;  // the compact models, whose sheet may be materials-only
constexpr UINT_PTR kSubclassId = 0;

}  // namespace

// The pages receive the addresses of block_ and font_ before either is filled in, so they must
// read through the pointers later and not in their constructors. The wizard setting is read only
// for models of family 2; every other model starts with materialsOnly_ at 0.
Propsheet::Propsheet(HINSTANCE module, int32_t modelCode, MaterialsSource& materials)
    : module_(module)
    , materialsOnly_(0)
    , materialsPage_(&block_, &font_, modelCode, materials)
    , advancedPage_(&block_, &font_, modelCode) {
    std::memset(&block_, 0, sizeof block_);
    int32_t wizardOnly = 1;
    materialsOnly_ = ModelFamily(modelCode) == kWizardFamily && ReadSetting(kWizardOnlyKey, wizardOnly) != 0;
    font_ = ::CreateFontW(kSheetFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH,
                          L"Arial");
}

// The class backgrounds go back first, because that needs windows that still exist. The sheet may
// have been destroyed earlier, hence the IsWindow test.
Propsheet::~Propsheet() {
    RestoreClasses();
    if (font_ != nullptr) ::DeleteObject(font_);
    if (sheet_ != nullptr && ::IsWindow(sheet_)) ::DestroyWindow(sheet_);
}

// A class background is shared by all windows of the class in the process, so the old value is
// recorded for RestoreClasses. Once the array is full, further calls change nothing, so that no
// class is darkened without a way back.
void Propsheet::DarkenClass(HWND window) {
    if (window == nullptr || darkenedCount_ == kDarkenedClasses) return;
    const LONG_PTR previous =
        ::SetClassLongPtrW(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetDarkBrush()));
    darkened_[darkenedCount_++] = {window, previous};
}

void Propsheet::RestoreClasses() {
    // Last first, so that a class darkened twice gets its first background back.
    while (darkenedCount_ > 0) {
        const ClassBackground& entry = darkened_[--darkenedCount_];
        if (::IsWindow(entry.window)) ::SetClassLongPtrW(entry.window, GCLP_HBRBACKGROUND, entry.previous);
    }
}

// With a null caller the sheet works on the zeroed block from the constructor. Answers false when
// PropertySheetW gives no window.
bool Propsheet::Create(HWND parent, PrinterSettings* caller) {
    parent_ = parent;
    caller_ = caller;
    if (caller != nullptr) std::memcpy(&block_, caller, sizeof block_);

    PROPSHEETPAGEW pages[2] = {};
    PropPage* const objects[2] = {&materialsPage_, &advancedPage_};
    for (int i = 0; i < 2; ++i) {
        PROPSHEETPAGEW& page = pages[i];
        page.dwSize = sizeof page;
        page.dwFlags = kPageFlags;
        page.hInstance = module_;
        page.pszTemplate = MAKEINTRESOURCEW(objects[i]->TemplateId());
        page.pfnDlgProc = PageDialogProcedure;
        // The page object travels in lParam, since both pages share one dialog procedure that has
        // to find its object.
        page.lParam = reinterpret_cast<LPARAM>(objects[i]);
    }

    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof header;
    header.dwFlags = kSheetFlags;
    header.hwndParent = parent;
    header.hInstance = module_;
    // A wizard-only model has the materials page alone, and opens on it
    // whatever page the caller last had.
    // Without the slider library the Manual Control page cannot be built:
    // the sheet then has the materials page alone.
    if (materialsOnly_ == 0 && !Sliders(module_).loaded) {
        std::printf("Propsheet: no slider library, no Manual Control page\n");
        materialsOnly_ = 1;
    }
    header.nPages = materialsOnly_ != 0 ? 1 : 2;
    // A remembered page that this sheet does not have would be an invalid start page, so it falls
    // back to the materials page. The corrected number stays in block_ and is also used for
    // PSM_SETCURSEL below.
    if (materialsOnly_ != 0 || block_.CurrentPage > kSettingsPageAdvanced)
        block_.CurrentPage = kSettingsPageMaterials;
    header.nStartPage = block_.CurrentPage;
    header.ppsp = pages;
    header.pfnCallback = SheetCallback;
    sheet_ = reinterpret_cast<HWND>(::PropertySheetW(&header));
    if (sheet_ == nullptr) return false;

    ::SetWindowTextW(sheet_, kSheetTitle);
    PlaceWindow();
    // The standard buttons are hidden but not destroyed; a WM_COMMAND carrying IDOK still reaches
    // SubclassProc.
    for (const int id : {IDOK, IDCANCEL}) ::ShowWindow(::GetDlgItem(sheet_, id), SW_HIDE);
    ::SetWindowSubclass(sheet_, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    DarkenClass(sheet_);
    const auto tabs = reinterpret_cast<HWND>(::SendMessageW(sheet_, PSM_GETTABCONTROL, 0, 0));
    if (tabs != nullptr) {
        DarkenClass(tabs);
        ::ShowWindow(tabs, SW_HIDE);
    }
    // The tab buttons are children of the sheet, so their WM_DRAWITEM goes to SubclassProc, which
    // is already installed by now. They start at one pixel by one because PlaceTabButtons works
    // out the real size from bitmaps and caption.
    materialsPage_.TabButton().Create(kTabButtonStyle, 0, 0, 1, 1, sheet_, IDC_ZG_TAB_MATERIALS, module_);
    if (materialsOnly_ == 0)
        advancedPage_.TabButton().Create(kTabButtonStyle, 0, 0, 1, 1, sheet_, IDC_ZG_TAB_ADVANCED, module_);
    PlaceTabButtons();
    ::SendMessageW(sheet_, PSM_SETCURSEL, block_.CurrentPage, 0);
    ::ShowWindow(sheet_, SW_SHOW);
    return true;
}

// Before creation the template's whole style is replaced, in place. In an extended template the
// style is the fourth DWORD, after version and signature, help id and extended style; in a plain
// one it comes first. After creation the sheet is hidden, so that it is not seen moving until
// Create shows it.
int CALLBACK Propsheet::SheetCallback(HWND sheet, UINT message, LPARAM parameter) {
    if (message == PSCB_PRECREATE) {
        auto* dialog = reinterpret_cast<DLGTEMPLATE*>(parameter);
        // An extended template starts with its version word 1 and the signature 0xFFFF.
        if (reinterpret_cast<const WORD*>(dialog)[1] == 0xFFFF)
            reinterpret_cast<DWORD*>(dialog)[3] = kSheetStyle;
        else
            dialog->style = kSheetStyle;
    } else if (message == PSCB_INITIALIZED) {
        ::ShowWindow(sheet, SW_HIDE);
    }
    return 0;
}

// Lines the tabs up along the page's top edge, from left to right. With the page at left 100 and
// top 200 and a bitmap 40 high, the first tab starts at 112, 170 on the screen and ends at 210,
// ten pixels inside the page. The buttons must be set up first, since their bitmaps and captions
// give the sizes.
void Propsheet::PlaceTabButtons() {
    materialsPage_.SetupTabButton();
    DarkenClass(materialsPage_.TabButton().GetHandle());
    if (materialsOnly_ == 0) advancedPage_.SetupTabButton();
    StretchButton& tab = materialsPage_.TabButton();
    // The pages' dialogs exist only once shown: the sheet's current page
    // gives the place of the strip.
    const auto page = reinterpret_cast<HWND>(::SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
    RECT pageRect = {};
    if (page != nullptr) ::GetWindowRect(page, &pageRect);
    const int height = tab.BitmapHeight(IDB_ZG_TAB_LEFT);
    POINT at = {pageRect.left + kTabLeft, pageRect.top - height + kTabOverlap};
    ::ScreenToClient(sheet_, &at);
    RECT strip = {};
    for (StretchButton* button : {&materialsPage_.TabButton(), &advancedPage_.TabButton()}) {
        // In materials-only mode the second button was not created and takes no room.
        if (button->GetHandle() == nullptr) continue;
        const int width = button->PartsWidth() + button->CaptionWidth();
        ::SetWindowPos(button->GetHandle(), HWND_TOP, at.x, at.y, width, height, SWP_NOACTIVATE);
        RECT placed = {};
        ::GetWindowRect(button->GetHandle(), &placed);
        if (strip.right == 0) strip = placed;
        ::UnionRect(&strip, &strip, &placed);
        at.x += width;
    }
    // The strip is in screen coordinates, because it is joined from GetWindowRect results.
    materialsPage_.SetTabRect(strip);
    advancedPage_.SetTabRect(strip);
}

// PlaceSheet takes boxes with width and height, so each RECT is converted: left 100 and right 900
// become a width of 800. Centring moves the sheet and keeps its size, filling the work area also
// resizes it, and any other answer leaves it where it is.
void Propsheet::PlaceWindow() {
    RECT desktop = {};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT window = {};
    ::GetWindowRect(sheet_, &window);
    ScreenBox sheet = {window.left, window.top, window.right - window.left, window.bottom - window.top};
    const SheetPlacement placement =
        PlaceSheet({desktop.left, desktop.top, desktop.right - desktop.left, desktop.bottom - desktop.top},
                   {work.left, work.top, work.right - work.left, work.bottom - work.top},
                   block_.DriverMode == kSettingsCallerControlPanel, sheet);
    if (placement == SheetPlacement::Centre)
        ::SetWindowPos(sheet_, nullptr, sheet.left, sheet.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else if (placement == SheetPlacement::FillWorkArea)
        ::MoveWindow(sheet_, sheet.left, sheet.top, sheet.width, sheet.height, FALSE);
}

// Runs from WM_DRAWITEM, so the page changes as soon as the button is drawn pressed, not when it
// is released. The current page is asked for again afterwards, so that the tab is drawn active
// only if its page is really the one showing.
void Propsheet::SelectPage(int index, PropPage& page, DRAWITEMSTRUCT* item) {
    const auto current = reinterpret_cast<HWND>(::SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
    if ((item->itemState & ODS_SELECTED) != 0 && page.GetHandle() != current) {
        block_.CurrentPage = static_cast<uint32_t>(index);
        ::SendMessageW(sheet_, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    const auto now = reinterpret_cast<HWND>(::SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
    page.TabButton().DrawItem(item, page.GetHandle() == now);
}

void Propsheet::CommitData() {
    std::printf("Propsheet::CommitData()\n");
    committed_ = 1;
    // The copy is made only when the caller's Size field matches, since a block of another size
    // could be overrun by it.
    if (caller_ != nullptr && caller_->Size == kPrinterSettingsSize)
        std::memcpy(caller_, &block_, sizeof block_);
    // SendMessage waits for the parent, so the copy above has to be finished before the parent
    // handles IDOK.
    if (block_.DriverMode == kSettingsCallerControlPanel) ::SendMessageW(parent_, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK Propsheet::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
    auto* sheet = reinterpret_cast<Propsheet*>(self);
    switch (message) {
    case WM_DRAWITEM:
        if (wParam == IDC_ZG_TAB_MATERIALS) {
            sheet->SelectPage(0, sheet->materialsPage_, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        if (wParam == IDC_ZG_TAB_ADVANCED) {
            sheet->SelectPage(1, sheet->advancedPage_, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case WM_COMMAND:
        // After an OK the message goes on to the sheet's own procedure for its normal handling.
        // Apply commits in the same way but ends here.
        if (LOWORD(wParam) == IDOK) sheet->CommitData();
        if (LOWORD(wParam) == IDC_ZG_APPLY) {
            sheet->CommitData();
            return 0;
        }
        break;
    case WM_CTLCOLORDLG: return reinterpret_cast<LRESULT>(GetDarkBrush());
    case WM_NCDESTROY:
        // The sheet still frees its own data after the subclass is gone.
        ::RemoveWindowSubclass(window, SubclassProc, kSubclassId);
        break;
    default: break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace klv::zrvgui
