#pragma once
// The work on a finished raster band of one pen: from its 24-bit pixels to
// power levels and raster lines in the job stream.
#include "driver/render/BandPixels.h"

namespace klv {

struct PDEV;

// The band bitmap as 24-bit pixels, and as the one byte per pixel it holds
// after grey conversion.
BandBuffer BandPixels24(const PDEV& pdev);
BandBuffer BandPixels8(const PDEV& pdev);

// Inversion, screening, mirroring, shoulder or reduction, line extents and
// directions, enhanced raster, and the raster lines; 1 or 0.
int DumpBandBuffer(PDEV& pdev, const BandBuffer& band);

}  // namespace klv
