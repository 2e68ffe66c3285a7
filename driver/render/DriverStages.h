#pragma once
// The band and page work this driver carries out for every device record it
// makes: the raster passes with their raster lines, the legacy command
// stream of older engravers, the materials program of UI class 11 models and
// the debug outputs. The vector path cache is not in the driver yet: the
// vector band of generations 7 and 8 reports failure and spools no paths,
// and no thin stroke reaches the cache.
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
