/*
 * Walks a page through its bands, keeping the current one in p.bs. StartPage stores the layout,
 * moves to the first band with work and spools the headers; StartBanding then reports that band's
 * origin. NextBand finishes the band just played, has AdvanceBand skip to the next one with work
 * and returns its origin. The origin (-1, -1) ends the page and brings out the trailers, and a set
 * flAbort cuts the walk short. Pen-usage flags gathered during the preview decide which raster
 * bands are skipped.
 */
#include "driver/render/BandLoop.h"

#include <cstring>

#include "driver/render/BandLayout.h"
#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "driver/render/RasterOutput.h"
#include "driver/render/RenderStages.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/StructureWriters.h"
#include "common/settings/ShoulderSettings.h"

namespace klv {
namespace {

// Profile values are thousandths: ApplyShoulderProfile multiplies them by the top level and
// divides by 1000, so 1000 gives 255 or 15.
constexpr int32_t kProfileFullPower = 1000;

// A band code holds its band index in three digits, so a page has at most
// 1000 bands (tall pages with a wide rubber-stamp shoulder need more). Such a
// page is not banded at all rather than engraved cut short.
void RefuseTooTallPage(PDEV& p) {
    if (p.flAbort & kAbortPageTooTall) return;
    p.flAbort |= kAbortPageTooTall;
    if (p.pHost) {
        p.pHost->ShowMessageInUserSession(
            u"The page is too long for its resolution and shoulder width: it would need more than 1000 "
            u"bands. Printer Driver Aborting!",
            u"Driver Error", kMsgSystemModal | kMsgIconStop);
    }
}

PageBandLayout LayoutOf(const PDEV& p) {
    return {p.iTopScans, p.iMidScans, p.iBotScans, p.iMidBands, p.iBotBandIndex};
}

bool IsBandEmpty(const BandState& b) { return b.iEndLine <= b.iFirstLine || b.iEndPixel <= b.iFirstPixel; }

void MakeBandEmpty(BandState& b) { b.iFirstPixel = b.iFirstLine = b.iEndPixel = b.iEndLine = 0; }

// A raster band has work only for a pen that engraves raster, that was drawn
// in this band in the preview pass, and that the print mode lets engrave.
bool RasterBandHasWork(PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    const int32_t pen = p.bs.iPassPen;
    const int32_t mode = dm.Pens[pen - 1].Mode;
    if (mode == PenVector || mode == PenSkip) return false;
    if (dm.PrintMode >= PrintModeClipart && dm.PrintMode <= PrintModeMaterialDatabase && pen >= 2)
        return false;
    if (dm.InvertColor) return true;
    const int32_t k = PhysicalBandIndex(CurrentBandPage(p), p.bs.iBandCode % 1000);
    // Without a usage table the slot is null, and a band that is not inverted counts as having no
    // work.
    const int32_t* used = PenUsageSlot(p, k, pen);
    return used && *used != 0;
}

}  // namespace

// Shoulder and layout come from values StartPage stored in PDEV, so those must be in place before
// a band is set up.
BandPage CurrentBandPage(const PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    BandPage page{};
    page.pageWidth = PageWidthPixels(dm);
    page.pageLines = PageHeightLines(dm);
    page.bandHeight = ComputeBandHeight(page.pageLines);
    page.shoulderScans = static_cast<int32_t>(p.iShoulderScans);
    page.layout = LayoutOf(p);
    page.printUpward = dm.PrintDir == 'U';
    page.rotary = dm.Rotary != 0;
    page.portrait = dm.dm.dmOrientation == 1;
    page.pixelPitch = dm.PixelPitch;
    page.linePitch = dm.LinePitch;
    return page;
}

int32_t* PenUsageSlot(PDEV& p, int32_t physicalBand, int32_t pen) {
    if (!p.BandingSpeedUp || physicalBand < 0 || physicalBand >= kMaxBands || pen < 0 || pen >= kPenSlots) {
        return nullptr;
    }
    return &p.BandingSpeedUp[physicalBand * kPenSlots + pen];
}

// A successful setup resets the direction AssignScanDirections alternates from, so the first
// engraved line of a 'B' band goes 'E' in portrait and 'W' otherwise.
void SetupBand(PDEV& p, int32_t code) {
    const BandPage page = CurrentBandPage(p);
    if (SetupBandState(p.bs, page, code)) p.iScanDir = page.portrait ? 'W' : 'E';
}

void AdvanceBand(PDEV& p) {
    const bool upward = p.DevMode.PrintDir == 'U';
    // Cleared once, outside the loop: a pass whose first bands are skipped still counts as new at
    // the band where the walk stops, so its pen settings go out there.
    p.bs.bNewColor = 0;
    for (;;) {
        int32_t code = p.bs.iBandCode;
        if (code >= kBandCodePageStart && code <= kBandCodeVector) {
            bool newPass = false;
            code = FollowingBandCode(p.bs, upward, newPass);
            if (newPass) p.bs.bNewColor = 1;
        }
        SetupBand(p, code);
        if (p.bs.bRasterPass && !RasterBandHasWork(p)) MakeBandEmpty(p.bs);
        // A code outside the page range is not advanced above, so it has to end the loop even when
        // its band is empty.
        if (code > kBandCodeVector || code < kBandCodePageStart || !IsBandEmpty(p.bs)) break;
    }
    if (p.bs.bVectorBand) {
        if (p.pStages) p.pStages->ClearPathCache(p);
        return;
    }
    if (!p.bs.bRasterPass) return;
    const int32_t pen = p.bs.iPassPen;
    if (p.bs.bNewColor) {
        const EngraverDevMode& dm = p.DevMode;
        const int32_t gen = dm.Model.Generation;
        SpoolPenSettings(p, pen);
        // Apart from the limit below generation 8, this is the condition under which
        // LineSpanMultiple gives 2. Generation 7 writes the table in any mode; generation 5 needs
        // Enhanced or one of the two modes.
        if (gen < 8 && (dm.PrintMode == PrintMode3D || dm.PrintMode == PrintModeRubberStamp ||
                        (dm.Enhanced && gen > 4) || gen > 6)) {
            SpoolPowerTable(p);
        }
    }
    if (p.iFirstRasterPen == 0) p.iFirstRasterPen = static_cast<uint32_t>(pen);
}

void StartPage(PDEV& p) {
    EngraverDevMode& dm = p.DevMode;
    const int32_t lines = PageHeightLines(dm);
    const int32_t bandHeight = ComputeBandHeight(lines);
    p.iShoulderScans =
        dm.PrintMode == PrintModeRubberStamp
            ? static_cast<uint32_t>(ComputeShoulderScans(dm.Shoulder.ShoulderMils, dm.LinePitch, bandHeight))
            : 0;
    // Beyond the shoulder the stamp is engraved at full power; the width is
    // clamped so that a damaged record never writes outside the profile.
    for (int i = ShoulderWidthMils(dm.Shoulder) + 1; i < kShoulderProfileLength; ++i) {
        dm.Shoulder.ShoulderProfile[i] = kProfileFullPower;
    }
    const PageBandLayout layout =
        ComputePageBandLayout(lines, bandHeight, static_cast<int32_t>(p.iShoulderScans));
    // SetupBand reads the layout back through CurrentBandPage, so these must be stored before its
    // first call.
    p.iTopScans = layout.iTopScans;
    p.iMidScans = layout.iMidScans;
    p.iBotScans = layout.iBotScans;
    p.iMidBands = layout.iMidBands;
    p.iBotBandIndex = layout.iBotBandIndex;

    if (layout.iBotBandIndex >= kMaxBands) RefuseTooTallPage(p);
    ResetArtworkBounds(p);

    // AdvanceBand steps on from the code in p.bs, so the walk needs this starting point.
    SetupBand(p, kBandCodePageStart);
    if (p.flAbort & kAbortPageTooTall) {
        SetupBand(p, kBandCodeDone);
    } else {
        AdvanceBand(p);
        if (p.bs.bPreviewPass || p.bs.bRasterPass) ClearBandBitmap(p);
    }

    if (p.pStages) p.pStages->SeedDitherNoise(p);
    if (p.BandingSpeedUp) std::memset(p.BandingSpeedUp, 0, sizeof(int32_t) * kMaxBands * kPenSlots);
    p.iPageNumber += 1;

    SpoolJobHeader(p);
    SpoolPageHeader(p);
    ForcePenUp(p);
}

void ClearBandBitmap(PDEV& p) {
    const int32_t width = PageWidthPixels(p.DevMode);
    const int32_t lines = ComputeBandHeight(PageHeightLines(p.DevMode));
    if (p.band.pbBits && p.band.lStride > 0) {
        std::memset(p.band.pbBits, 0xFF, static_cast<size_t>(p.band.lStride) * static_cast<size_t>(lines));
    }
    if (!p.piScanDir || !p.plLeftPixelStart || !p.plRightPixelStart) return;
    for (int32_t i = 0; i < lines && i < static_cast<int32_t>(kBandLineSlots); ++i) {
        // The extents start crossed, 99 and 0 at a width of 100, so FindLineExtents takes a line
        // that nothing has widened as empty.
        p.plLeftPixelStart[i] = width - 1;
        p.plRightPixelStart[i] = 0;
        p.piScanDir[i] = 0;
    }
}

void CheckBandAbort(PDEV& p) {
    if (p.pHost && p.pHost->CheckAbort(p)) p.flAbort |= kAbortRequested;
    if (p.flAbort != 0) SetupBand(p, kBandCodeDone);
}

void EndPageAfterLastBand(PDEV& p) {
    // The trailers are written on each call that finds this origin, so the band loop must stop
    // once it has received (-1, -1).
    if (p.bs.ptlBandOriginX != -1 || p.bs.ptlBandOriginY != -1) return;
    SpoolPageTrailer(p);
    SpoolJobTrailer(p);
}

BandOrigin StartBanding(PDEV& p) {
    const BandOrigin origin{p.bs.ptlBandOriginX, p.bs.ptlBandOriginY};
    EndPageAfterLastBand(p);
    return origin;
}

BandOrigin NextBand(PDEV& p) {
    if (p.pStages) {
        // The pass flags still describe the band just played; AdvanceBand replaces them, so the
        // stage has to run first.
        if (p.bs.bPreviewPass)
            p.pStages->PreviewBandDone(p);
        else if (p.bs.bRasterPass)
            p.pStages->RasterBandDone(p);
        else if (p.bs.bVectorBand)
            p.pStages->VectorBandDone(p);
    }
    FlushSpoolBuffer(&p);
    AdvanceBand(p);
    if (p.bs.bPreviewPass || p.bs.bRasterPass) ClearBandBitmap(p);
    // Comes after the advance so that an abort replaces the band just chosen before its origin is
    // read.
    CheckBandAbort(p);
    const BandOrigin origin{p.bs.ptlBandOriginX, p.bs.ptlBandOriginY};
    EndPageAfterLastBand(p);
    return origin;
}

}  // namespace klv
