#include "driver/render/RasterBand.h"

#include "driver/render/BandLayout.h"
#include "driver/render/BandLines.h"
#include "driver/render/Pdev.h"
#include "driver/render/RasterOutput.h"
#include "driver/render/RenderStages.h"

namespace klv {
namespace {

// Steps of the shoulder and reduction growth along a line: one, or as many
// pixels as make one line's pitch when pixels are finer than lines.
int32_t GrowthStep(int32_t dpi, int32_t lpi) {
    if (lpi > 0 && lpi < dpi) return (2 * dpi + lpi) / (2 * lpi);
    return 1;
}

void Screen(PDEV& p, const BandBuffer& band) {
    const EngraverDevMode& dm = p.DevMode;
    if (dm.PrintMode == PrintMode3D) {
        if (dm.Model.Generation < 7) {
            TexturizeBand256(band, p.noise);
            QuantizeBand16(band);
        }
        return;  // later engravers take the grey levels as they are
    }
    if (p.bs.bColorPass) {
        ThresholdBand(band, kThresholdLevel);
        return;
    }
    if (dm.DitherType == DitherHalftone || dm.PrintMode == PrintModeRubberStamp) {
        HalftoneBand(band, p.bs.ptlBandOriginY);
    } else if (dm.DitherType == DitherErrorDiffusion) {
        // The diffusion runs in print order, bottom up with PrintDir 'U'.
        const bool upward = dm.PrintDir == 'U';
        if (upward) FlipBand(band);
        ErrorDiffuseBand(band, kTwoLevels, p.piDitherPropBuffer, p.noise);
        if (upward) FlipBand(band);
    } else {
        ThresholdBand(band, kThresholdLevel);
    }
}

void Mirror(PDEV& p, const BandBuffer& band) {
    const int32_t last = band.width - 1;
    for (int32_t i = 0; i < band.lines && i < static_cast<int32_t>(kBandLineSlots); ++i) {
        const int32_t left = p.plLeftPixelStart[i];
        p.plLeftPixelStart[i] = last - p.plRightPixelStart[i];
        p.plRightPixelStart[i] = last - left;
    }
    MirrorBand(band);
}

void ShapeStampOrReduction(PDEV& p, const BandBuffer& band) {
    const EngraverDevMode& dm = p.DevMode;
    const int32_t dpi = dm.dm.dmPrintQuality;
    const int32_t lpi = dm.dm.dmYResolution;
    if (dm.PrintMode == PrintModeRubberStamp) {
        const int32_t scans = static_cast<int32_t>(p.iShoulderScans);
        GrowShoulder(band, scans, GrowthStep(dpi, lpi));
        if (dm.Model.Generation < 7) {
            ApplyShoulderProfile16(band, scans, lpi, dm.Shoulder.ShoulderProfile);
            TexturizeBand16(band, p.noise);
        } else {
            ApplyShoulderProfile256(band, scans, lpi, dm.Shoulder.ShoulderProfile);
        }
    } else if (dm.PrintMode == PrintModeReduction) {
        // The reduction in lines: ReductionMils / LinePitch, rounded.
        const int64_t scans = (2 * int64_t{dm.ReductionWidth} * lpi + 1000) / 2000;
        MarkZeroPixels(band, 254);
        GrowReduction(band, scans > 254 ? 0 : static_cast<int32_t>(scans), GrowthStep(dpi, lpi));
        MarkZeroPixels(band, 255);
    }
}

}  // namespace

BandBuffer BandPixels24(const PDEV& p) {
    return {p.band.pbBits, PageWidthPixels(p.DevMode), ComputeBandHeight(PageHeightLines(p.DevMode)),
            p.band.lStride};
}

BandBuffer BandPixels8(const PDEV& p) { return BandPixels24(p); }

int DumpBandBuffer(PDEV& p, const BandBuffer& band) {
    if (!band.bits || band.width <= 0 || band.lines <= 0 || !p.piScanDir) return 0;
    const EngraverDevMode& dm = p.DevMode;
    const int32_t gen = dm.Model.Generation;
    if (!dm.InvertColor) InvertBand(band);
    Screen(p, band);
    if (dm.Mirror) Mirror(p, band);
    ShapeStampOrReduction(p, band);
    FindLineExtents(p, band);
    WidenLineExtents(p, band);
    AssignScanDirections(p);
    if (dm.SaveBandBitmaps && p.pStages) p.pStages->DumpBandBitmap(p, band);
    ReverseWestLines(p, band);  // every 'W' line now reads as it is engraved
    const int32_t mode = dm.PrintMode;
    if (dm.Enhanced && gen >= 5 && gen <= 7 &&
        (mode == PrintModeNormal || mode == PrintModeClipart || mode == PrintModeMaterialDatabase ||
         mode == PrintModeReduction)) {
        RasterEnhance(p, band);
    }
    if (gen >= 7) {
        ReverseWestLines(p, band);  // back to page order: SCAN payloads run west to east
        return SpoolScanLines(p, band);
    }
    return p.pStages ? p.pStages->SpoolLegacyScanLines(p, band) : 0;
}

}  // namespace klv
