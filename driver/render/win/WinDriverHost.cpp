/*
 * Connects the portable driver code to Windows: the spooler, the engine, the module's string
 * table, the stored settings and the debug files. The entry points share the single object from
 * DriverPlatform. Messages, stored settings and the settings host go through replaceable pointers,
 * and a null pointer selects the real implementation. The remaining methods mostly convert types
 * and forward.
 */
#include "driver/render/win/WinDriverHost.h"

#include <winddi.h>
#include <winspool.h>

#include "driver/render/Pdev.h"
#include "driver/render/win/DebugFiles.h"
#include "driver/render/win/MaterialProgram.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "common/settings/win/UserSessionMessage.h"

namespace klv {

HMODULE gDriverModule = nullptr;

namespace {

constexpr uint32_t kLanguageBlock = 1000;
constexpr uint32_t kEnglishBlockStart = 20000;

}  // namespace

// The object is built on first use, so it does not depend on the order in which global objects are
// initialised.
WinDriverHost& DriverPlatform() {
    static WinDriverHost host;
    return host;
}

// The count is stored even when the write fails, so a caller can see how far it got. The pointer
// written must not be null.
bool WinDriverHost::WritePrinter(void* printer, const void* data, uint32_t size, uint32_t* written) const {
    DWORD count = 0;
    const BOOL ok = ::WritePrinter(static_cast<HANDLE>(printer), const_cast<void*>(data), size, &count);
    *written = count;
    return ok != FALSE;
}

void WinDriverHost::ShowMessageInUserSession(const char16_t* text, const char16_t* caption,
                                             uint32_t flags) const {
    const UserSessionMessenger show = messenger_ ? messenger_ : &klv::ShowMessageInUserSession;
    show(nullptr, reinterpret_cast<const wchar_t*>(text), reinterpret_cast<const wchar_t*>(caption), flags);
}

// Strings of a language block the table lacks are taken from the English block.
bool WinDriverHost::LoadDriverString(uint32_t id, char16_t* buffer, int capacity) const {
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (LoadStringW(gDriverModule, id, out, capacity) > 0) return true;
    if (id < kEnglishBlockStart) return false;
    // The last three digits identify the string within its block: 23017 leaves 17 and falls back
    // to 20017. An id already in the English block maps to itself and is not looked up twice.
    const uint32_t english = kEnglishBlockStart + id % kLanguageBlock;
    return english != id && LoadStringW(gDriverModule, english, out, capacity) > 0;
}

// The engine's abort check needs a locked surface, so the page's device bitmap is locked just for
// the call. If it cannot be locked, the job counts as not aborted.
bool WinDriverHost::CheckAbort(PDEV& pdev) const {
    SURFOBJ* surface = EngLockSurface(static_cast<HSURF>(pdev.hVectSurf));
    if (!surface) return false;
    const bool abort = EngCheckAbort(surface) != FALSE;
    EngUnlockSurface(surface);
    return abort;
}

int WinDriverHost::GetPrinterDevMode(void* printer, EngraverDevMode* record, bool showMessage) const {
    // The klv:: prefix selects the free function, since the plain name would find this member.
    const StoredDevModeReader read = reader_ ? reader_ : &klv::GetPrinterDevMode;
    return read(static_cast<HANDLE>(printer), record, showMessage);
}

void WinDriverHost::DeleteBandDumps() const { DeleteOwnBandDumps(); }

// A replacement host is returned by reference and not copied, so it must outlive its use.
const DevModeHost& WinDriverHost::Settings() const { return settings_ ? *settings_ : SpoolerHost(); }

MaterialProgramRun WinDriverHost::RunMaterialProgram(PDEV& pdev, MaterialResult& result) const {
    // Without the klv:: prefix this would call itself without end; the same holds for the
    // debug-file and preview calls below.
    return klv::RunMaterialProgram(pdev, result);
}

void* WinDriverHost::OpenDebugFile(const char16_t* path, DebugFileKind kind) const {
    return klv::OpenDebugFile(reinterpret_cast<const wchar_t*>(path), kind);
}

bool WinDriverHost::WriteDebugFile(void* file, const void* data, uint32_t size) const {
    return klv::WriteDebugFile(static_cast<HANDLE>(file), data, size);
}

// The portable stages hold the file as an opaque pointer between these calls,
// so the handle is closed here by hand.
void WinDriverHost::CloseDebugFile(void* file) const { CloseHandle(static_cast<HANDLE>(file)); }

void WinDriverHost::ShowPreviewBand(const uint8_t* bits, int32_t width, int32_t lines, int32_t stride) const {
    klv::ShowPreviewBand(bits, width, lines, stride);
}

}  // namespace klv
