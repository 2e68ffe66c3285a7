#pragma once
// The control panel's bridge to the printer settings library: the file
// "ZRVGUI.DLL" in the folder named by the default value of HKLM
// "Software\KLVDb", loaded for one call and unloaded with the object.
#include <windows.h>

#include "common/settings/PrinterSettings.h"

namespace klv {

// The library's one export, by the literal name it carries at every width:
// the 32-bit stdcall decoration of LaunchPrinterUI(HWND, PrinterSettings*).
// A 64-bit library has no decoration of its own and exports the same name
// by its export list, so one lookup serves both builds.
constexpr char kLaunchPrinterUiExport[] = "_LaunchPrinterUI@8";
constexpr wchar_t kPrinterSettingsLibraryKey[] = L"Software\\KLVDb";
constexpr wchar_t kPrinterSettingsLibraryFile[] = L"\\ZRVGUI.DLL";

// What the export answers.
constexpr int kLaunchMissing = 0;    // no library or no export (ours, not the library's)
constexpr int kLaunchCommitted = 1;  // the block holds the committed values
constexpr int kLaunchCancelled = 2;

class PrinterSettingsLibrary {
public:
    PrinterSettingsLibrary() = default;
    ~PrinterSettingsLibrary();
    PrinterSettingsLibrary(const PrinterSettingsLibrary&) = delete;
    PrinterSettingsLibrary& operator=(const PrinterSettingsLibrary&) = delete;

    // Loads the library once; whether a module is held. A missing key, file
    // or load leaves none (no retry by the bare name).
    bool Load();
    // The export's answer, or kLaunchMissing.
    int Launch(HWND parent, PrinterSettings* block);

private:
    HMODULE module_ = nullptr;
};

}  // namespace klv
