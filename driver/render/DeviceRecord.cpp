/*
 * Sets up, resets, hands over and releases the device record and its buffers. ValidatePDEV can
 * change the orientation and page size that ResetJobState and AllocateAllDynamicDriverMem read, so
 * it belongs before them. A null pointer stands for a buffer not allocated, which the zero-filled
 * record starts with. FreeDynamicBuffers has to run before ReleasePdev, which wipes the pointers.
 */
#include "driver/render/DeviceRecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/base/Utf16.h"
#include "common/jobstream/RunLength.h"
#include "driver/render/Pdev.h"
#include "driver/render/SpoolBuffer.h"
#include "common/settings/DevModeSettings.h"

namespace klv {
namespace {

constexpr int16_t kLandscape = 2;

// Takes the pointer by reference and nulls it, so a second release does nothing.
template <typename T>
void FreeBuffer(T*& buffer) {
    std::free(buffer);
    buffer = nullptr;
}

}  // namespace

// Paper sizes are in tenths of a millimetre, 254 to the inch, and a part pixel is rounded up:
// length 2541 at 500 per inch is 5001.97, so 5002. The pixel width comes from the paper length,
// the line count from the paper width.
int32_t PageWidthPixels(const EngraverDevMode& dm) {
    return (static_cast<int32_t>(dm.dm.dmPaperLength) * dm.dm.dmPrintQuality + 253) / 254;
}

int32_t PageHeightLines(const EngraverDevMode& dm) {
    return (static_cast<int32_t>(dm.dm.dmPaperWidth) * dm.dm.dmYResolution + 253) / 254;
}

PDEV* AllocatePdev(const DriverHost& host, void* printer) {
    auto* pdev = static_cast<PDEV*>(std::calloc(1, sizeof(PDEV)));
    if (!pdev) return nullptr;
    pdev->ulBegId = PDEV_BEG_ID;
    pdev->cjPDev = sizeof(PDEV);
    pdev->hDriver = printer;
    pdev->ulEndId = PDEV_END_ID;
    pdev->bNewJob = 1;
    pdev->pHost = &host;
    CopyToField(pdev->wszJobTitle, u"UNTITLED");
    return pdev;
}

void ReleasePdev(PDEV* pdev) {
    if (!pdev) return;
    std::memset(static_cast<void*>(pdev), 0, sizeof(PDEV));
    std::free(pdev);
}

bool IsPdevTagged(const PDEV* pdev) {
    return pdev && pdev->ulBegId == PDEV_BEG_ID && pdev->ulEndId == PDEV_END_ID;
}

void ValidatePDEV(EngraverDevMode& dm) {
    const MachineModel& model = dm.Model;
    // Settled before the pens, because the switch below picks its pen rules by this mode.
    if (model.UiClass == kUiClassMaterialDatabase ||
        (model.UiClass == kUiClassSettingsLibrary && dm.MaterialCode != 0)) {
        if (dm.PrintMode == PrintModeNormal) dm.PrintMode = PrintModeMaterialDatabase;
    }
    // The first pen gets no vector part in these modes: PenRasterVector becomes PenRaster,
    // PenVector becomes PenSkip.
    auto firstPen = [](int32_t mode) {
        return mode == PenRasterVector || mode == PenRaster ? PenRaster : PenSkip;
    };
    // Raster is forced on and a vector part is kept: PenVector becomes PenRasterVector, PenSkip
    // becomes PenRaster.
    auto vectorPen = [](int32_t mode) {
        return mode == PenRasterVector || mode == PenVector ? PenRasterVector : PenRaster;
    };
    PenSettings* pens = dm.Pens;
    switch (dm.PrintMode) {
    case PrintModeClipart:
        for (int i = 0; i < kPenCount; ++i) pens[i].Mode = PenRaster;
        break;
    case PrintMode3D:
    case PrintModeRubberStamp:
        pens[0].Mode = firstPen(pens[0].Mode);
        for (int i = 1; i < kPenCount; ++i) pens[i].Mode = vectorPen(pens[i].Mode);
        break;
    case PrintModeMaterialDatabase:
        pens[0].Mode = firstPen(pens[0].Mode);
        for (int i = 1; i < kPenCount; ++i) {
            pens[i].Mode = (i == 1 || i == 4) ? vectorPen(pens[i].Mode) : PenRaster;
        }
        break;
    default: break;
    }
    if (dm.PrintMode != PrintModeRubberStamp) {
        dm.Mirror = 0;
        dm.InvertColor = 0;
    }
    // Portrait survives only with rotary on, generation 6 or lower, no pulsed laser and no super
    // mode. Otherwise the page becomes a square of its longer side, so neither measure shrinks:
    // 3050 by 6100 becomes 6100 by 6100.
    if (dm.dm.dmOrientation == kPortrait &&
        (model.Generation > 6 || model.PulsedLaser || dm.SuperMode || !dm.Rotary)) {
        dm.dm.dmOrientation = kLandscape;
        const int16_t side = std::max(dm.dm.dmPaperLength, dm.dm.dmPaperWidth);
        dm.dm.dmPaperLength = side;
        dm.dm.dmPaperWidth = side;
    }
    SetScanResolution(dm, dm.DPI);
    SetLineResolution(dm, dm.LPI);
}

void ResetJobState(PDEV& p) {
    p.iPageNumber = 0;
    p.iLastDeflection = 0;
    p.iLastAirAssist = 0;
    p.bPenUp = 0;
    p.flAbort = 0;
    p.iScanDir = p.DevMode.dm.dmOrientation == kPortrait ? 'W' : 'E';
    p.iFirstRasterPen = 0;
    // Starts inside out, with the far page corner first and zeros last, so the bounds are empty
    // until artwork widens them.
    p.rclArtwork = {PageWidthPixels(p.DevMode), PageHeightLines(p.DevMode), 0, 0};
}

int AllocateAllDynamicDriverMem(PDEV& p) {
    // Output still waiting in an earlier spool buffer is flushed before that buffer goes.
    if (p.pbSpoolBuffer) {
        FlushSpoolBuffer(&p);
        FreeBuffer(p.pbSpoolBuffer);
    }
    const int32_t width = std::max(PageWidthPixels(p.DevMode), 0);
    p.pbSpoolBuffer = static_cast<uint8_t*>(std::calloc(1, kSpoolBufferSize));
    p.cjSpooled = 0;
    // The run-length code of a line is longest when nothing repeats: sized
    // for a line of the whole page width, and never less than the usual size.
    p.cjCompressBuffer = static_cast<uint32_t>(std::max<size_t>(kCompressBufferSize, RunLengthBound(width)));
    p.pbCompressBuffer = static_cast<uint8_t*>(std::malloc(p.cjCompressBuffer));
    p.pbWorkBuffer = static_cast<char*>(std::malloc(kWorkBufferSize));
    // Two rows of width + 4 cells, 4 bytes each, as DitherRowCells counts them: width 1000 needs
    // 2008 cells, 8032 bytes.
    p.piDitherPropBuffer = static_cast<int32_t*>(std::calloc(1, static_cast<size_t>(width) * 8 + 32));
    p.piScanDir = static_cast<int32_t*>(std::calloc(kBandLineSlots, sizeof(int32_t)));
    p.plLeftPixelStart = static_cast<int32_t*>(std::calloc(kBandLineSlots, sizeof(int32_t)));
    p.plRightPixelStart = static_cast<int32_t*>(std::calloc(kBandLineSlots, sizeof(int32_t)));
    p.pKLVPath =
        static_cast<PathRecord*>(std::malloc(size_t{kPathRecords} * kPathRecordInts * sizeof(int32_t)));
    p.BandingSpeedUp = static_cast<int32_t*>(std::calloc(size_t{kMaxBands} * kPenSlots, sizeof(int32_t)));
    if (p.pbSpoolBuffer && p.pbCompressBuffer && p.pbWorkBuffer && p.piDitherPropBuffer && p.piScanDir &&
        p.plLeftPixelStart && p.plRightPixelStart && p.pKLVPath && p.BandingSpeedUp) {
        return 1;
    }
    // Releases whichever buffers were obtained; the failed ones are null.
    FreeDynamicBuffers(p);
    return 0;
}

void FreeDynamicBuffers(PDEV& p) {
    // The flush needs both the waiting bytes and the record, so it comes before the freeing.
    if (p.pbSpoolBuffer) FlushSpoolBuffer(&p);
    FreeBuffer(p.pbSpoolBuffer);
    p.cjSpooled = 0;
    FreeBuffer(p.pbCompressBuffer);
    p.cjCompressBuffer = 0;
    FreeBuffer(p.pbWorkBuffer);
    FreeBuffer(p.piDitherPropBuffer);
    FreeBuffer(p.piScanDir);
    FreeBuffer(p.plLeftPixelStart);
    FreeBuffer(p.plRightPixelStart);
    FreeBuffer(p.pKLVPath);
    FreeBuffer(p.BandingSpeedUp);
}

// Buffers, their sizes and the artwork bounds are not carried; the successor keeps its own. After
// the copy both records hold the same pStages pointer.
void CarryJobState(PDEV& from, PDEV& to) {
    std::memcpy(&to.DevMode, &from.DevMode, sizeof(EngraverDevMode));
    std::memcpy(to.wszJobTitle, from.wszJobTitle, sizeof(to.wszJobTitle));
    to.flAbort = from.flAbort;
    to.iLastDeflection = from.iLastDeflection;
    to.iScanDir = from.iScanDir;
    to.iLastAirAssist = from.iLastAirAssist;
    to.bPenUp = from.bPenUp;
    to.iPageNumber = from.iPageNumber;
    to.bRasterSent = from.bRasterSent;
    to.bVectorSent = from.bVectorSent;
    to.pJobLog = from.pJobLog;
    from.pJobLog = nullptr;  // the old record is disabled next and must not close it
    to.iShoulderScans = from.iShoulderScans;
    to.iTopScans = from.iTopScans;
    to.iMidScans = from.iMidScans;
    to.iBotScans = from.iBotScans;
    to.iMidBands = from.iMidBands;
    to.iBotBandIndex = from.iBotBandIndex;
    to.iFirstRasterPen = from.iFirstRasterPen;
    to.pStages = from.pStages;
    // The successor continues a running job, so the 1 that AllocatePdev set is cleared.
    to.bNewJob = 0;
}

}  // namespace klv
