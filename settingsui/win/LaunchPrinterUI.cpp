// The printer settings library's one export: the caller's settings block
// shown in the library's sheet, committed back on OK or Apply.
#include <windows.h>
#include <prsht.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "common/settings/PrinterSettings.h"
#include "settingsui/core/DriverLanguage.h"
#include "settingsui/win/LibrarySession.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "settingsui/win/Propsheet.h"

namespace {

constexpr int kCommitted = 1;
constexpr int kNotCommitted = 2;
constexpr int kMessageChars = 256;
constexpr wchar_t kLibraryErrorCaption[] = L"Library Error";

// The library's own module, whatever file name it was loaded under (the
// model table names it "KLVGUI.DLL" for some models).
HMODULE OwnModule() {
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!::GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&OwnModule), &module)) return nullptr;
    return module;
}

// Every message of the thread until the sheet closes: the caller's windows
// are pumped too while the sheet is open.
void RunSheet(HWND sheet) {
    MSG message;
    while (::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0) != 0) {
        if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::WaitMessage();
            continue;
        }
        if (message.message == WM_QUIT) {
            // Not ours to take: the caller's loop ends after the sheet.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // A double click arrives as a second press.
        if (message.message == WM_LBUTTONDBLCLK) message.message = WM_LBUTTONDOWN;
        if (!::SendMessageW(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&message))) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

}  // namespace

extern "C" int __stdcall LaunchPrinterUI(HWND parent, klv::PrinterSettings* block) {
    if (block == nullptr) return kNotCommitted;
    if (block->Size != klv::kPrinterSettingsSize) {
        wchar_t text[kMessageChars];
        std::swprintf(
            text, kMessageChars,
            L"Incorrect Printer Settings Library version.  Bytes expected:  %u, Bytes received:  %u",
            klv::kPrinterSettingsSize, block->Size);
        ::MessageBoxW(parent, text, kLibraryErrorCaption, MB_ICONERROR);
        return kNotCommitted;
    }
    const HMODULE module = OwnModule();
    if (module == nullptr) {
        ::MessageBoxW(parent, L"Unable to find the module instance!", kLibraryErrorCaption, MB_ICONERROR);
        return kNotCommitted;
    }
    const auto modelCode = static_cast<int32_t>(block->MachineID);
    klv::zrvgui::MaterialsSource& materials = klv::zrvgui::LibraryMaterials();
    int result = kNotCommitted;
    {
        const klv::zrvgui::LibrarySession session(module, modelCode, materials);
        const bool driver = block->DriverMode != klv::kSettingsCallerControlPanel;
        // The driver sends and takes back its own list's index; the sheet
        // works in the library's list, which follows the database's columns.
        const uint32_t driverLanguage = block->Language;
        if (driver) {
            block->MetricPage = session.Metric() ? 1 : 0;
            block->Language = static_cast<uint32_t>(klv::GetLanguageIndex());
        }
        std::unique_ptr<klv::zrvgui::Propsheet> sheet(
            new (std::nothrow) klv::zrvgui::Propsheet(module, modelCode, materials));
        if (sheet != nullptr && sheet->Create(parent, block)) {
            RunSheet(sheet->Window());
            result = sheet->Committed() ? kCommitted : kNotCommitted;
        }
        sheet.reset();
        if (driver) {
            const std::u16string name = klv::GetLanguageName(static_cast<int32_t>(block->Language));
            block->Language = klv::zrvgui::DriverLanguageOfName(name, driverLanguage);
        }
        ::OutputDebugStringW(L"Return from KLVGUI...\n");
    }
    return result;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
