// The class-12 sheet's launch of the printer settings library.
#include "driver/ui/win/SettingsLibraryPage.h"

#include <windows.h>
#include <prsht.h>

#include <new>
#include <string_view>

#include "common/base/Utf16.h"
#include "common/settings/PrinterSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "driver/ui/LibraryPath.h"
#include "driver/ui/SettingsLibraryBlock.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PageUserData.h"
#include "driver/ui/win/PrinterInfo.h"

namespace klv {
namespace {

constexpr wchar_t kLibraryFolderKey[] = L"Software\\KLVDb";
constexpr DWORD kLibraryFolderBytes = 522;  // the folder value as the installation writes it, NUL included
constexpr size_t kLibraryPathChars = kLibraryFolderBytes / sizeof(wchar_t) + 32;  // folder, "\", file name
constexpr char kLaunchExport[] = "_LaunchPrinterUI@8";
constexpr int kLaunchCommitted = 1;
constexpr uint16_t kLibraryErrorCaptionId = 20081;
constexpr uint16_t kLibraryErrorTextId = 20082;
constexpr int kBoxTextChars = 256;
// Marks a page whose launch has run: the page hosts one launch only, even
// when the library's own loop shows it again.
constexpr wchar_t kLaunchedProperty[] = L"KlvSettingsLibraryLaunched";

using LaunchFunction = int(WINAPI*)(HWND, PrinterSettings*);

// The registered folder, NUL-terminated; false without a string value.
bool ReadLibraryFolder(wchar_t (&folder)[kLibraryFolderBytes / sizeof(wchar_t)]) {
    DWORD size = sizeof folder - sizeof(wchar_t);  // room for a NUL the value may lack
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kLibraryFolderKey, nullptr, folder, &size, REG_SZ))
        return false;
    folder[size / sizeof(wchar_t)] = L'\0';
    return folder[0] != L'\0';
}

// One library by full path; its own imports are looked for beside it.
HMODULE LoadFromFolder(const wchar_t* folder, std::u16string_view file) {
    char16_t path[kLibraryPathChars];
    if (!LibraryPathInFolder(reinterpret_cast<const char16_t*>(folder), file, path, kLibraryPathChars))
        return nullptr;
    return LoadLibraryExW(reinterpret_cast<const wchar_t*>(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void ShowLibraryError(HWND page, int32_t languageOffset) {
    wchar_t caption[kBoxTextChars];
    wchar_t text[kBoxTextChars];
    LoadDriverText(kLibraryErrorCaptionId, languageOffset, caption, kBoxTextChars);
    LoadDriverText(kLibraryErrorTextId, languageOffset, text, kBoxTextChars);
    MessageBoxW(page, text, caption, MB_OK | MB_ICONERROR);
}

// Fills the block, runs the library and takes a commit into the sheet's
// record (and at once into the caller's). The button the sheet is to press.
WPARAM RunLibrary(HWND page, PrinterInfo& info, HMODULE library) {
    const auto launch =
        reinterpret_cast<LaunchFunction>(reinterpret_cast<void*>(GetProcAddress(library, kLaunchExport)));
    if (launch == nullptr) return PSBTN_CANCEL;
    // 1776 bytes: kept off the page's stack, which the library's sheet and
    // its message loop run on top of.
    auto* block = new (std::nothrow) PrinterSettings;
    if (block == nullptr) return PSBTN_CANCEL;
    FillPrinterSettings(info.record, *block);
    WPARAM button = PSBTN_CANCEL;
    if (launch(page, block) == kLaunchCommitted) {
        CopyBackPrinterSettings(*block, SpoolerHost(), info.printer, info.record);
        info.record.SettingsDirty = 1;
        if (info.callerRecord != nullptr)
            MergeDevMode(info.printer, &info.record, reinterpret_cast<EngraverDevMode*>(info.callerRecord));
        button = PSBTN_OK;
    }
    delete block;
    return button;
}

}  // namespace

SettingsLibraries::~SettingsLibraries() {
    if (settings_ != nullptr) FreeLibrary(settings_);
    if (databaseClient_ != nullptr) FreeLibrary(databaseClient_);
    if (slider_ != nullptr) FreeLibrary(slider_);
}

bool SettingsLibraries::Load(std::u16string_view settingsLibraryFile) {
    wchar_t folder[kLibraryFolderBytes / sizeof(wchar_t)] = {};
    if (!ReadLibraryFolder(folder)) return false;
    slider_ = LoadFromFolder(folder, kSliderLibraryFile);
    if (slider_ == nullptr) return false;
    databaseClient_ = LoadFromFolder(folder, kDatabaseClientFile);
    if (databaseClient_ == nullptr) return false;
    settings_ = LoadFromFolder(folder, settingsLibraryFile);
    return settings_ != nullptr;
}

bool LoadSettingsLibraries(HWND page, const PrinterInfo& info, SettingsLibraries& libraries) {
    if (libraries.Load(FieldView(info.record.Model.SettingsLibrary))) return true;
    ShowLibraryError(page, info.record.LanguageOffset);
    return false;
}

void LaunchSettingsLibrary(HWND page) {
    WPARAM button = PSBTN_CANCEL;
    auto* info = reinterpret_cast<PrinterInfo*>(GetPageUserData(page));
    if (info != nullptr && !info->record.SettingsDirty) {
        SettingsLibraries libraries;
        if (LoadSettingsLibraries(page, *info, libraries))
            button = RunLibrary(page, *info, libraries.SettingsLibrary());
    }
    PostMessageW(GetParent(page), PSM_PRESSBUTTON, button, 0);
}

INT_PTR CALLBACK SettingsLibraryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // compstui hands every page the sheet state as its first user data.
        auto* info = reinterpret_cast<PrinterInfo*>(GetPageUserData(page));
        SetPageUserData(page, reinterpret_cast<ULONG_PTR>(info));
        return TRUE;
    }
    case WM_SHOWWINDOW:
        if (wParam != TRUE || GetPropW(page, kLaunchedProperty) != nullptr) return FALSE;
        SetPropW(page, kLaunchedProperty, reinterpret_cast<HANDLE>(1));
        LaunchSettingsLibrary(page);
        return TRUE;
    case WM_DESTROY: RemovePropW(page, kLaunchedProperty); return FALSE;
    default: return FALSE;
    }
}

}  // namespace klv
