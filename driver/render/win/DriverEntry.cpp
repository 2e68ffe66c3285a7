#include <cstdio>

#include "driver/render/win/EngineEntries.h"
#include "driver/render/win/WinDriverHost.h"

namespace klv {
namespace {

constexpr ULONG kDriverVersion = 0x20000;
constexpr ULONG kMinEnableData = 12;
constexpr DWORD kQueryUserMode = 1;
constexpr DWORD kErrorOldWinVersion = 1150;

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

const DRVFN kDriverHooks[kHookCount] = {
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
        SetLastError(kErrorOldWinVersion);
        return FALSE;
    }
    if (!pded || cj < kMinEnableData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pded->iDriverVersion = kDriverVersion;
    pded->c = kHookCount;
    pded->pdrvfn = const_cast<DRVFN*>(kDriverHooks);
    return TRUE;
}

VOID APIENTRY DrvDisableDriver() {}

BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
    if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
    if (dwMode != kQueryUserMode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!pBuffer || cbBuf < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *static_cast<DWORD*>(pBuffer) = 1;
    return TRUE;
}
