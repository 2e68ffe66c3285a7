/*
 * Hands each band and page step to functions that work on the device record, so the object holds
 * no state of its own and one shared instance can serve several records. The pixel stages first
 * take a 24-bit or 8-bit view of the band and pass that on. The legacy stream has a single entry,
 * which turns an item code and two integers into one spooling call.
 */
#include "driver/render/DriverStages.h"

#include "driver/render/BandPixels.h"
#include "driver/render/DebugOutputs.h"
#include "driver/render/LegacyRaster.h"
#include "driver/render/LegacyStream.h"
#include "driver/render/LegacyVectors.h"
#include "driver/render/MaterialResult.h"
#include "driver/render/PathCache.h"
#include "driver/render/Pdev.h"
#include "driver/render/RasterBand.h"
#include "driver/render/RasterOutput.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/StructureWriters.h"
#include "driver/render/VectorBand.h"
#include "driver/render/VectorCache.h"

namespace klv {

// The klv:: prefix, here and in the other forwarders that use it, reaches the free function, since
// the bare name would find the member. In ClearPathCache that would be a call to itself without
// end.
void DriverStages::SeedDitherNoise(PDEV& p) {
    klv::SeedDitherNoise(p.piDitherPropBuffer, PageWidthPixels(p.DevMode), p.noise);
}

// Reports 1 whatever the size check and the dump do, as neither hands a result back here.
int DriverStages::PreviewBandDone(PDEV& p) {
    CheckRotaryArtworkSize(p, BandPixels24(p));
    DumpPreviewBand(p, BandPixels24(p));
    return 1;
}

// The grey conversion comes before the 8-bit view is dumped; swapped, DumpBandBuffer would be
// given pixels not yet converted.
int DriverStages::RasterBandDone(PDEV& p) {
    ConvertBandToGray(BandPixels24(p));
    return DumpBandBuffer(p, BandPixels8(p));
}

void DriverStages::ClearPathCache(PDEV& p) { klv::ClearPathCache(p); }
int DriverStages::VectorBandDone(PDEV& p) { return SpoolVectorBand(p); }
int DriverStages::CacheVectorPath(PDEV& p, VectorPathSource& path, int32_t pen) {
    return VectorCache(p, path, pen);
}

// What a and b mean depends on the item, and several items ignore them. A word value keeps its low
// 16 bits, so -1 goes out as 0xFFFF.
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
    // Here a is a switch rather than a value: nonzero picks the enhanced vectors.
    case LegacyItem::Vectors: return a ? SpoolEnhancedVectors(p) : SpoolNormalVectors(p);
    }
    // Reached by a value that matches no case; nothing is spooled and the caller gets 0.
    return 0;
}

int DriverStages::SpoolLegacyScanLines(PDEV& p, const BandBuffer& band) {
    return klv::SpoolLegacyScanLines(p, band);
}

int DriverStages::RunMaterialDatabase(PDEV& p) { return klv::RunMaterialDatabase(p); }
void DriverStages::DumpBandBitmap(PDEV& p, const BandBuffer& band) { klv::DumpBandBitmap(p, band); }
void DriverStages::WriteJobLog(PDEV& p, const char* line) { klv::WriteJobLog(p, line); }
void DriverStages::CloseJobLog(PDEV& p) { klv::CloseJobLog(p); }

// Built on the first call and kept until the program ends, so callers share the reference and must
// not delete it.
RenderStages& DefaultDriverStages() {
    static DriverStages stages;
    return stages;
}

}  // namespace klv
