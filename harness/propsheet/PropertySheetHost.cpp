// The common property sheet host as the tests use it: a compstui.dll of our
// own that tests place beside their program (Wine's compstui does not add a
// caller's pages). It runs a driver's sheet function the way the platform
// does: INIT, GET_INFO_HEADER, the modal sheet, SET_RESULT, DESTROY; it turns
// each DLGPAGE into a property page, keeps each page's user data, and calls
// the caller's callback when a page is applied. Everything it was asked to do
// is written to a log the test reads.
#include <windows.h>
#include <commctrl.h>
#include <compstui.h>
#include <prsht.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kPageProperty[] = L"KlvSheetPage";
constexpr int kMaxPages = 16;
constexpr int kPrinterPageWidth = 200;  // dialog units of the standard printer page
constexpr int kPrinterPageHeight = 120;

// One page the host made from a caller's COMPROPSHEETUI.
struct PageRecord {
    DLGPROC procedure;
    ULONG_PTR userData;
    COMPROPSHEETUI sheet;
};

struct Host {
    std::vector<HPROPSHEETPAGE> pages;
    std::vector<PageRecord*> records;
};

std::wstring gLog;  // one line per event; the tests run one sheet at a time
CRITICAL_SECTION gLogLock;

void Log(const std::wstring& line) {
    EnterCriticalSection(&gLogLock);
    gLog += line + L"\n";
    LeaveCriticalSection(&gLogLock);
}

PageRecord* RecordOf(HWND page) { return static_cast<PageRecord*>(GetPropW(page, kPageProperty)); }

void Apply(HWND page, PageRecord& record) {
    if (record.sheet.pfnCallBack == nullptr) return;
    CPSUICBPARAM param{};
    param.cbSize = sizeof param;
    param.Reason = CPSUICB_REASON_APPLYNOW;
    param.hDlg = page;
    param.pOptItem = record.sheet.pOptItem;
    param.cOptItem = record.sheet.cOptItem;
    param.pCurItem = record.sheet.pOptItem;
    param.UserData = record.sheet.UserData;
    param.Result = CPSUI_CANCEL;
    const LONG action = record.sheet.pfnCallBack(&param);
    Log(L"callback apply " + std::to_wstring(action) + L" " + std::to_wstring(param.Result));
}

// Stands between the sheet and the caller's page procedure.
INT_PTR CALLBACK PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* record = reinterpret_cast<PageRecord*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        SetPropW(page, kPageProperty, record);
        // The page's user data starts as its COMPROPSHEETUI's.
        record->userData = record->sheet.UserData;
        return record->procedure ? record->procedure(page, message, wParam, lParam) : TRUE;
    }
    PageRecord* record = RecordOf(page);
    if (record == nullptr) return FALSE;
    const INT_PTR handled = record->procedure ? record->procedure(page, message, wParam, lParam) : FALSE;
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
        Apply(page, *record);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    }
    if (message == WM_NCDESTROY) RemovePropW(page, kPageProperty);
    return handled;
}

// compstui's standard printer page, reduced to a frame: the tests need its
// Apply, not its look.
const DLGTEMPLATE* PrinterPageTemplate() {
    struct Template {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    };
    static Template page{
        {WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 0, kPrinterPageWidth, kPrinterPageHeight}, 0, 0, 0};
    return &page.header;
}

LONG_PTR AddSheet(Host& host, const COMPROPSHEETUI& sheet) {
    const bool printerPage = sheet.pDlgPage == CPSUI_PDLGPAGE_PRINTERPROP;
    const WORD count = printerPage ? 1 : sheet.cDlgPage;
    if (!printerPage &&
        (sheet.pDlgPage == nullptr || reinterpret_cast<ULONG_PTR>(sheet.pDlgPage) <= 0xFFFF)) {
        Log(L"refused page set");
        return 0;
    }
    for (WORD i = 0; i < count && host.pages.size() < kMaxPages; ++i) {
        auto* record = new PageRecord{printerPage ? nullptr : sheet.pDlgPage[i].DlgProc, 0, sheet};
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.hInstance = sheet.hInstCaller;
        page.pfnDlgProc = PageProcedure;
        page.lParam = reinterpret_cast<LPARAM>(record);
        if (printerPage) {
            page.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
            page.pResource = PrinterPageTemplate();
            page.pszTitle = L"Device Settings";
            Log(L"page printer");
        } else {
            page.dwFlags = PSP_USETITLE;
            page.pszTemplate = MAKEINTRESOURCEW(sheet.pDlgPage[i].DlgTemplateID);
            page.pszTitle = sheet.pDlgPage[i].pTabName;
            Log(L"page " + std::to_wstring(sheet.pDlgPage[i].DlgTemplateID) +
                (sheet.pfnCallBack ? L" with callback" : L""));
        }
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
        if (handle == nullptr) {
            delete record;
            Log(L"page failed");
            return 0;
        }
        host.pages.push_back(handle);
        host.records.push_back(record);
    }
    return static_cast<LONG_PTR>(host.pages.size());
}

LONG_PTR CALLBACK HostFunction(HANDLE hostHandle, UINT function, LPARAM lParam1, LPARAM) {
    auto* host = static_cast<Host*>(hostHandle);
    if (host == nullptr) return 0;
    if (function == CPSFUNC_ADD_PCOMPROPSHEETUIW && lParam1 != 0)
        return AddSheet(*host, *reinterpret_cast<const COMPROPSHEETUI*>(lParam1));
    Log(L"function " + std::to_wstring(function) + L" refused");
    return 0;
}

LONG CallReason(PFNPROPSHEETUI sheet, PROPSHEETUI_INFO& info, WORD reason, LPARAM lParam) {
    info.Reason = reason;
    const LONG result = sheet(&info, lParam);
    Log(L"reason " + std::to_wstring(reason) + L" " + std::to_wstring(result));
    return result;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&gLogLock);
    if (reason == DLL_PROCESS_DETACH) DeleteCriticalSection(&gLogLock);
    return TRUE;
}

LONG WINAPI CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheet, LPARAM lParam, LPDWORD result) {
    if (sheet == nullptr) return ERR_CPSUI_GETLASTERROR;
    Host host;
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.hComPropSheet = &host;
    info.pfnComPropSheet = HostFunction;
    info.lParamInit = lParam;
    DWORD answer = CPSUI_CANCEL;
    if (CallReason(sheet, info, PROPSHEETUI_REASON_INIT, lParam) > 0) {
        PROPSHEETUI_INFO_HEADER header{};
        header.cbSize = sizeof header;
        header.hWndParent = owner;
        CallReason(sheet, info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
        if (!host.pages.empty()) {
            PROPSHEETHEADERW frame{};
            frame.dwSize = sizeof frame;
            frame.dwFlags = PSH_DEFAULT;
            if (header.Flags & PSUIHDRF_PROPTITLE) frame.dwFlags |= PSH_PROPTITLE;
            if (header.Flags & PSUIHDRF_NOAPPLYNOW) frame.dwFlags |= PSH_NOAPPLYNOW;
            frame.hwndParent = owner;
            frame.hInstance = header.hInst;
            frame.pszCaption = header.pTitle;
            frame.nPages = static_cast<UINT>(host.pages.size());
            frame.phpage = host.pages.data();
            const INT_PTR shown = PropertySheetW(&frame);
            Log(L"sheet closed " + std::to_wstring(shown));
            answer = shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
        } else {
            Log(L"sheet empty");
        }
        SETRESULT_INFO set{};
        set.cbSize = sizeof set;
        set.hSetResult = &host;
        set.Result = answer;
        CallReason(sheet, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&set));
    }
    CallReason(sheet, info, PROPSHEETUI_REASON_DESTROY, 0);
    for (PageRecord* record : host.records) delete record;
    if (result) *result = static_cast<DWORD>(info.Result);
    return 1;
}

ULONG_PTR WINAPI GetCPSUIUserData(HWND page) {
    PageRecord* record = RecordOf(page);
    return record ? record->userData : 0;
}

BOOL WINAPI SetCPSUIUserData(HWND page, ULONG_PTR data) {
    PageRecord* record = RecordOf(page);
    if (record == nullptr) return FALSE;
    record->userData = data;
    return TRUE;
}

// The events of the sheets shown since the last call, one line each; copies
// what fits and returns the full length, then forgets them.
DWORD KlvSheetLog(wchar_t* log, DWORD capacity) {
    EnterCriticalSection(&gLogLock);
    const DWORD length = static_cast<DWORD>(gLog.size());
    if (log != nullptr && capacity > 0) {
        const size_t n = gLog.size() < capacity - 1 ? gLog.size() : capacity - 1;
        wmemcpy(log, gLog.c_str(), n);
        log[n] = L'\0';
    }
    gLog.clear();
    LeaveCriticalSection(&gLogLock);
    return length;
}
}
