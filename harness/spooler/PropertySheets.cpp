// Document and printer properties as the spooler opens them: the printer's
// driver user-interface library is loaded and its sheet function handed to
// compstui, which hosts the pages.
#include <windows.h>
#include <compstui.h>
#include <winspool.h>

#include <string>

#include "harness/spooler/SpoolerState.h"

namespace klv::spooler {
namespace {

// The spooler's headers for the driver's sheets.
struct DocumentHeader {
    // The driver reads these headers by their memory layout, so the order and types of the fields
    // must not change.
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    // Stays 0 for the size inquiry. For the other modes it is set to the size the driver answered.
    DWORD cbOut;
    DWORD fMode;
};
struct DeviceHeader {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};

using SheetFunction = LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM);
using CommonSheet = LONG(WINAPI*)(HWND, SheetFunction, LPARAM, DWORD*);

// DocumentPropertiesW refuses a mode with any bit outside these.
constexpr DWORD kModesKnown = DM_UPDATE | DM_COPY | DM_PROMPT | DM_MODIFY;

// The printer's name and its user-interface library, or false.
bool PrinterOf(HANDLE printer, std::wstring& name, std::wstring& library) {
    name.clear();
    if (!PrinterName(printer, name)) return false;
    auto& s = State();
    // Held only while the strings are copied out. The driver's library is then loaded and run
    // without the lock. PrinterName above works from the handle alone and doesn't need it.
    ScopedLock hold(s.lock);
    auto it = s.printers.find(name);
    if (it == s.printers.end() || it->second.userInterface.empty()) return false;
    library = it->second.userInterface;
    return true;
}

// The library stays loaded while its sheet runs.
struct LoadedLibrary {
    explicit LoadedLibrary(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {}
    ~LoadedLibrary() {
        if (module) FreeLibrary(module);
    }
    // A second copy would free the same module twice.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    template <typename F>
    F Find(const char* name) const {
        // A library that failed to load and a missing function both give null, so callers need
        // only one check.
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
    HMODULE module;
};

// Returns IDOK or IDCANCEL as the user closed the sheet, or -1 when compstui or its function is
// missing or reports failure. The owner of the header must keep it, and the driver's library,
// alive until this returns.
LONG RunSheet(HWND owner, SheetFunction sheet, LPARAM header) {
    LoadedLibrary compstui(L"compstui.dll");
    const auto common = compstui.Find<CommonSheet>("CommonPropertySheetUIW");
    if (common == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return -1;
    }
    // Starting from cancel means that a result compstui doesn't fill in isn't taken for OK.
    DWORD result = CPSUI_CANCEL;
    const LONG ret = common(owner, sheet, header, &result);
    if (ret < 0) return -1;
    return result == CPSUI_OK ? IDOK : IDCANCEL;
}

}  // namespace
}  // namespace klv::spooler

using namespace klv::spooler;

extern "C" LONG WINAPI DocumentPropertiesW(HWND owner, HANDLE printer, LPWSTR deviceName, DEVMODEW* out,
                                           DEVMODEW* in, DWORD mode) {
    std::wstring name, library;
    if (!PrinterOf(printer, name, library)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // The device name, when given, must be the printer's; unknown modes are refused.
    if ((deviceName != nullptr && name != deviceName) || (mode & ~kModesKnown) != 0 ||
        ((mode & DM_COPY) != 0 && out == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Declared in this scope so that the library stays loaded through every sheet call below, up
    // to the return.
    LoadedLibrary ui(library);
    const auto sheets = ui.Find<SheetFunction>("DrvDocumentPropertySheets");
    if (sheets == nullptr) {
        SetLastError(ERROR_BAD_DRIVER);
        return -1;
    }
    // The header borrows the text of the local `name`, which outlives the calls. The input is
    // passed on only with DM_MODIFY and the output only with DM_COPY, so the driver sees null for
    // a buffer the mode doesn't select.
    DocumentHeader header{sizeof(DocumentHeader),
                          0,
                          printer,
                          const_cast<LPWSTR>(name.c_str()),
                          (mode & DM_MODIFY) ? in : nullptr,
                          (mode & DM_COPY) ? out : nullptr,
                          0,
                          mode};
    // Mode 0 asks for the buffer size, and the driver's answer is returned unchanged.
    if (mode == 0) return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
    // The caller's buffer holds what the size inquiry answered, as the
    // platform's documentation asks of it.
    DocumentHeader inquiry{
        sizeof(DocumentHeader), 0, printer, const_cast<LPWSTR>(name.c_str()), nullptr, nullptr, 0, 0};
    // Asked with a separate header of mode 0 and no buffers, so the real request isn't disturbed.
    const LONG needed = sheets(nullptr, reinterpret_cast<LPARAM>(&inquiry));
    if (needed <= 0) {
        SetLastError(ERROR_BAD_DRIVER);
        return -1;
    }
    header.cbOut = static_cast<DWORD>(needed);
    // Without a prompt there are no pages to host, so the driver is called directly with no sheet
    // information. Only a positive answer counts as success.
    if ((mode & DM_PROMPT) == 0) {
        const LONG ret = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
        return ret > 0 ? IDOK : -1;
    }
    return RunSheet(owner, sheets, reinterpret_cast<LPARAM>(&header));
}

extern "C" BOOL WINAPI PrinterProperties(HWND owner, HANDLE printer) {
    std::wstring name, library;
    if (!PrinterOf(printer, name, library)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LoadedLibrary ui(library);
    const auto sheets = ui.Find<SheetFunction>("DrvDevicePropertySheets");
    if (sheets == nullptr) {
        SetLastError(ERROR_BAD_DRIVER);
        return FALSE;
    }
    DeviceHeader header{sizeof(DeviceHeader), 0, printer, const_cast<LPWSTR>(name.c_str())};
    // Both IDOK and IDCANCEL are positive, so a cancelled sheet still returns TRUE. Only the -1 of
    // a sheet that couldn't run gives FALSE.
    return RunSheet(owner, sheets, reinterpret_cast<LPARAM>(&header)) >= 0;
}
