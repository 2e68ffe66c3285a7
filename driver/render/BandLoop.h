#pragma once
// The band loop of a page: the engine plays the page once per band, and each
// band belongs to a pass (preview, one raster pass per used pen, the vector
// band). These operations move the device from band to band and call the
// writers in the order the job stream needs.
#include <cstdint>

namespace klv {

struct PDEV;
struct BandPage;

struct BandOrigin {
    int32_t x;
    int32_t y;
};

// The page geometry the band codes are worked out from.
BandPage CurrentBandPage(const PDEV& pdev);

// Page start: band layout, first band with work, job and page headers.
void StartPage(PDEV& pdev);
void SetupBand(PDEV& pdev, int32_t code);
void AdvanceBand(PDEV& pdev);
// Ends the current band and moves to the next; the origin of the band the
// engine plays next, (-1, -1) when the page is finished.
BandOrigin NextBand(PDEV& pdev);
// The origin of the first band; writes the trailers when there is none.
BandOrigin StartBanding(PDEV& pdev);
void CheckBandAbort(PDEV& pdev);
void ClearBandBitmap(PDEV& pdev);
void EndPageAfterLastBand(PDEV& pdev);

// Pen-usage flag of a physical band (set by the drawing calls in the preview pass).
int32_t* PenUsageSlot(PDEV& pdev, int32_t physicalBand, int32_t pen);

}  // namespace klv
