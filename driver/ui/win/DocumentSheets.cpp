// The document and printer property sheets: what compstui and the spooler
// call to build, save and tear down a sheet.
#include <windows.h>
#include <compstui.h>
#include <winspool.h>

#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "driver/ui/PageSet.h"
#include "driver/ui/win/AdvancedPage.h"
#include "driver/ui/win/DocumentSheets.h"
#include "driver/ui/win/DriverUiInterface.h"
#include "driver/ui/win/EngravingFieldPage.h"
#include "driver/ui/win/FieldViewPage.h"
#include "driver/ui/win/LaserSettingsPage.h"
#include "driver/ui/win/MaterialDatabasePage.h"
#include "driver/ui/win/OptionItems.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PrinterInfo.h"
#include "driver/ui/win/SettingsLibraryPage.h"

namespace klv {
namespace {

constexpr wchar_t kCallerName[] = L"KLV Printer Driver";
constexpr wchar_t kHelpFile[] = L"KLV_ENG.HLP";
constexpr ULONG_PTR kSheetIconId = 64090;  // compstui's printer icon
constexpr WORD kCallerVersion = 0x4000;
constexpr int32_t kSettingsLibraryGeneration = 8;  // the settings library fills the caller's record itself
constexpr int kPageFontHeight = 9;
constexpr LONG kSheetFailed = -1;
constexpr LONG kDone = 1;

// A bare cast that checks nothing: the buffer must already be known to hold a whole
// EngraverDevMode. For the caller's output record OutputFits settles that in the exports, before
// the pointer is written to or kept in callerRecord.
EngraverDevMode* AsRecord(DEVMODEW* devMode) { return reinterpret_cast<EngraverDevMode*>(devMode); }

// The caller's output record is written whole: a buffer the header says is
// smaller is never written.
bool OutputFits(const DOCUMENTPROPERTYHEADER& header) { return header.cbOut >= sizeof(EngraverDevMode); }

// CreateDlgPage stores the answer as it is, null included, so a new PageKind needs its case here
// to get a dialog procedure.
DLGPROC ProcedureFor(PageKind kind) {
    switch (kind) {
    case PageKind::LaserSettings: return LaserSettingsPageProc;
    case PageKind::LaserSettingsClass7: return LaserSettingsClass7PageProc;
    case PageKind::LaserSettingsClass9: return LaserSettingsClass9PageProc;
    case PageKind::EngravingField: return EngravingFieldPageProc;
    case PageKind::MaterialDatabase: return MaterialSelectionPageProc;
    case PageKind::Advanced: return AdvancedPageProc;
    case PageKind::SettingsLibrary: return SettingsLibraryPageProc;
    case PageKind::FieldView: return LaserSettingsClass8PageProc;
    default: return nullptr;
    }
}

// A page's DLGPAGE with its tab name; the slot stays empty when either
// allocation fails.
void CreateDlgPage(PrinterInfo& info, int row, int slot) {
    auto* page = static_cast<PDLGPAGE>(LocalAlloc(LPTR, sizeof(DLGPAGE)));
    if (page == nullptr) return;
    auto* tab = static_cast<wchar_t*>(LocalAlloc(LPTR, (kTabNameCapacity + 1) * sizeof(wchar_t)));
    if (tab == nullptr) {
        LocalFree(page);
        return;
    }
    const PageRow& r = kPageTable[row];
    LoadDriverText(r.tabNameId, info.record.LanguageOffset, tab, kTabNameCapacity + 1);
    page->cbSize = sizeof(DLGPAGE);
    page->DlgProc = ProcedureFor(r.kind);
    page->pTabName = tab;
    page->DlgTemplateID = r.templateId;
    info.dlgPages[slot] = page;
}

void BuildPageItems(PrinterInfo& info, int slot) {
    const OptionDescription button{0, 0, kDocumentPageDmPubId, TVOT_PUSHBUTTON, 0, 0, 0, false};
    WORD built = 0;
    info.optItems[slot] = BuildOptItems(&button, 1, built);
    info.optItemCounts[slot] = built;
    info.optItemCount = built;
}

// The address is passed, so callers keep the structure in info->sheets, which outlasts the call,
// and not on the stack.
LONG AddSheet(PROPSHEETUI_INFO* sheetInfo, COMPROPSHEETUI* sheet) {
    if (sheetInfo->pfnComPropSheet == nullptr) return 0;
    return sheetInfo->pfnComPropSheet(sheetInfo->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUI,
                                      reinterpret_cast<LPARAM>(sheet), reinterpret_cast<LPARAM>(nullptr));
}

// Works in two passes: first a dialog page is created for each slot, then each slot gets its
// option item and its COMPROPSHEETUI and is offered to compstui. Every exit returns kDone, even
// with no page, so that the sheet lives on to DESTROY, where info is freed.
LONG BuildDocumentPages(PROPSHEETUI_INFO* sheetInfo, PrinterInfo* info, _CPSUICALLBACK save) {
    sheetInfo->Result = 0;
    // Stored before anything here can fail: later reasons find the PrinterInfo only through
    // UserData, and DESTROY could not free it otherwise.
    sheetInfo->UserData = reinterpret_cast<ULONG_PTR>(info);
    const PageSet pages = PagesForUiClass(info->record.Model.UiClass);
    // The row selects the entry of kPageTable, i the position in this sheet: rows 4 and 6 would
    // fill slots 0 and 1.
    for (int i = 0; i < pages.count; ++i) CreateDlgPage(*info, pages.rows[i], i);
    if (pages.count == 0) return kDone;
    info->sheets = static_cast<COMPROPSHEETUI*>(LocalAlloc(LPTR, sizeof(COMPROPSHEETUI) * pages.count));
    if (info->sheets == nullptr) return kDone;  // no page, the sheet still opens
    for (int i = 0; i < pages.count; ++i) {
        BuildPageItems(*info, i);
        COMPROPSHEETUI& sheet = info->sheets[i];
        sheet.cbSize = sizeof(COMPROPSHEETUI);
        sheet.Flags = CPSUIF_UPDATE_PERMISSION;
        sheet.hInstCaller = info->module;
        sheet.pCallerName = const_cast<LPTSTR>(kCallerName);
        sheet.UserData = reinterpret_cast<ULONG_PTR>(info);
        sheet.pHelpFile = const_cast<LPTSTR>(kHelpFile);
        // Only the first page saves: a sheet of three pages saves once.
        sheet.pfnCallBack = i == 0 ? save : nullptr;
        sheet.pOptItem = info->optItems[i];
        sheet.cOptItem = info->optItemCounts[i];
        sheet.pDlgPage = info->dlgPages[i];
        sheet.cDlgPage = info->dlgPages[i] ? 1 : 0;
        sheet.IconID = kSheetIconId;
        // The sheet and its DLGPAGE share one tab name buffer, so it must be freed once only, and
        // not while either is still in use.
        sheet.pOptItemName = info->dlgPages[i] ? info->dlgPages[i]->pTabName : nullptr;
        sheet.CallerVersion = kCallerVersion;
        if (sheet.pDlgPage) AddSheet(sheetInfo, &sheet);
    }
    return kDone;
}

}  // namespace

// Serves both exports. The save callback matters only at INIT and the title only for the info
// header, so callers may pass null for the one that is not needed. A null info, as after DESTROY
// has cleared UserData, fails the call, and so does a reason without a case.
LONG DocumentPropSheetUI(PROPSHEETUI_INFO* sheetInfo, LPARAM lParam, PrinterInfo* info, _CPSUICALLBACK save,
                         const wchar_t* title) {
    if (info == nullptr || sheetInfo == nullptr) return kSheetFailed;
    switch (sheetInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: return BuildDocumentPages(sheetInfo, info, save);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        if (header == nullptr) return kSheetFailed;
        header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        header->pTitle = const_cast<LPTSTR>(title);
        header->hInst = info->module;
        header->IconID = 0;
        return kDone;
    }
    case PROPSHEETUI_REASON_DESTROY:
        // The state is freed first and the pointer cleared right after, so a later call finds null
        // instead of freed memory.
        UnMapPrinter(info);
        sheetInfo->UserData = 0;
        return kDone;
    case PROPSHEETUI_REASON_SET_RESULT: {
        const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        if (result != nullptr) sheetInfo->Result = result->Result;
        return kDone;
    }
    default: return kSheetFailed;
    }
}

// The reason of the call is not looked at; SettingsDirty and callerRecord decide. A page sets the
// flag on OK or apply and clears it on cancel, so callbacks during editing pass through without
// saving, and after one save the cleared flag stops a second. A null callerRecord, left when the
// caller asked for no DM_COPY or gave no output buffer, skips both the merge and the store.
LONG CALLBACK DPCallback(CPSUICBPARAM* param) {
    if (param == nullptr) return CPSUICB_ACTION_NONE;
    auto* info = reinterpret_cast<PrinterInfo*>(param->UserData);
    if (info != nullptr && info->callerRecord != nullptr && info->record.SettingsDirty) {
        // The flag marks this sheet's edits; it is cleared before anything
        // leaves the sheet, so neither the store nor the caller ever holds it.
        info->record.SettingsDirty = 0;
        // Generation 7 is merged into the caller's record here, generation 8 is not;
        // SaveToRegistry runs for both.
        if (info->record.Model.Generation < kSettingsLibraryGeneration)
            MergeDevMode(info->printer, &info->record, AsRecord(info->callerRecord));
        SaveToRegistry(info->printer, &info->record);
    }
    param->Result = CPSUI_OK;
    return CPSUICB_ACTION_OPTIF_CHANGED;
}

LONG CALLBACK DeviceSheetCallback(CPSUICBPARAM* param) {
    if (param == nullptr || param->Reason != CPSUICB_REASON_APPLYNOW) return CPSUICB_ACTION_NONE;
    auto* info = reinterpret_cast<PrinterInfo*>(param->UserData);
    if (info != nullptr) {
        PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
        SetPrinterW(info->printer, 7, reinterpret_cast<BYTE*>(&publish), 0);
    }
    param->Result = CPSUI_OK;
    return CPSUICB_ACTION_ITEMS_APPLIED;
}

}  // namespace klv

using namespace klv;

// Answers in two ways. With sheetInfo, compstui drives a sheet, the header comes from lParamInit,
// and the PrinterInfo mapped at INIT lives on in UserData until DESTROY. Without it, the header is
// in lParam and the record is mapped, merged into the output and released within one call. In
// both, fMode 0 asks only for the size, so the caller can allocate that much and call again with
// DM_COPY.
extern "C" LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* sheetInfo, LPARAM lParam) {
    constexpr DWORD kSizeInquiry = 0;
    if (sheetInfo != nullptr) {
        auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(sheetInfo->lParamInit);
        if (header == nullptr) return kSheetFailed;
        if (header->fMode == kSizeInquiry) {
            header->cbOut = sizeof(EngraverDevMode);
            return sizeof(EngraverDevMode);
        }
        if (sheetInfo->Reason == PROPSHEETUI_REASON_INIT) {
            // Tested before MapPrinter, so this failure leaves nothing to release. A caller who
            // allocated just sizeof(DEVMODEW) is refused, as the record holds a DEVMODEW and more.
            // Without DM_COPY nothing is written to pdmOut and its size does not matter.
            if ((header->fMode & DM_COPY) && header->pdmOut != nullptr && !OutputFits(*header)) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return kSheetFailed;
            }
            PrinterInfo* info = MapPrinter(header->hPrinter, header->pdmIn);
            if (info == nullptr) {
                SetLastError(ERROR_INVALID_DATA);
                return kSheetFailed;
            }
            if ((header->fMode & DM_COPY) && header->pdmOut != nullptr) {
                // Kept for DPCallback, which writes to it on save; the caller's buffer must
                // therefore outlive the sheet.
                info->callerRecord = header->pdmOut;
                // The output is filled before the sheet opens, so it holds a record even if the
                // user cancels.
                MergeDevMode(header->hPrinter, &info->record, AsRecord(header->pdmOut));
            }
            // Without DM_PROMPT no save can happen through the pages: they
            // carry no save callback.
            const bool prompt = (header->fMode & DM_PROMPT) != 0;
            return DocumentPropSheetUI(sheetInfo, lParam, info, prompt ? DPCallback : nullptr, nullptr);
        }
        auto* info = reinterpret_cast<PrinterInfo*>(sheetInfo->UserData);
        if (info != nullptr) info->module = DriverUiModule();
        return DocumentPropSheetUI(sheetInfo, lParam, info, nullptr, header->pszPrinterName);
    }
    // No user interface: a DOCUMENTPROPERTYHEADER in lParam.
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    if (header == nullptr) return kSheetFailed;
    if (header->fMode == kSizeInquiry) {
        header->cbOut = sizeof(EngraverDevMode);
        return sizeof(EngraverDevMode);
    }
    if ((header->fMode & DM_COPY) && header->pdmOut != nullptr) {
        if (!OutputFits(*header)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return kSheetFailed;
        }
        PrinterInfo* info = MapPrinter(header->hPrinter, header->pdmIn);
        if (info == nullptr) {
            SetLastError(ERROR_INVALID_DATA);
            return kSheetFailed;
        }
        MergeDevMode(header->hPrinter, &info->record, AsRecord(header->pdmOut));
        // No DESTROY reason follows on this path, so the mapping ends here.
        UnMapPrinter(info);
        return kDone;
    }
    return kSheetFailed;
}

// The printer sheet shows compstui's standard printer page with one option item. INIT builds it
// here, and every other reason, DESTROY included, goes to DocumentPropSheetUI. Unlike the document
// sheets it has no form without a sheet: a null sheetInfo or lParamInit is refused.
extern "C" LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* sheetInfo, LPARAM lParam) {
    if (sheetInfo == nullptr || sheetInfo->lParamInit == 0) {
        SetLastError(ERROR_INVALID_DATA);
        return kSheetFailed;
    }
    auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(sheetInfo->lParamInit);
    if (sheetInfo->Reason != PROPSHEETUI_REASON_INIT)
        return DocumentPropSheetUI(sheetInfo, lParam, reinterpret_cast<PrinterInfo*>(sheetInfo->UserData),
                                   nullptr, header->pszPrinterName);
    PrinterInfo* info = MapPrinter(header->hPrinter, nullptr);
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_DATA);
        return kSheetFailed;
    }
    info->module = DriverUiModule();
    info->pageFont =
        CreateFontW(kPageFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
    info->deviceSheet = 1;
    sheetInfo->Result = 0;
    // Set ahead of the sheet allocation below, whose failure still returns kDone and relies on
    // DESTROY to release info.
    sheetInfo->UserData = reinterpret_cast<ULONG_PTR>(info);
    const OptionDescription item{0,
                                 0,
                                 kPrinterSheetDmPubId,
                                 -1,
                                 kPrinterSheetItemName,
                                 kPrinterSheetItemSelection,
                                 kPrinterSheetHelpIndex,
                                 false};
    WORD built = 0;
    info->optItems[0] = BuildOptItems(&item, 1, built);
    info->optItemCounts[0] = built;
    info->optItemCount = built;
    info->sheets = static_cast<COMPROPSHEETUI*>(LocalAlloc(LPTR, sizeof(COMPROPSHEETUI)));
    if (info->sheets == nullptr) return kDone;
    // pOptItemName takes a writable string pointer, and static storage keeps the buffer valid
    // after this call returns.
    static wchar_t noName[] = L"";
    COMPROPSHEETUI& sheet = info->sheets[0];
    sheet.cbSize = sizeof(COMPROPSHEETUI);
    sheet.Flags = CPSUIF_UPDATE_PERMISSION;
    sheet.hInstCaller = info->module;
    sheet.pCallerName = const_cast<LPTSTR>(kCallerName);
    sheet.UserData = reinterpret_cast<ULONG_PTR>(info);
    sheet.pfnCallBack = DeviceSheetCallback;
    sheet.pOptItem = info->optItems[0];
    sheet.cOptItem = built;
    // A predefined value, not the address of a DLGPAGE, so it is not put in info->dlgPages and
    // must not be read or freed.
    sheet.pDlgPage = CPSUI_PDLGPAGE_PRINTERPROP;
    sheet.cDlgPage = 1;
    sheet.IconID = kSheetIconId;
    sheet.pOptItemName = noName;
    sheet.CallerVersion = kCallerVersion;
    AddSheet(sheetInfo, &sheet);
    return kDone;
}
