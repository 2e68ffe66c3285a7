// The queries without a sheet: settings conversion, capabilities, whether a
// job may print, and printer events.
#include <windows.h>
#include <winspool.h>

#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "common/settings/win/UserSessionMessage.h"
#include "driver/ui/DeviceCapabilities.h"
#include "driver/ui/win/DriverUiInterface.h"

namespace klv {
namespace {

constexpr wchar_t kInUseText[] =
    L"Printer driver could not be updated because it is in use.\nPlease delete ALL KLV printer drivers, "
    L"reboot, "
    L"and then re-install.";
constexpr wchar_t kInUseCaption[] = L"Printer Wizard Error";
constexpr wchar_t kRawData[] = L"RAW";

// The public part of a record is ours: our sizes and versions.
bool HasOurHeader(const DEVMODEW* devMode) {
    return devMode != nullptr && devMode->dmSize == kPublicDevModeSize && devMode->dmDriverExtra != 0 &&
           devMode->dmSpecVersion == kDevModeSpecVersion && devMode->dmDriverVersion == kDevModeDriverVersion;
}

BOOL Fail(LONG* outSize, DWORD error) {
    if (outSize != nullptr) *outSize = sizeof(EngraverDevMode);
    SetLastError(error);
    return FALSE;
}

// Owns a printer handle from OpenPrinterW.
class OpenedPrinter {
public:
    OpenedPrinter(LPWSTR name, ACCESS_MASK access) {
        PRINTER_DEFAULTSW defaults{const_cast<LPWSTR>(kRawData), nullptr, access};
        if (!OpenPrinterW(name, &handle_, &defaults)) handle_ = nullptr;
    }
    ~OpenedPrinter() {
        if (handle_ != nullptr) ClosePrinter(handle_);
    }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace
}  // namespace klv

using namespace klv;

extern "C" BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* outSize,
                                         DWORD mode) {
    if (outSize == nullptr || !HasOurHeader(out)) return Fail(outSize, ERROR_INVALID_PARAMETER);
    if (*outSize < static_cast<LONG>(sizeof(EngraverDevMode)))
        return Fail(outSize, ERROR_INSUFFICIENT_BUFFER);
    // The conversion only reads the printer: a caller without administrator
    // rights may convert too.
    OpenedPrinter printer(printerName, PRINTER_ACCESS_USE);
    if (printer.Get() == nullptr) {
        // Inside a spooler call nobody would see a box of this process: the
        // message goes to the desktop user's session.
        ShowMessageInUserSession(nullptr, kInUseText, kInUseCaption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return Fail(outSize, ERROR_INVALID_DATA);
    }
    auto* target = reinterpret_cast<EngraverDevMode*>(out);
    if (mode == CDM_DRIVER_DEFAULT) {
        if (!SetDefaultDevMode(printer.Get(), target)) return Fail(outSize, ERROR_INVALID_DATA);
    } else {
        if (!HasOurHeader(in)) return Fail(outSize, ERROR_INVALID_PARAMETER);
        // A record of our header but not our full size is replaced by defaults
        // rather than read past its end.
        const bool complete = in->dmDriverExtra == kPrivateDevModeSize;
        const auto* source = complete ? reinterpret_cast<const EngraverDevMode*>(in) : nullptr;
        if (!MergeDevMode(printer.Get(), source, target)) return Fail(outSize, ERROR_INVALID_DATA);
    }
    *outSize = sizeof(EngraverDevMode);
    return TRUE;
}

extern "C" DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability,
                                              void* output, DEVMODEW* devMode) {
    const bool complete = devMode != nullptr && devMode->dmSize == kPublicDevModeSize &&
                          devMode->dmDriverExtra == kPrivateDevModeSize;
    const auto* given = complete ? reinterpret_cast<const EngraverDevMode*>(devMode) : nullptr;
    if (IsValidDevMode(given)) return AnswerDeviceCapability(*given, capability, output);
    EngraverDevMode* local = static_cast<EngraverDevMode*>(LocalAlloc(LPTR, sizeof(EngraverDevMode)));
    if (local == nullptr) return kCapabilityUnanswered;
    GetPrinterDevMode(printer, local, true);
    const DWORD answer = AnswerDeviceCapability(*local, capability, output);
    LocalFree(local);
    return answer;
}

extern "C" BOOL WINAPI DevQueryPrintEx(DEVQUERYPRINT_INFO*) { return TRUE; }

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR, INT, DWORD, LPARAM) { return TRUE; }
