#include "driver/render/DriverStages.h"

#include "driver/render/BandPixels.h"
#include "driver/render/DebugOutputs.h"
#include "driver/render/LegacyRaster.h"
#include "driver/render/LegacyStream.h"
#include "driver/render/LegacyVectors.h"
#include "driver/render/MaterialResult.h"
#include "driver/render/Pdev.h"
#include "driver/render/RasterBand.h"
#include "driver/render/RasterOutput.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/StructureWriters.h"

namespace klv {

void DriverStages::SeedDitherNoise(PDEV& p) {
    klv::SeedDitherNoise(p.piDitherPropBuffer, PageWidthPixels(p.DevMode), p.noise);
}

int DriverStages::PreviewBandDone(PDEV& p) {
    CheckRotaryArtworkSize(p, BandPixels24(p));
    DumpPreviewBand(p, BandPixels24(p));
    return 1;
}

int DriverStages::RasterBandDone(PDEV& p) {
    ConvertBandToGray(BandPixels24(p));
    return DumpBandBuffer(p, BandPixels8(p));
}

// The vector path cache comes later; until then a vector pen's thin strokes
// are not cut and the cache stays empty. Older engravers get the cached
// paths as plotter text: enhanced (velocity-profiled) paths from generation 5
// on when the option asks for them.
void DriverStages::ClearPathCache(PDEV&) {}
int DriverStages::VectorBandDone(PDEV& p) {
    const int32_t gen = Generation(p);
    if (gen >= 7) return 0;
    const bool enhanced = gen >= 5 && (p.DevMode.VectorOptimizer & kEnhancedVectorsBit);
    return enhanced ? SpoolEnhancedVectors(p) : SpoolNormalVectors(p);
}
int DriverStages::CacheVectorPath(PDEV&, VectorPathSource&, int32_t) { return 0; }

int DriverStages::SpoolLegacy(PDEV& p, LegacyItem item, int32_t a, int32_t b, const char* text) {
    switch (item) {
    case LegacyItem::JobHeader: return SpoolLegacyJobHeader(p);
    case LegacyItem::PageHeaderStart: return SpoolLegacyPageStart(p);
    case LegacyItem::Deflection: return SpoolEscapeWord(p, kLegacyDeflection, static_cast<uint16_t>(a));
    case LegacyItem::LaserCalib: {
        const uint8_t bytes[4] = {kEsc, kLegacyLaserCalib, static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
        return SpoolBytes(p, bytes, sizeof(bytes));
    }
    case LegacyItem::Resolution: return SpoolLegacyResolution(p, true);
    case LegacyItem::RasterEnhanceFlag:
        return SpoolEscapeWord(p, kLegacyEnhanceFlag, static_cast<uint16_t>(a));
    case LegacyItem::ImageDensity: return SpoolEscapeWord(p, kLegacyDensity, static_cast<uint16_t>(a));
    case LegacyItem::PageHeaderEnd: return SpoolLegacyPageHeaderEnd(p);
    case LegacyItem::PenSettings: return SpoolLegacyPenSettings(p, a, true);
    case LegacyItem::PowerTable: return SpoolLegacyPowerTable(p);
    case LegacyItem::PageTrailer: return SpoolLegacyPageTrailer(p);
    case LegacyItem::JobTrailer: return SpoolLegacyJobTrailer(p);
    case LegacyItem::Comment: return SpoolLegacyComment(p, text);
    case LegacyItem::PenUp: return SpoolLegacyPenUp(p);
    case LegacyItem::PenDown: return SpoolLegacyPenDown(p);
    }
    return 0;
}

int DriverStages::SpoolLegacyScanLines(PDEV& p, const BandBuffer& band) {
    return klv::SpoolLegacyScanLines(p, band);
}

int DriverStages::RunMaterialDatabase(PDEV& p) { return klv::RunMaterialDatabase(p); }
void DriverStages::DumpBandBitmap(PDEV& p, const BandBuffer& band) { klv::DumpBandBitmap(p, band); }
void DriverStages::WriteJobLog(PDEV& p, const char* line) { klv::WriteJobLog(p, line); }
void DriverStages::CloseJobLog(PDEV& p) { klv::CloseJobLog(p); }

RenderStages& DefaultDriverStages() {
    static DriverStages stages;
    return stages;
}

}  // namespace klv
