#pragma once
// The work the band loop hands on: raster band processing, the vector path
// cache and its output, the legacy command stream, the materials program and
// the debug outputs. The driver installs its own (DriverStages); tests record
// the calls instead. Without one, the band loop produces none of that output
// and the writers that depend on it report failure.
#include <cstdint>

namespace klv {

struct PDEV;
struct BandBuffer;
class VectorPathSource;

// Structure items whose bytes come from the legacy command stream.
enum class LegacyItem {
    JobHeader,
    PageHeaderStart,
    Deflection,
    LaserCalib,
    Resolution,
    RasterEnhanceFlag,
    ImageDensity,
    PageHeaderEnd,
    PenSettings,  // with the air assist (when it changed) and the Z position
    PowerTable,
    PageTrailer,
    JobTrailer,
    Comment,
    PenUp,
    PenDown,
    Vectors,  // the vector band's cached paths, pen by pen (a = 1: enhanced vectors)
};

class RenderStages {
public:
    virtual ~RenderStages() = default;

    // Page start: the error rows of the error diffusion get fresh noise.
    virtual void SeedDitherNoise(PDEV& pdev) = 0;
    virtual void ClearPathCache(PDEV& pdev) = 0;
    // End of a preview band (artwork bounds, preview dumps).
    virtual int PreviewBandDone(PDEV& pdev) = 0;
    // End of a raster band: grey conversion, screening and the raster lines.
    virtual int RasterBandDone(PDEV& pdev) = 0;
    // End of the vector band: the cached paths, optimised and spooled.
    virtual int VectorBandDone(PDEV& pdev) = 0;
    // A thin stroke of a vector pen, met in the vector band; 1 when cached.
    virtual int CacheVectorPath(PDEV& pdev, VectorPathSource& path, int32_t pen) = 0;
    // The materials program of a new job; 0 when the job must not print.
    virtual int RunMaterialDatabase(PDEV& pdev) = 0;
    // One legacy stream item with its arguments; 1 or 0.
    virtual int SpoolLegacy(PDEV& pdev, LegacyItem item, int32_t a, int32_t b, const char* text) = 0;
    // The band's raster lines in the legacy stream (generation 6 and below).
    virtual int SpoolLegacyScanLines(PDEV& pdev, const BandBuffer& band) = 0;
    // The processed 8-bit band as a debug bitmap file.
    virtual void DumpBandBitmap(PDEV& pdev, const BandBuffer& band) = 0;
    // The debug job log: one line, and closing it.
    virtual void WriteJobLog(PDEV& pdev, const char* line) = 0;
    virtual void CloseJobLog(PDEV& pdev) = 0;
};

}  // namespace klv
