#include "driver/render/DriverStages.h"

#include "driver/render/BandPixels.h"
#include "driver/render/PathCache.h"
#include "driver/render/Pdev.h"
#include "driver/render/RasterBand.h"
#include "driver/render/RasterOutput.h"
#include "driver/render/VectorBand.h"
#include "driver/render/VectorCache.h"

namespace klv {

void DriverStages::SeedDitherNoise(PDEV& p) {
    klv::SeedDitherNoise(p.piDitherPropBuffer, PageWidthPixels(p.DevMode), p.noise);
}

int DriverStages::PreviewBandDone(PDEV& p) {
    CheckRotaryArtworkSize(p, BandPixels24(p));
    return 1;
}

int DriverStages::RasterBandDone(PDEV& p) {
    ConvertBandToGray(BandPixels24(p));
    return DumpBandBuffer(p, BandPixels8(p));
}

void DriverStages::ClearPathCache(PDEV& p) { klv::ClearPathCache(p); }
int DriverStages::VectorBandDone(PDEV& p) { return SpoolVectorBand(p); }
int DriverStages::CacheVectorPath(PDEV& p, VectorPathSource& path, int32_t pen) {
    return VectorCache(p, path, pen);
}

// Not yet in the driver: the materials program (UI class 11 jobs do not
// print), the legacy command stream (generation 6 and below, their vectors
// included) and the debug outputs.
int DriverStages::RunMaterialDatabase(PDEV&) { return 0; }
int DriverStages::SpoolLegacy(PDEV&, LegacyItem, int32_t, int32_t, const char*) { return 0; }
int DriverStages::SpoolLegacyScanLines(PDEV&, const BandBuffer&) { return 0; }
void DriverStages::DumpBandBitmap(PDEV&, const BandBuffer&) {}
void DriverStages::WriteJobLog(PDEV&, const char*) {}
void DriverStages::CloseJobLog(PDEV&) {}

RenderStages& DefaultDriverStages() {
    static DriverStages stages;
    return stages;
}

}  // namespace klv
