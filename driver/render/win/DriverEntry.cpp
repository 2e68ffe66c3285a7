#include <cstdio>
#include <iterator>

#include "driver/render/win/EngineEntries.h"
#include "driver/render/win/WinDriverHost.h"

namespace klv {
namespace {

// The engine interface version the driver is written to: the one of
// Windows NT 4, which every later engine still serves.
constexpr ULONG kDriverVersion = DDI_DRIVER_VERSION_NT4;
// Bytes of DRVENABLEDATA the driver fills: version, entry count and table
// pointer as a 32-bit engine lays them out (a 64-bit engine passes more).
constexpr ULONG kMinEnableData = 2 * sizeof(ULONG) + sizeof(uint32_t);
// DrvQueryDriverInfo's answer to DRVQUERY_USERMODE: the driver runs in user mode.
constexpr DWORD kRunsInUserMode = TRUE;

// Windows 2000 from Service Pack 2 on, or any later system.
bool IsSupportedSystem() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) return false;
    int servicePack = 0;
    if (swscanf(version.szCSDVersion, L"Service Pack %d", &servicePack) != 1) servicePack = 0;
    if (version.dwMajorVersion < 5) return false;
    return !(version.dwMajorVersion == 5 && version.dwMinorVersion == 0 && servicePack < 2);
}

// The table holds every entry as the engine's generic function type.
template <typename F>
PFN Hook(F* entry) {
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(entry));
}

}  // namespace

// The entries the engine may call, each under its index once. The engine
// keeps the table's address for as long as the driver is loaded, so it is
// constant data of the module; its size goes to the engine with it.
const DRVFN kDriverHooks[] = {
    {INDEX_DrvDisableDriver, Hook(DrvDisableDriver)},
    {INDEX_DrvEnablePDEV, Hook(DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, Hook(DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, Hook(DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Hook(DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Hook(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Hook(DrvDisableSurface)},
    {INDEX_DrvStrokePath, Hook(DrvStrokePath)},
    {INDEX_DrvFillPath, Hook(DrvFillPath)},
    {INDEX_DrvBitBlt, Hook(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Hook(DrvStretchBlt)},
    {INDEX_DrvTextOut, Hook(DrvTextOut)},
    {INDEX_DrvSendPage, Hook(DrvSendPage)},
    {INDEX_DrvCopyBits, Hook(DrvCopyBits)},
    {INDEX_DrvStartPage, Hook(DrvStartPage)},
    {INDEX_DrvStartDoc, Hook(DrvStartDoc)},
    {INDEX_DrvEndDoc, Hook(DrvEndDoc)},
    {INDEX_DrvStartBanding, Hook(DrvStartBanding)},
    {INDEX_DrvNextBand, Hook(DrvNextBand)},
    {INDEX_DrvQueryPerBandInfo, Hook(DrvQueryPerBandInfo)},
    {INDEX_DrvEscape, Hook(DrvEscape)},
};

}  // namespace klv

using namespace klv;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) gDriverModule = instance;
    return TRUE;
}

BOOL APIENTRY DrvEnableDriver(ULONG, ULONG cj, DRVENABLEDATA* pded) {
    if (!IsSupportedSystem()) {
        ShowDriverError(
            L"This Driver can be used ONLY with either\nWindows 2000 Service Pack 2 or higher or\n"
            L"Windows XP Operating Systems            \n",
            L"DRIVER ABORT");
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    if (!pded || cj < kMinEnableData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pded->iDriverVersion = kDriverVersion;
    pded->c = static_cast<ULONG>(std::size(kDriverHooks));
    pded->pdrvfn = const_cast<DRVFN*>(kDriverHooks);
    return TRUE;
}

VOID APIENTRY DrvDisableDriver() {}

BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
    if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
    if (dwMode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!pBuffer || cbBuf < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *static_cast<DWORD*>(pBuffer) = kRunsInUserMode;
    return TRUE;
}
