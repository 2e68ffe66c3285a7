#pragma once
// From a processed raster band to the job stream: the SCAN records of its
// lines, the power table that says what each pixel level burns, the reshaping
// of burn runs in the enhanced raster mode, and the artwork bounds the rotary
// fixture scales by.
#include <cstdint>

#include "driver/render/BandPixels.h"

namespace klv {

struct PDEV;

// UI class 11, or class 12 with a material, on a rotary fixture.
bool IsRotaryFixtureCase(const PDEV& pdev);

// SCAN records for the band's active lines with a scan direction; 1 or 0
// (the AND of the records; a failed record does not stop the rest).
int SpoolScanLines(PDEV& pdev, const BandBuffer& band);

// Fills the device's power table for the current pass and spools it.
int SpoolPowerTable(PDEV& pdev);
// The 16 levels of the enhanced raster mode for a pen power 0..1000.
void BuildPowerRamp(int32_t power, int32_t (&table)[256]);
// Pre-fire, boost, trim and texture of every burn run of the band.
void RasterEnhance(PDEV& pdev, const BandBuffer& band);

void ResetArtworkBounds(PDEV& pdev);
// Grows the artwork bounds from a 24-bit preview band and, at the page's
// last band, warns once when the artwork is taller than the rotary object.
void CheckRotaryArtworkSize(PDEV& pdev, const BandBuffer& band24);

}  // namespace klv
