#pragma once
// The band and page work this driver carries out for every device record it
// makes: the raster passes with their raster lines; the vector band with its
// path cache and optimiser, ending in the linearizer and polylines on
// generations 7 and 8 and in the legacy stream's plotter paths on older
// engravers; the legacy command stream of older engravers; the materials
// program of UI class 11 models; and the debug outputs.
#include "driver/render/RenderStages.h"

namespace klv {

class DriverStages final : public RenderStages {
public:
    void SeedDitherNoise(PDEV& pdev) override;
    void ClearPathCache(PDEV& pdev) override;
    int PreviewBandDone(PDEV& pdev) override;
    int RasterBandDone(PDEV& pdev) override;
    int VectorBandDone(PDEV& pdev) override;
    int CacheVectorPath(PDEV& pdev, VectorPathSource& path, int32_t pen) override;
    int RunMaterialDatabase(PDEV& pdev) override;
    int SpoolLegacy(PDEV& pdev, LegacyItem item, int32_t a, int32_t b, const char* text) override;
    int SpoolLegacyScanLines(PDEV& pdev, const BandBuffer& band) override;
    void DumpBandBitmap(PDEV& pdev, const BandBuffer& band) override;
    void WriteJobLog(PDEV& pdev, const char* line) override;
    void CloseJobLog(PDEV& pdev) override;
};

// The one set of stages every device record of the driver uses.
RenderStages& DefaultDriverStages();

}  // namespace klv
