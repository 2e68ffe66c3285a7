/*
 * Loads the driver UI library and looks up six exports by name, so a test can call them through
 * typed pointers. Construction reports no error: a failed load or an absent export leaves a null
 * pointer, to be checked before the call.
 */
#pragma once
// klv2kui loaded as the spooler loads it, with its exports.
#include <windows.h>

#include "driver/ui/win/DriverUiInterface.h"

namespace klv::test {

struct DriverUiLibrary {
    DriverUiLibrary() : module(LoadLibraryW(L"klv2kui.dll")) {
        // The default initialisers have already run, so the export pointers stay null here.
        if (module == nullptr) return;
        documentSheets = Find<decltype(documentSheets)>("DrvDocumentPropertySheets");
        deviceSheets = Find<decltype(deviceSheets)>("DrvDevicePropertySheets");
        convert = Find<decltype(convert)>("DrvConvertDevMode");
        capabilities = Find<decltype(capabilities)>("DrvDeviceCapabilities");
        queryPrint = Find<decltype(queryPrint)>("DevQueryPrintEx");
        printerEvent = Find<decltype(printerEvent)>("DrvPrinterEvent");
    }
    // Export pointers copied out may dangle after this.
    ~DriverUiLibrary() {
        if (module) FreeLibrary(module);
    }
    // A copy would release the same load twice.
    DriverUiLibrary(const DriverUiLibrary&) = delete;
    DriverUiLibrary& operator=(const DriverUiLibrary&) = delete;

    template <typename F>
    F Find(const char* name) {
        // Nothing checks F against the export's real signature; the member declarations below must
        // match it.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    HMODULE module;
    LONG(WINAPI* documentSheets)(PROPSHEETUI_INFO*, LPARAM) = nullptr;
    LONG(WINAPI* deviceSheets)(PROPSHEETUI_INFO*, LPARAM) = nullptr;
    BOOL(WINAPI* convert)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD) = nullptr;
    DWORD(WINAPI* capabilities)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*) = nullptr;
    BOOL(WINAPI* queryPrint)(DEVQUERYPRINT_INFO*) = nullptr;
    BOOL(WINAPI* printerEvent)(LPWSTR, INT, DWORD, LPARAM) = nullptr;
};

}  // namespace klv::test
