#pragma once
// A device on a small page (100 x 1000 pixels at 100 DPI, bands of 250
// lines) set up in a raster pass, with its band bitmap and the records it
// spools, for the raster band and raster line tests.
#include <gtest/gtest.h>

#include "driver/render/BandLoop.h"
#include "driver/render/RasterBand.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace klv::test {

class RasterTest : public ::testing::Test {
protected:
    template <typename Configure>
    void Make(const char16_t* model, Configure configure) {
        pdev = MakeDevice(
            host, &stages, model,
            [&](EngraverDevMode& dm) {
                dm.dm.dmPaperLength = 254;
                dm.dm.dmPaperWidth = 2540;
                dm.DPI = dm.LPI = 100;
                dm.Rotary = 0;
                dm.MaterialCode = 0;
                dm.Compress = 0;
                configure(dm);
            },
            &bits);
        pdev->noise.Seed(1);
        StartPage(*pdev);  // the page's band layout; its headers are not looked at
        FlushSpoolBuffer(pdev.get());
        host.spooled.clear();
    }
    void Make(const char16_t* model) {
        Make(model, [](EngraverDevMode&) {});
    }
    // Enters band `code` as the band loop does, its pixels already levels:
    // all off.
    void Enter(int32_t code) {
        SetupBand(*pdev, code);
        ClearBandBitmap(*pdev);
        std::fill(bits.begin(), bits.end(), 0);
    }
    BandBuffer Band() { return BandPixels8(*pdev); }
    uint8_t* Line(int32_t i) { return Band().bits + static_cast<ptrdiff_t>(i) * Band().stride; }
    // Marks line i as having content `left`..`right` of `value`.
    void Content(int32_t i, int32_t left, int32_t right, uint8_t value = 255) {
        for (int32_t x = left; x <= right; ++x) Line(i)[x] = value;
        pdev->plLeftPixelStart[i] = left;
        pdev->plRightPixelStart[i] = right;
    }
    std::vector<std::string> Spooled() {
        FlushSpoolBuffer(pdev.get());
        return ListRecords(host.spooled);
    }
    // Only the SCAN records.
    std::vector<std::string> Scans() {
        std::vector<std::string> out;
        for (const std::string& r : Spooled())
            if (r.rfind("SCAN(", 0) == 0) out.push_back(r);
        return out;
    }

    RecordingHost host;
    RecordingStages stages;
    std::vector<uint8_t> bits;
    PdevPtr pdev;
};

}  // namespace klv::test
