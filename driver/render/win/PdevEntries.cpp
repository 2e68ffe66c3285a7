/*
 * Manages the device record that the graphics engine hands back to the driver on later calls.
 * DrvEnablePDEV allocates the record, fills and checks its settings and reports capabilities
 * computed from them. DrvCompletePDEV then adds the engine's own handle, DrvResetPDEV carries job
 * state from an old record to a new one, and DrvDisablePDEV releases everything the record holds.
 * Calls that arrive with a surface find their way back through GetSurfacePPDEV, which accepts a
 * record only when its begin tag matches.
 */
#include <cmath>
#include <cstring>

#include "common/base/Utf16.h"
#include "driver/render/DeviceRecord.h"
#include "driver/render/Escape.h"
#include "driver/render/Pdev.h"
#include "driver/render/RenderStages.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/win/EngineEntries.h"
#include "driver/render/win/WinDriverHost.h"
#include "common/settings/DevModeSettings.h"

namespace klv {
namespace {

constexpr ULONG kGdiInfoVersion = 0x4000;
constexpr FLONG kGraphicsCaps = GCAPS_OPAQUERECT | GCAPS_ALTERNATEFILL;
constexpr uint32_t kMaxResolution = 10000;

const wchar_t kInstallationError[] =
    L"The Driver is NOT installed correctly. Please do the following:\n1) Re-start the computer\n"
    L"2) Delete ALL KLV Drivers from Printers folder\n3) Re-start the computer again\n"
    L"4) Re-install the Driver";
const wchar_t kIllegalDevInfo[] = L"Illegal DEVINFO - Printer Driver Aborting!";
const wchar_t kDriverErrorCaption[] = L"Driver Error";

// Both ends are allowed, so 1 and 10000 pass. The lower bound is tested first because a DEVMODE
// may hold negative quality codes, which the cast would turn into huge unsigned numbers.
bool ResolutionInRange(int32_t value) { return value >= 1 && static_cast<uint32_t>(value) <= kMaxResolution; }

void FillGdiInfo(const EngraverDevMode& dm, GDIINFO& gi) {
    const int32_t dpi = dm.dm.dmPrintQuality;
    const int32_t lpi = dm.dm.dmYResolution;
    const int32_t width = PageWidthPixels(dm);
    const int32_t lines = PageHeightLines(dm);
    std::memset(&gi, 0, sizeof(gi));
    gi.ulVersion = kGdiInfoVersion;
    gi.ulTechnology = DT_RASPRINTER;
    // Paper sizes are in tenths of a millimetre and the engine expects whole millimetres, so they
    // are rounded up: 2794 gives 2803 / 10 = 280.
    gi.ulHorzSize = (dm.dm.dmPaperLength + 9) / 10;
    gi.ulVertSize = (dm.dm.dmPaperWidth + 9) / 10;
    gi.ulHorzRes = width;
    gi.ulVertRes = lines;
    gi.cBitsPixel = 24;
    gi.cPlanes = 1;
    gi.ulNumColors = 8;
    gi.ulLogPixelsX = dpi;
    gi.ulLogPixelsY = lpi;
    gi.ulDACRed = gi.ulDACGreen = gi.ulDACBlue = 8;
    // A pixel is 1/dpi wide and 1/lpi high, so width to height is as lpi to dpi; that is why the
    // two values appear crossed over here. With 1000 dpi and 500 lpi the diagonal below is the
    // root of 1250000, cut to 1118.
    gi.ulAspectX = lpi;
    gi.ulAspectY = dpi;
    gi.ulAspectXY =
        static_cast<ULONG>(std::sqrt(static_cast<double>(dpi) * dpi + static_cast<double>(lpi) * lpi));
    // One step per pixel over a denominator of 3 makes a style unit of a cosmetic line three
    // pixels long in both directions.
    gi.xStyleStep = 1;
    gi.yStyleStep = 1;
    gi.denStyleStep = 3;
    gi.szlPhysSize.cx = width;
    gi.szlPhysSize.cy = lines;
    gi.ulPrimaryOrder = PRIMARY_ORDER_CBA;
    gi.ulHTPatternSize = HT_PATSIZE_8x8;
    gi.ulHTOutputFormat = HT_FORMAT_24BPP;
    gi.cxHTPat = 4;
    gi.cyHTPat = 4;
}

// The record owns the palette and DEVINFO merely carries its handle. The result is false when the
// palette could not be created, and the caller must then give up the record.
bool FillDevInfo(PDEV& pdev, DEVINFO& di) {
    std::memset(&di, 0, sizeof(di));
    di.flGraphicsCaps = kGraphicsCaps;
    di.iDitherFormat = BMF_24BPP;
    // A palette left from an earlier call is deleted before its handle is overwritten, or it would
    // leak.
    if (pdev.hpalDefault) EngDeletePalette(static_cast<HPALETTE>(pdev.hpalDefault));
    pdev.hpalDefault = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    di.hpalDefault = static_cast<HPALETTE>(pdev.hpalDefault);
    return pdev.hpalDefault != nullptr;
}

// The engine hands over buffers of the 32-bit sizes at most; a 64-bit build's
// records are larger by their pointers and are copied whole.
#if !defined(_WIN64)
static_assert(sizeof(GDIINFO) == 304 && sizeof(DEVINFO) == 300);
#endif

}  // namespace

// The casts hold because wchar_t is 16 bits wide on Windows. The default messenger waits until the
// user closes the box, so callers free their record before they call this.
void ShowDriverError(const wchar_t* text, const wchar_t* caption) {
    DriverPlatform().ShowMessageInUserSession(reinterpret_cast<const char16_t*>(text),
                                              reinterpret_cast<const char16_t*>(caption),
                                              kMsgSystemModal | kMsgIconStop);
}

// The device bitmap carries the record in dhsurf, because DrvEnableSurface passes it there. The
// band bitmap has no dhsurf and is reached through dhpdev instead. A null surface, a surface with
// neither handle or a wrong tag gives null, which the entries treat as failure.
PDEV* GetSurfacePPDEV(const SURFOBJ* surface) {
    if (!surface) return nullptr;
    void* handle =
        surface->dhsurf ? static_cast<void*>(surface->dhsurf) : static_cast<void*>(surface->dhpdev);
    auto* pdev = static_cast<PDEV*>(handle);
    return pdev && pdev->ulBegId == PDEV_BEG_ID ? pdev : nullptr;
}

// True for the page's device bitmap, the one created with the record as its dhsurf.
bool IS_OUR_VECTSURF(const SURFOBJ* surface) {
    if (!surface || !surface->dhsurf) return false;
    return static_cast<const PDEV*>(static_cast<void*>(surface->dhsurf))->ulBegId == PDEV_BEG_ID;
}

// True for a bitmap the engine manages itself: dhsurf is empty and the record comes from dhpdev.
// No surface can pass both this test and IS_OUR_VECTSURF.
bool IS_OUR_RASTSURF(const SURFOBJ* surface) {
    if (!surface || surface->dhsurf || !surface->dhpdev) return false;
    return static_cast<const PDEV*>(static_cast<void*>(surface->dhpdev))->ulBegId == PDEV_BEG_ID;
}

// The order matters. The job log is closed while the record is still whole, the band bitmap is
// unlocked before it is deleted, and the record goes last because the steps before it read their
// handles from it. The pointer is invalid afterwards; null is accepted.
void FreeAllDynamicDriverMem(PDEV* pdev) {
    if (!pdev) return;
    if (pdev->pJobLog && pdev->pStages) pdev->pStages->CloseJobLog(*pdev);
    if (pdev->hVectSurf) EngDeleteSurface(static_cast<HSURF>(pdev->hVectSurf));
    pdev->hVectSurf = nullptr;
    if (pdev->psoRastSurf) EngUnlockSurface(static_cast<SURFOBJ*>(pdev->psoRastSurf));
    pdev->psoRastSurf = nullptr;
    if (pdev->hRastSurf) EngDeleteSurface(static_cast<HSURF>(pdev->hRastSurf));
    pdev->hRastSurf = nullptr;
    FreeDynamicBuffers(*pdev);
    if (pdev->hpalDefault) EngDeletePalette(static_cast<HPALETTE>(pdev->hpalDefault));
    ReleasePdev(pdev);
}

}  // namespace klv

using namespace klv;

// Returns the new record as the engine's handle, or null on failure, in which case the record has
// already been freed. Both output buffers are optional.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* pdevcaps,
                              ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
    const WinDriverHost& host = DriverPlatform();
    PDEV* pdev = AllocatePdev(host, hDriver);
    if (!pdev) return nullptr;
    pdev->pStages = host.Stages();
    const auto* given = reinterpret_cast<const EngraverDevMode*>(pdm);
    // A valid record from the caller is merged by way of the settings host; otherwise the
    // printer's stored settings are fetched into the record.
    if (IsValidDevMode(given)) {
        MergeDevMode(host.Settings(), hDriver, given, &pdev->DevMode);
    } else {
        host.GetPrinterDevMode(hDriver, &pdev->DevMode, true);
    }
    EngraverDevMode& dm = pdev->DevMode;
    // Settings with a different version stamp are refused before anything is computed from them.
    // ReleasePdev is enough on this path and the next, since this function has made no palette or
    // surface yet.
    if (FieldView(dm.VersionStamp) != std::u16string_view(kDriverVersionStamp) || !IsPdevTagged(pdev)) {
        ReleasePdev(pdev);
        ShowDriverError(kInstallationError, L"Driver Installation Error");
        return nullptr;
    }
    ValidatePDEV(dm);
    // The resolutions are tested as ValidatePDEV leaves them, because the capabilities below are
    // derived from these two fields.
    if (!ResolutionInRange(dm.dm.dmPrintQuality) || !ResolutionInRange(dm.dm.dmYResolution)) {
        ReleasePdev(pdev);
        ShowDriverError(L"DPI/LPI NOT Possible - Printer Driver Aborting!", kDriverErrorCaption);
        return nullptr;
    }
    if (pdevcaps) {
        GDIINFO gi;
        FillGdiInfo(dm, gi);
        // The engine states how large its buffer is, and the smaller of the two sizes is copied.
        // With a 304-byte structure and cjCaps of 300, the last 4 bytes are dropped instead of
        // being written past the buffer.
        std::memcpy(pdevcaps, &gi, cjCaps < sizeof(gi) ? cjCaps : sizeof(gi));
    }
    if (pdi) {
        DEVINFO di;
        if (!FillDevInfo(*pdev, di)) {
            FreeAllDynamicDriverMem(pdev);
            ShowDriverError(kIllegalDevInfo, kDriverErrorCaption);
            return nullptr;
        }
        std::memcpy(pdi, &di, cjDevInfo < sizeof(di) ? cjDevInfo : sizeof(di));
    }
    ResetJobState(*pdev);
    return reinterpret_cast<DHPDEV>(pdev);
}

// The engine's device handle is not known until this call. DrvEnableSurface needs it to associate
// its surfaces, so this must come first.
VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
    auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
    if (IsPdevTagged(pdev)) pdev->hdev = hdev;
}

// Both records must carry their tags. On success the new record continues the old one's job; the
// old one is not freed here.
BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
    auto* old = reinterpret_cast<PDEV*>(dhpdevOld);
    auto* next = reinterpret_cast<PDEV*>(dhpdevNew);
    if (!IsPdevTagged(old) || !IsPdevTagged(next)) return FALSE;
    if (old->DevMode.dm.dmDriverVersion != next->DevMode.dm.dmDriverVersion ||
        FieldView(old->DevMode.dm.dmDeviceName) != FieldView(next->DevMode.dm.dmDeviceName)) {
        // Keep the tags so that the engine's later disable still finds and frees the record.
        const PDEV keep = *next;
        // Everything from dwJobId up to the end tag is cleared, and then the handles still needed
        // are put back. Without hpalDefault, for instance, the later disable could not delete the
        // palette.
        std::memset(static_cast<void*>(&next->dwJobId), 0, offsetof(PDEV, ulEndId) - offsetof(PDEV, dwJobId));
        next->hDriver = keep.hDriver;
        next->hdev = keep.hdev;
        next->pHost = keep.pHost;
        next->hpalDefault = keep.hpalDefault;
        ShowDriverError(kIllegalDevInfo, kDriverErrorCaption);
        return FALSE;
    }
    // Bytes still buffered in the old record go out before the new one takes over, so the job's
    // output stays in order.
    FlushSpoolBuffer(old);
    CarryJobState(*old, *next);
    return TRUE;
}

VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
    if (IsPdevTagged(pdev)) FreeAllDynamicDriverMem(pdev);
}

// An escape that is not supported also sets the thread's last error, which lets a caller tell it
// from a supported one with the same result. A surface without a valid record gives 0.
ULONG APIENTRY DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    PDEV* pdev = GetSurfacePPDEV(pso);
    if (!pdev) return 0;
    const EscapeResult result = HandleEscape(*pdev, iEsc, cjIn, pvIn, cjOut, pvOut);
    if (result.unsupported) SetLastError(ERROR_INVALID_FUNCTION);
    return result.result;
}
