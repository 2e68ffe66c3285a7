/*
 * Moves the engraver's settings record between the caller and the places where Windows keeps
 * printer settings. Reading takes the record from the printer's level 2 information, checks it and
 * falls back to defaults; a record that fails the check is also reset in the stored copies.
 * Writing merges the record once and hands the same copy to three spooler levels. Both paths fetch
 * printer information through GetPrinterInfo, whose blocks InfoBlock frees, and the printer name
 * found the same way gives the registry paths for deletion.
 */
#include "common/settings/win/SpoolerSettingsStore.h"

#include <winspool.h>

#include <cstring>
#include <string>

#include "common/base/win/UniqueHandle.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/win/ProfileSetupFile.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "common/settings/win/UserSessionMessage.h"

namespace klv {
namespace {

DWORD InfoSize(DWORD level) {
    switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 3: return sizeof(PRINTER_INFO_3);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 7: return sizeof(PRINTER_INFO_7W);
    case 8: return sizeof(PRINTER_INFO_8W);
    case 9: return sizeof(PRINTER_INFO_9W);
    default: return 0;
    }
}

// Owns one block from GetPrinterInfo.
struct InfoBlock {
    InfoBlock(HANDLE printer, DWORD level) : data(GetPrinterInfo(printer, level)) {}
    ~InfoBlock() {
        if (data) GlobalFree(data);
    }
    InfoBlock(const InfoBlock&) = delete;
    InfoBlock& operator=(const InfoBlock&) = delete;
    template <typename T>
    T* As() const {
        return static_cast<T*>(data);
    }
    void* data;
};

// Relies on the record starting with the public DEVMODEW fields, since the spooler sees it only
// through this pointer.
DEVMODEW* AsDevMode(EngraverDevMode& record) { return reinterpret_cast<DEVMODEW*>(&record); }

const wchar_t kResetText[] =
    L"Another user updated this printer driver.\nThe printer driver settings for this\nprinter model & "
    L"current "
    L"user have been reset to defaults.\n\n1.  Please close all applications using this printer.\n\n2.  Open "
    L"this "
    L"printer FROM THE PRINTER CONTROL PANEL.\n\n    (NOT from inside an application.)\n\n    Disregard this "
    L"message if you see it again.  Click OK.\n\n3.  Close the printer (press OK)\n\n4.  Restart your "
    L"applications & continue where you left off.\n";
const wchar_t kResetCaption[] = L"KLV Printer Driver";

// limit counts the terminator: with 32, at most 31 characters are copied and a longer text is cut.
// A null text gives an empty string, and a limit of 0 writes nothing.
void CopyText(wchar_t* target, size_t limit, const wchar_t* text) {
    if (limit == 0) return;
    size_t n = text ? wcslen(text) : 0;
    if (n > limit - 1) n = limit - 1;
    if (n) std::memcpy(target, text, n * sizeof(wchar_t));
    target[n] = L'\0';
}

}  // namespace

void* GetPrinterInfo(HANDLE printer, DWORD level) {
    DWORD size = InfoSize(level);
    if (size == 0) return nullptr;
    // Strings and other data follow the structure in the same block, so the bare structure size is
    // often too small. The failed first call reports the size needed and the second uses it. Data
    // that grows again in between gives null instead of further tries.
    for (int attempt = 0; attempt < 2; ++attempt) {
        void* block = GlobalAlloc(GPTR, size);
        if (block == nullptr) return nullptr;
        DWORD needed = 0;
        if (GetPrinterW(printer, level, static_cast<BYTE*>(block), size, &needed)) return block;
        GlobalFree(block);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= size) return nullptr;
        size = needed;
    }
    return nullptr;
}

int GetPrinterDriverName(HANDLE printer, wchar_t* name) {
    InfoBlock info(printer, 2);
    const auto* p2 = info.As<PRINTER_INFO_2W>();
    if (p2 == nullptr || p2->pDriverName == nullptr) {
        CopyText(name, 32, L"UNKNOWN DRIVERNAME");
        return 0;
    }
    CopyText(name, 32, p2->pDriverName);
    return 1;
}

int GetPrinterName(HANDLE printer, wchar_t* name, size_t limit) {
    InfoBlock info(printer, 2);
    const auto* p2 = info.As<PRINTER_INFO_2W>();
    if (p2 == nullptr || p2->pPrinterName == nullptr) {
        CopyText(name, limit, L"UNKNOWN CONTROLPANELNAME");
        return 0;
    }
    CopyText(name, limit, p2->pPrinterName);
    return 1;
}

int SaveToRegistry(HANDLE printer, const EngraverDevMode* record) {
    if (printer == nullptr || record == nullptr) return 0;
    InfoBlock own(printer, 2);
    if (own.data == nullptr) return 0;  // nothing fetched: leave every store as it is
    InfoBlock perUser(printer, 9);

    EngraverDevMode copy;
    // Merged into a separate record, as the caller's is const. copy has to stay alive until the
    // last SetPrinterW call, because the information blocks only point to it.
    MergeDevMode(printer, record, &copy);
    bool written = true;
    // The other level 2 fields go back as fetched; only the settings pointer changes.
    own.As<PRINTER_INFO_2W>()->pDevMode = AsDevMode(copy);
    written = SetPrinterW(printer, 2, static_cast<BYTE*>(own.data), 0) && written;

    // Level 8 consists of the settings pointer alone, so nothing has to be fetched first.
    PRINTER_INFO_8W global{AsDevMode(copy)};
    // The call stands before && so that an earlier failure does not skip this write.
    written = SetPrinterW(printer, 8, reinterpret_cast<BYTE*>(&global), 0) && written;

    // By now the first two levels have been tried; the 0 says only that not all three were
    // written.
    if (perUser.data == nullptr) return 0;
    perUser.As<PRINTER_INFO_9W>()->pDevMode = AsDevMode(copy);
    written = SetPrinterW(printer, 9, static_cast<BYTE*>(perUser.data), 0) && written;
    return written ? 1 : 0;
}

int GetPrinterDevMode(HANDLE printer, EngraverDevMode* record, bool showMessage) {
    if (printer == nullptr || record == nullptr) return 0;
    int result = 0;
    {
        InfoBlock own(printer, 2);
        const auto* p2 = own.As<PRINTER_INFO_2W>();
        if (p2 == nullptr || p2->pDevMode == nullptr) {
            // A printer with no stored record gets defaults in the caller's record only; nothing
            // is written back.
            SetDefaultDevMode(printer, record);
        } else if (p2->pDevMode->dmSize == kPublicDevModeSize &&
                   p2->pDevMode->dmDriverExtra == kPrivateDevModeSize &&
                   IsValidDevMode(reinterpret_cast<const EngraverDevMode*>(p2->pDevMode))) {
            // The size checks stand before IsValidDevMode, so a block of another length is not
            // examined or copied as an EngraverDevMode.
            std::memcpy(record, p2->pDevMode, sizeof *record);
            record->SettingsDirty = 0;  // a stored record starts a sheet clean
            result = 1;
        } else {
            if (showMessage)
                ShowMessageInUserSession(GetActiveWindow(), kResetText, kResetCaption,
                                         MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
            DeleteDevModeKeys(printer);
            SetDefaultDevMode(printer, record);
            SaveToRegistry(printer, record);
        }
    }
    if (record->SettingsFile[0] != u'\0') {
        // The path is copied out first because the load is given the very record that holds it to
        // write into. Its outcome does not change result, which speaks of the stored record only.
        wchar_t path[256];
        CopyText(path, 256, reinterpret_cast<const wchar_t*>(record->SettingsFile));
        LoadDevModeFile(path, *record, nullptr);
    }
    return result;
}

int DeleteDevModeKeys(HANDLE printer) {
    wchar_t name[32];
    GetPrinterName(printer, name, 32);
    struct Key {
        HKEY root;
        const wchar_t* prefix;
        const wchar_t* suffix;
    };
    const Key keys[] = {
        {HKEY_CURRENT_USER, L"Printers\\DevModePerUser\\", L""},
        {HKEY_CURRENT_USER, L"Printers\\DevModes2\\", L""},
        {HKEY_USERS, L".DEFAULT\\Printers\\DevModePerUser\\", L""},
        {HKEY_USERS, L".DEFAULT\\Printers\\DevModes2\\", L""},
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Printers\\",
         L"\\Default Devmode"},
        {HKEY_LOCAL_MACHINE, L"SYSTEM\\ControlSet001\\Control\\Print\\Printers\\", L"\\Default Devmode"},
        {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\", L"\\Default Devmode"},
    };
    int result = 1;
    for (const Key& key : keys) {
        const std::wstring path = std::wstring(key.prefix) + name + key.suffix;
        // A key that does not exist counts as a failure too, but the remaining keys are still
        // tried.
        if (RegDeleteKeyW(key.root, path.c_str()) != ERROR_SUCCESS) result = 0;
    }
    return result;
}

int ReadRegistryValue(HKEY root, const wchar_t* subkey, const wchar_t* name, void* buffer, DWORD* size,
                      DWORD type) {
    if (buffer == nullptr || size == nullptr) return 0;
    UniqueRegistryKey key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) return 0;
    // Ask for the type and length first, so a value of another type never
    // reaches the caller's buffer.
    DWORD storedType = 0;
    DWORD storedSize = 0;
    if (RegQueryValueExW(key.Get(), name, nullptr, &storedType, nullptr, &storedSize) != ERROR_SUCCESS ||
        storedType != type || storedSize > *size)
        return 0;
    const LONG status =
        RegQueryValueExW(key.Get(), name, nullptr, &storedType, static_cast<BYTE*>(buffer), size);
    // The type is checked again, since the value can be replaced between the two queries.
    return status == ERROR_SUCCESS && storedType == type ? 1 : 0;
}

}  // namespace klv
