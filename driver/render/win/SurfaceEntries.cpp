/*
 * Creates the surfaces a job is drawn on and passes the engine's document, page and band calls to
 * the shared band code. DrvEnableSurface makes a device bitmap that stands for the whole page and
 * a real bitmap one band high, which stays locked so that its pixels can be reached through the
 * record. The banding entries then return the origin of the band to draw. DrvDisableSurface
 * releases the surfaces but leaves the dynamic buffers to the record's own cleanup.
 */
#include <windows.h>

#include <commdlg.h>
#include <winspool.h>

#include <vector>

#include "common/base/Utf16.h"
#include "driver/render/BandLoop.h"
#include "driver/render/DeviceRecord.h"
#include "driver/render/Pdev.h"
#include "driver/render/RenderStages.h"
#include "driver/render/win/EngineEntries.h"
#include "driver/render/win/WinDriverHost.h"

namespace klv {
namespace {

// The engine calls the driver for these six operations on an associated surface. The sum checked
// below is 0x1 + 0x2 + 0x8 + 0x20 + 0x40 + 0x400 = 0x46B.
constexpr FLONG kSurfaceHooks =
    HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_COPYBITS;
static_assert(kSurfaceHooks == 0x46B);
constexpr uint32_t kNoMaterial = 0xFFFFFFFF;

// Each handle is cleared once released, so a second call does nothing, and DrvEnableSurface can
// run again because it refuses while either surface handle is set. The band pointer is dropped
// with the lock, since it points into the locked bitmap.
void ReleaseSurfaces(PDEV& pdev) {
    if (pdev.psoRastSurf) EngUnlockSurface(static_cast<SURFOBJ*>(pdev.psoRastSurf));
    pdev.psoRastSurf = nullptr;
    pdev.band = {};
    if (pdev.hRastSurf) EngDeleteSurface(static_cast<HSURF>(pdev.hRastSurf));
    pdev.hRastSurf = nullptr;
    if (pdev.hVectSurf) EngDeleteSurface(static_cast<HSURF>(pdev.hVectSurf));
    pdev.hVectSurf = nullptr;
}

// Undoes a partly finished DrvEnableSurface. It returns null so that a failing step can clean up
// and leave in one statement.
HSURF FailSurface(PDEV& pdev) {
    ReleaseSurfaces(pdev);
    FreeDynamicBuffers(pdev);
    return nullptr;
}

// The document's file title from the spooler's record of the job.
void TakeJobTitle(PDEV& pdev) {
    DWORD needed = 0;
    HANDLE printer = static_cast<HANDLE>(pdev.hDriver);
    // The first call passes no buffer and is expected to fail; it serves to learn the size. If the
    // job cannot be found, needed stays too small and the title is left as it was.
    GetJobW(printer, pdev.dwJobId, 1, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_1W)) return;
    std::vector<BYTE> block(needed);
    if (!GetJobW(printer, pdev.dwJobId, 1, block.data(), needed, &needed)) return;
    // The strings of the job record lie inside block, so block must live until the title has been
    // copied.
    const auto* job = reinterpret_cast<const JOB_INFO_1W*>(block.data());
    if (!job->pDocument) return;
    wchar_t title[kJobTitleLength] = {};
    // GetFileTitleW returns 0 on success; a positive or negative result means a short buffer or an
    // unusable name, and the caller's default title then stays.
    if (GetFileTitleW(job->pDocument, title, kJobTitleLength) == 0) {
        CopyToField(pdev.wszJobTitle, reinterpret_cast<const char16_t*>(title));
    }
}

BOOL GiveOrigin(BandOrigin origin, POINTL& out) {
    out.x = origin.x;
    out.y = origin.y;
    return TRUE;
}

}  // namespace
}  // namespace klv

using namespace klv;

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
    // A second enable without a disable between is refused, because it would overwrite the handles
    // of live surfaces.
    if (!IsPdevTagged(pdev) || pdev->hVectSurf || pdev->hRastSurf) return nullptr;
    EngraverDevMode& dm = pdev->DevMode;
    // The band dumps of an earlier debug run are removed only when this job
    // writes them again; nothing else on drive C is touched.
    if (pdev->bNewJob && (dm.SavePreviewBitmaps || dm.SaveBandBitmaps)) {
        pdev->pHost->DeleteBandDumps();
    }
    if (pdev->bNewJob && dm.Model.UiClass == kUiClassMaterialDatabase) {
        if (!pdev->pStages || !pdev->pStages->RunMaterialDatabase(*pdev)) return nullptr;
    }
    if (dm.Model.Generation > 7 && dm.Model.Family != 5 && dm.MaterialCode == kNoMaterial) {
        dm.MaterialCode = 0;
    }
    const LONG width = PageWidthPixels(dm);
    const LONG lines = PageHeightLines(dm);
    const LONG bandLines = ComputeBandHeight(lines);
    HDEV hdev = static_cast<HDEV>(pdev->hdev);

    HBITMAP device = EngCreateDeviceBitmap(reinterpret_cast<DHSURF>(pdev), SIZEL{width, lines}, BMF_24BPP);
    // The handle is stored before it is checked, so that FailSurface can delete the bitmap if a
    // later step fails. The band bitmap and its lock are handled the same way.
    pdev->hVectSurf = device;
    if (!device || !EngAssociateSurface(reinterpret_cast<HSURF>(device), hdev, kSurfaceHooks) ||
        !EngMarkBandingSurface(reinterpret_cast<HSURF>(device))) {
        return FailSurface(*pdev);
    }
    // Three bytes per pixel, rounded up to a multiple of 4: a width of 1001 gives 3003 + 3 = 3006,
    // cut to 3004.
    const LONG stride = (width * 3 + 3) & ~3L;
    HBITMAP band = EngCreateBitmap(SIZEL{width, bandLines}, stride, BMF_24BPP, BMF_TOPDOWN, nullptr);
    pdev->hRastSurf = band;
    if (!band) {
        ShowDriverError(L"Insufficent memory to allocate image buffer!\n", L"Driver Error");
        return FailSurface(*pdev);
    }
    if (!EngAssociateSurface(reinterpret_cast<HSURF>(band), hdev, kSurfaceHooks)) return FailSurface(*pdev);
    SURFOBJ* locked = EngLockSurface(reinterpret_cast<HSURF>(band));
    pdev->psoRastSurf = locked;
    if (!locked || !locked->pvScan0) return FailSurface(*pdev);
    // The address and row step come from the locked surface itself. They are valid only while the
    // lock is held.
    pdev->band = {static_cast<uint8_t*>(locked->pvScan0), locked->lDelta};
    if (!AllocateAllDynamicDriverMem(*pdev)) return FailSurface(*pdev);
    return reinterpret_cast<HSURF>(device);
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
    if (IsPdevTagged(pdev)) ReleaseSurfaces(*pdev);
}

// A job id of 0 succeeds but leaves the stored id and title alone. The default title is written
// first because TakeJobTitle returns without a word when it finds none.
BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR, DWORD dwJobId) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev) return FALSE;
    if (dwJobId == 0) return TRUE;
    pdev->dwJobId = dwJobId;
    CopyToField(pdev->wszJobTitle, u"UNTITLED");
    TakeJobTitle(*pdev);
    return TRUE;
}

BOOL APIENTRY DrvStartPage(SURFOBJ* pso) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev) return FALSE;
    StartPage(*pdev);
    return TRUE;
}

BOOL APIENTRY DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev || !pptl) return FALSE;
    return GiveOrigin(StartBanding(*pdev), *pptl);
}

BOOL APIENTRY DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev || !pdev->hRastSurf || !pptl) return FALSE;
    return GiveOrigin(NextBand(*pdev), *pptl);
}

// The band is drawn once, at the same page resolution that FillGdiInfo reports. DDI_ERROR signals
// a surface without a valid record or a missing output structure.
ULONG APIENTRY DrvQueryPerBandInfo(SURFOBJ* pso, PERBANDINFO* pbi) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev || !pbi) return DDI_ERROR;
    pbi->bRepeatThisBand = FALSE;
    pbi->szlBand.cx = pdev->bs.iBandWidth;
    pbi->szlBand.cy = pdev->bs.iBandHeight;
    pbi->ulHorzRes = static_cast<ULONG>(PageWidthPixels(pdev->DevMode));
    pbi->ulVertRes = static_cast<ULONG>(PageHeightLines(pdev->DevMode));
    return 1;
}

// Nothing is sent from here; the result just confirms that the surface belongs to this driver.
BOOL APIENTRY DrvSendPage(SURFOBJ* pso) { return GetSurfacePPDEV(pso) ? TRUE : FALSE; }

BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG) { return GetSurfacePPDEV(pso) ? TRUE : FALSE; }
