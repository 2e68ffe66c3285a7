/*
 * Finds the printer settings library through the registry, loads it on first use and calls its
 * export. Launch goes through Load, so callers need no separate loading step, and a failed load is
 * tried afresh at the next call.
 */
#include "Control/panel/view/win/PrinterSettingsLibrary.h"

#include <cwchar>

#include "common/framework/win/Registry.h"

namespace klv {
namespace {

constexpr DWORD kFolderBytes = 522;  // the folder value as the installer writes it, terminator included
using LaunchFunction = int(WINAPI*)(HWND, PrinterSettings*);

}  // namespace

PrinterSettingsLibrary::~PrinterSettingsLibrary() {
    if (module_ != nullptr) ::FreeLibrary(module_);
}

bool PrinterSettingsLibrary::Load() {
    if (module_ != nullptr) return true;
    constexpr size_t kFolderChars = kFolderBytes / sizeof(wchar_t);
    constexpr size_t kFileChars = sizeof kPrinterSettingsLibraryFile / sizeof(wchar_t);
    // 522 bytes are 261 characters, and the file name takes 12 with its terminator. The longest
    // folder, 260 characters, plus 11 and a terminator needs 272 of the 273 places.
    wchar_t path[kFolderChars + kFileChars] = {};
    DWORD type = 0;
    DWORD bytes = 0;
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kPrinterSettingsLibraryKey, nullptr, path, kFolderBytes, &type,
                           &bytes))
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    path[kFolderChars - 1] = L'\0';  // a value stored without its terminator
    std::wcscat(path, kPrinterSettingsLibraryFile);
    module_ = ::LoadLibraryW(path);
    return module_ != nullptr;
}

int PrinterSettingsLibrary::Launch(HWND parent, PrinterSettings* block) {
    if (!Load()) return kLaunchMissing;
    // The step through void* avoids a direct cast between unrelated function types.
    const auto launch = reinterpret_cast<LaunchFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module_, kLaunchPrinterUiExport)));
    if (launch == nullptr) return kLaunchMissing;
    return launch(parent, block);
}

}  // namespace klv
