/*
 * Carries out the actions the driver's pages have in common, working on the PrinterInfo the page
 * passes in. Loading and resetting change its record in place and then raise the two refresh
 * flags, which tell the field and Advanced pages that their controls are out of date. Help is
 * tracked by HelpShown in the same record, so opening and closing must both go through here. The
 * density scale is computed from the record at each call, so it has to be drawn again after a
 * change.
 */
#include "driver/ui/win/PageServices.h"

#include <commdlg.h>
#include <winspool.h>

#include <cstdio>

#include "common/settings/DevModeSettings.h"
#include "common/settings/win/ProfileSetupFile.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/ui/ImageDensity.h"
#include "driver/ui/LanguageBlocks.h"
#include "driver/ui/win/DriverUiIds.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PrinterInfo.h"

namespace klv {
namespace {

constexpr UINT kHelpDisplayTopic = 0x0000;  // HH_DISPLAY_TOPIC
constexpr UINT kHelpCloseAll = 0x0012;      // HH_CLOSE_ALL
using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

constexpr int kPathCapacity = MAX_PATH;
constexpr int kFileCapacity = 520;
constexpr int kFilterCapacity = 120;
constexpr int kMessageCapacity = 512;
constexpr int kTitleCapacity = 128;
constexpr uint16_t kLoadTitleId = 20111, kSaveTitleId = 20113;
constexpr uint16_t kInvalidFileCaption = 20196, kInvalidFileText = 20197;
constexpr uint16_t kOtherModelCaption = 20198, kOtherModelText = 20199;
constexpr int kDensityFontHeight = 12;
constexpr int kScaleTopMargin = 12;   // pixels from the bar's top to the first label
constexpr int kScaleSpanMargin = 36;  // the labels spread over the bar's height less this
constexpr int kSampleInset = 3;       // the page colour is sampled this far right of the bar's left edge
constexpr COLORREF kScaleTextColour = RGB(0, 0, 255);
constexpr COLORREF kCurrentRowBackground = RGB(255, 255, 255);

constexpr wchar_t kResetText[] =
    L"Pressing YES will lose all speed and power settings,\ncustom settings, and calibrations.\n\nALL DRIVER "
    L"VALUES "
    L"WILL BE RESET\nTO DEFAULT VALUES.\n\nPress NO to abort, or YES to reset...";
constexpr wchar_t kResetCaption[] = L"ARE YOU SURE?";
constexpr wchar_t kResetDoneText[] =
    L"Be sure to exit the driver using the\nOK button to save the new settings.\nYou may press CANCEL to "
    L"recover "
    L"your\nprevious driver settings.";
constexpr wchar_t kResetDoneCaption[] = L"Notice:";

// The settings file dialog keeps its file between calls, so the last file is
// offered again (sheets run one at a time on their window thread).
wchar_t gSetupFile[kFileCapacity];
// The file dialog writes the filter pattern the user chose into this buffer; being static, it is
// offered again next time.
wchar_t gCustomFilter[kFilterCapacity];
wchar_t gFileTitle[kFilterCapacity];

// Null when the control or its entry point cannot be found; callers then skip the help call. The
// handle is kept for the life of the process, and so is a failed load, which is not tried again.
HtmlHelpFunction HtmlHelpEntry() {
    // HTML Help lives in its control library, loaded when first needed.
    static HMODULE library = LoadLibraryW(L"hhctrl.ocx");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpW")));
}

void HelpFileName(const PrinterInfo& info, wchar_t* name, int capacity) {
    LoadDriverText(kHelpFileTextId, info.record.LanguageOffset, name, capacity);
}

// Loading and saving share gSetupFile, so a file just saved is the name offered by the next load.
// False covers a cancelled dialog as well as one that failed.
bool RunFileDialog(HWND owner, PrinterInfo& info, bool open) {
    OPENFILENAMEW dialog{};
    wchar_t title[kTitleCapacity];
    LoadDriverText(open ? kLoadTitleId : kSaveTitleId, info.record.LanguageOffset, title, kTitleCapacity);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // The written null ends the pattern and the literal's own terminator ends the list; the dialog
    // needs both.
    dialog.lpstrFilter = L"Setup files (*.las)\0*.las\0";
    dialog.lpstrCustomFilter = gCustomFilter;
    dialog.nMaxCustFilter = kFilterCapacity;
    dialog.lpstrFile = gSetupFile;
    dialog.nMaxFile = kFileCapacity;
    dialog.lpstrFileTitle = gFileTitle;
    dialog.nMaxFileTitle = kFilterCapacity;
    dialog.lpstrDefExt = L"las";
    dialog.lpstrTitle = title;
    dialog.Flags = OFN_LONGNAMES | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    return open ? GetOpenFileNameW(&dialog) != FALSE : GetSaveFileNameW(&dialog) != FALSE;
}

}  // namespace

void EnableApply(HWND page) {
    HWND sheet = GetParent(page);
    if (sheet != nullptr) EnableWindow(GetDlgItem(sheet, IDC_SHEET_APPLY), TRUE);
}

void ShowHelp(HWND dialog, PrinterInfo& info) {
    info.record.HelpShown = 1;
    wchar_t name[kHelpFileTextCapacity + 1];
    HelpFileName(info, name, kHelpFileTextCapacity + 1);
    // Zero-filled, so the folder reads as empty if the spooler call fails, for example because the
    // directory needs more than these 520 bytes.
    wchar_t directory[kPathCapacity] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory), sizeof directory,
                               &needed);
    char16_t path[kPathCapacity];
    const auto* dir = reinterpret_cast<const char16_t*>(directory);
    const auto* file = reinterpret_cast<const char16_t*>(name);
    bool fits = HelpFilePath(dir, file, false, path, kPathCapacity);
    if (!fits || GetFileAttributesW(reinterpret_cast<const wchar_t*>(path)) == INVALID_FILE_ATTRIBUTES)
        HelpFilePath(dir, file, true, path, kPathCapacity);
    if (HtmlHelpFunction help = HtmlHelpEntry())
        help(dialog, reinterpret_cast<const wchar_t*>(path), kHelpDisplayTopic, 0);
}

// May be called when no help was opened: with HelpShown clear, the HTML Help control is not even
// loaded.
void CloseHelp(HWND dialog, PrinterInfo& info) {
    if (info.record.HelpShown) {
        wchar_t name[kHelpFileTextCapacity + 1];
        HelpFileName(info, name, kHelpFileTextCapacity + 1);
        if (HtmlHelpFunction help = HtmlHelpEntry()) help(dialog, name, kHelpCloseAll, 0);
    }
    info.record.HelpShown = 0;
}

LoadMessage LoadResultMessage(int result) {
    switch (result) {
    case 0: return LoadMessage{0, 0, false};
    case -1: return LoadMessage{kInvalidFileCaption, kInvalidFileText, false};
    case -2: return LoadMessage{kOtherModelCaption, kOtherModelText, false};
    default: return LoadMessage{0, 0, true};
    }
}

// A cancelled dialog returns 0 just as a good load does, so 0 tells the caller only that no load
// failed.
int LoadSetupFile(HWND dialog, PrinterInfo& info) {
    int result = 0;
    if (RunFileDialog(dialog, info, true)) {
        wchar_t fileModel[32] = {};
        result = LoadDevModeFile(gSetupFile, info.record, fileModel);
        const LoadMessage message = LoadResultMessage(result);
        if (message.debugBox) {
            MessageBoxW(dialog, L"Invalid error return from LoadDevModeFile()", L"Debug", MB_OK);
        } else if (message.textId != 0) {
            wchar_t caption[kTitleCapacity], format[kMessageCapacity], text[kMessageCapacity];
            LoadDriverText(static_cast<uint16_t>(message.captionId), info.record.LanguageOffset, caption,
                           kTitleCapacity);
            LoadDriverText(static_cast<uint16_t>(message.textId), info.record.LanguageOffset, format,
                           kMessageCapacity);
            // Only this text is used as a format. The other one is copied as it stands, so a
            // percent sign in it would be shown unchanged.
            if (result == -2) {
                // The texts name the file's model, then the printer's.
                wchar_t model[33];
                lstrcpynW(model, reinterpret_cast<const wchar_t*>(info.record.Model.Name), 33);
                _snwprintf(text, kMessageCapacity, format, fileModel, model);
                // _snwprintf writes no terminator when the result fills the buffer, so the last
                // character is set by hand.
                text[kMessageCapacity - 1] = L'\0';
            } else {
                lstrcpynW(text, format, kMessageCapacity);
            }
            MessageBoxW(dialog, text, caption, MB_OK | MB_ICONERROR);
        }
    }
    info.fieldPageRefresh = 1;
    info.advancedPageRefresh = 1;
    return result;
}

int SaveSetupFile(HWND dialog, PrinterInfo& info) {
    if (!RunFileDialog(dialog, info, false)) return 0;
    return SaveDevModeFile(gSetupFile, info.record);
}

bool ConfirmResetDefaults(HWND dialog, PrinterInfo& info) {
    if (MessageBoxW(dialog, kResetText, kResetCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    // The language is read before SetDefaultDevMode works on the record and put back afterwards,
    // so texts loaded later stay in the user's language.
    const int32_t language = info.record.LanguageOffset;
    SetDefaultDevMode(info.printer, &info.record);
    info.record.LanguageOffset = language;
    info.fieldPageRefresh = 1;
    info.advancedPageRefresh = 1;
    MessageBoxW(dialog, kResetDoneText, kResetDoneCaption, MB_OK);
    return true;
}

// Draws straight onto the page through GetDC, so the labels last only until that area is erased
// and the caller must then draw again. Nothing happens when the bar is missing or hidden.
void DrawImageDensityScale(HWND page, PrinterInfo& info) {
    HWND bar = GetDlgItem(page, IDC_DENSITY_BAR);
    if (bar == nullptr || (GetWindowLongW(bar, GWL_STYLE) & WS_VISIBLE) == 0) return;
    const EngraverDevMode& r = info.record;
    const int current = GetImageDensityIndex(r);
    SetScrollRange(bar, SB_CTL, 0, MaxImageDensityIndex(r), FALSE);
    SetScrollPos(bar, SB_CTL, current, TRUE);
    const DensityIcons icons = DensityScaleIcons(r);
    SendDlgItemMessageW(
        page, IDC_QUALITY_ICON, STM_SETICON,
        reinterpret_cast<WPARAM>(LoadIconW(DriverUiModule(), MAKEINTRESOURCEW(icons.quality))), 0);
    SendDlgItemMessageW(
        page, IDC_THROUGHPUT_ICON, STM_SETICON,
        reinterpret_cast<WPARAM>(LoadIconW(DriverUiModule(), MAKEINTRESOURCEW(icons.throughput))), 0);

    RECT box;
    GetWindowRect(bar, &box);
    // GetWindowRect gives screen coordinates, while the page's device context counts from its
    // client corner; the rectangle is converted as two points.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
    const int count = ImageDensityList(r).count;
    HDC dc = GetDC(page);
    if (dc == nullptr) return;
    // A rectangle's bottom edge lies one pixel past the window, so this reads the page just below
    // the bar. If the point is clipped, GetPixel gives CLR_INVALID and the button face colour is
    // used below.
    const COLORREF pageColour = GetPixel(dc, box.left + kSampleInset, box.bottom);
    HFONT font =
        CreateFontW(kDensityFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, kScaleTextColour);
    // Opaque text paints its own background, which covers the label drawn before and lets the
    // white highlight move with the current row.
    SetBkMode(dc, OPAQUE);
    // Spreads the first to last label over the bar: a height of 156 with 7 labels gives (156 - 36)
    // / 6 = 20, so they start 12, 32 and so on to 132 pixels below the top. A single label takes
    // 0, which avoids dividing by zero.
    const int spacing = count > 1 ? (box.bottom - box.top - kScaleSpanMargin) / (count - 1) : 0;
    for (int row = 0; row < count; ++row) {
        const ShortText label = DensityScaleLabel(r, row);
        SetBkColor(dc, row == current
                           ? kCurrentRowBackground
                           : (pageColour == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : pageColour));
        TextOutW(dc, box.right + 1, box.top + kScaleTopMargin + row * spacing,
                 reinterpret_cast<const wchar_t*>(label.chars), static_cast<int>(label.length));
    }
    // A font cannot be deleted properly while it is selected, so the old one goes back first.
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
    ReleaseDC(page, dc);
}

}  // namespace klv
