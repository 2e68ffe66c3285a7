#include "driver/render/DriverStages.h"

#include "driver/render/BandPixels.h"
#include "driver/render/Pdev.h"
#include "driver/render/RasterBand.h"
#include "driver/render/RasterOutput.h"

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

// The vector path cache and its output come later; until then a vector pen's
// thin strokes are not cut and the vector band spools no paths.
void DriverStages::ClearPathCache(PDEV&) {}
int DriverStages::VectorBandDone(PDEV&) { return 0; }
int DriverStages::CacheVectorPath(PDEV&, VectorPathSource&, int32_t) { return 0; }

// Not yet in the driver: the materials program (UI class 11 jobs do not
// print), the legacy command stream (generation 6 and below) and the debug
// outputs.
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
