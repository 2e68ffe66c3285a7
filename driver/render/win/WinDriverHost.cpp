#include "WinDriverHost.h"

#include <winddi.h>
#include <winspool.h>

#include "DevModeSettings.h"
#include "Pdev.h"
#include "base/Utf16.h"

namespace klv {

HMODULE gDriverModule = nullptr;

namespace {

constexpr uint32_t kLanguageBlock = 1000;
constexpr uint32_t kEnglishBlockStart = 20000;

// Printer names from the spooler's level-2 information; settings files cannot
// be read until the settings library provides its reader.
class SpoolerSettingsHost final : public DevModeHost {
public:
    bool GetPrinterDriverName(PrinterHandle printer, char16_t (&name)[32]) const override {
        return CopyLevel2(printer, true, name, 32);
    }
    bool GetPrinterName(PrinterHandle printer, char16_t* name, size_t limit) const override {
        return CopyLevel2(printer, false, name, limit);
    }
    int LoadDevModeFile(const char16_t*, EngraverDevMode&) const override { return -1; }

private:
    static bool CopyLevel2(PrinterHandle printer, bool driver, char16_t* out, size_t limit) {
        DWORD needed = 0;
        GetPrinterW(static_cast<HANDLE>(printer), 2, nullptr, 0, &needed);
        if (needed == 0) return false;
        auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
        if (!block) return false;
        bool ok = false;
        if (GetPrinterW(static_cast<HANDLE>(printer), 2, block, needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block);
            const wchar_t* text = driver ? info->pDriverName : info->pPrinterName;
            if (text) {
                CopyToField(out, limit, reinterpret_cast<const char16_t*>(text));
                ok = true;
            }
        }
        GlobalFree(block);
        return ok;
    }
};

void DeleteMatching(const wchar_t* pattern) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        wchar_t path[MAX_PATH];
        if (lstrlenW(found.cFileName) + 4 < MAX_PATH) {
            lstrcpyW(path, L"C:\\");
            lstrcatW(path, found.cFileName);
            DeleteFileW(path);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

WinDriverHost& DriverPlatform() {
    static WinDriverHost host;
    return host;
}

bool WinDriverHost::WritePrinter(void* printer, const void* data, uint32_t size, uint32_t* written) const {
    DWORD count = 0;
    const BOOL ok = ::WritePrinter(static_cast<HANDLE>(printer), const_cast<void*>(data), size, &count);
    *written = count;
    return ok != FALSE;
}

void WinDriverHost::ShowMessageInUserSession(const char16_t* text, const char16_t* caption,
                                             uint32_t flags) const {
    if (messenger_) {
        messenger_(nullptr, reinterpret_cast<const wchar_t*>(text),
                   reinterpret_cast<const wchar_t*>(caption), flags);
    }
}

// Strings of a language block the table lacks are taken from the English block.
bool WinDriverHost::LoadDriverString(uint32_t id, char16_t* buffer, int capacity) const {
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (LoadStringW(gDriverModule, id, out, capacity) > 0) return true;
    if (id < kEnglishBlockStart) return false;
    const uint32_t english = kEnglishBlockStart + id % kLanguageBlock;
    return english != id && LoadStringW(gDriverModule, english, out, capacity) > 0;
}

bool WinDriverHost::CheckAbort(PDEV& pdev) const {
    SURFOBJ* surface = EngLockSurface(static_cast<HSURF>(pdev.hVectSurf));
    if (!surface) return false;
    const bool abort = EngCheckAbort(surface) != FALSE;
    EngUnlockSurface(surface);
    return abort;
}

int WinDriverHost::GetPrinterDevMode(void* printer, EngraverDevMode* record, bool showMessage) const {
    if (reader_) return reader_(static_cast<HANDLE>(printer), record, showMessage);
    if (!printer || !record) return 0;
    SetDefaultDevMode(Settings(), printer, record);
    return 0;
}

void WinDriverHost::DeleteBandDumps() const {
    DeleteMatching(L"C:\\PREVIEW_*.BMP");
    DeleteMatching(L"C:\\PRN8DATA_*.BMP");
}

const DevModeHost& WinDriverHost::Settings() const {
    static SpoolerSettingsHost spooler;
    return settings_ ? *settings_ : spooler;
}

}  // namespace klv
