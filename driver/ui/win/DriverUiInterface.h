/*
 * Gives the memory layouts and C-linkage prototypes that the driver's exports share with the
 * spooler, so member order and types are a binary contract and must not be rearranged.
 */
#pragma once
// The spooler's printer-driver user-interface interface: the headers the
// spooler hands the sheets and queries, which the toolchain's headers lack.
#include <windows.h>
#include <compstui.h>
#include <winddiui.h>

#ifndef CDM_DRIVER_DEFAULT
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04
#endif

extern "C" {

struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    // On input the size in bytes of the pdmOut buffer; a size inquiry, fMode 0, sets it to the
    // size needed.
    DWORD cbOut;
    DWORD fMode;
};

// Carries no DEVMODE, so the printer sheet maps the printer with a null one.
struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};

struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
};

LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* outSize, DWORD mode);
DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                   DEVMODEW* devMode);
BOOL WINAPI DevQueryPrintEx(DEVQUERYPRINT_INFO* info);
}
