#pragma once
// The graphics-engine calls the driver implements, and the tag checks that
// find the device record behind a surface.
#include <windows.h>
#include <winddi.h>

namespace klv {

struct PDEV;

PDEV* GetSurfacePPDEV(const SURFOBJ* surface);
bool IS_OUR_VECTSURF(const SURFOBJ* surface);
bool IS_OUR_RASTSURF(const SURFOBJ* surface);

// Releases the record with its surfaces, buffers and palette.
void FreeAllDynamicDriverMem(PDEV* pdev);

// Shows one of the driver's messages (stop icon, system modal).
void ShowDriverError(const wchar_t* text, const wchar_t* caption);

}  // namespace klv

extern "C" {
BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
VOID APIENTRY DrvDisableDriver();
BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
}
