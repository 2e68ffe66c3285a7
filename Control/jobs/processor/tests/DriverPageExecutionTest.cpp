// A page drawn through the graphics driver's own band loop and raster stages,
// read back by the job processor and executed: every SCAN line the driver
// wrote decodes and plans, at both step sizes raster lines are planned for.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Control/jobs/processor/tests/ExecutionFixture.h"
#include "Control/jobs/processor/tests/RecordRunner.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "driver/render/BandLoop.h"
#include "driver/render/DriverStages.h"
#include "driver/render/PenMapping.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace klv::test {
namespace {

struct Shape {
    uint32_t color;                    // 0x00BBGGRR
    int32_t left, top, right, bottom;  // page pixels, right and bottom exclusive
};

// Draws the shapes band by band as the drawing calls would: the preview pass
// marks their pens, the raster passes paint them in the colour of the pass.
void PlayPage(PDEV& pdev, std::vector<uint8_t>& bits, const std::vector<Shape>& shapes) {
    StartPage(pdev);
    BandOrigin origin = StartBanding(pdev);
    while (origin.y != -1) {
        for (const Shape& s : shapes) {
            if (!pdev.bs.bPreviewPass && !pdev.bs.bRasterPass) continue;
            const int32_t top = std::max(s.top - origin.y, 0);
            const int32_t bottom = std::min(s.bottom - origin.y, pdev.bs.iBandHeight);
            if (top >= bottom) continue;
            uint32_t color = s.color;
            if (pdev.bs.bPreviewPass) {
                color = AdjustBrushColor(pdev, s.color).color;
            } else {
                color = AdjustBGRColor(pdev, s.color);
                if (color != kWhite) RecordDrawExtents(pdev, {s.left, top, s.right, bottom});
            }
            for (int32_t y = top; y < bottom; ++y) {
                uint8_t* line = bits.data() + static_cast<size_t>(y) * pdev.band.lStride;
                for (int32_t x = s.left; x < s.right; ++x) {
                    line[3 * x] = static_cast<uint8_t>(color);
                    line[3 * x + 1] = static_cast<uint8_t>(color >> 8);
                    line[3 * x + 2] = static_cast<uint8_t>(color >> 16);
                }
            }
        }
        origin = NextBand(pdev);
    }
    FlushSpoolBuffer(&pdev);
}

class DriverPageExecution : public ExecutionFixture {};

TEST_F(DriverPageExecution, EveryLineTheDriverWroteExecutes) {
    struct Case {
        const char* name;
        int32_t dpi;
        uint32_t stepDpi;
        bool enhanced;
    };
    const Case cases[] = {{"1000 dpi", 1000, 1, false}, {"500 dpi, enhanced raster", 500, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        std::vector<uint8_t> bits;
        PdevPtr pdev = MakeDevice(
            host, &DefaultDriverStages(), u"BRX6.60",
            [&](EngraverDevMode& dm) {
                dm.dm.dmPaperLength = 127;  // half an inch wide, an inch high
                dm.dm.dmPaperWidth = 254;
                dm.DPI = dm.LPI = c.dpi;
                dm.MaterialCode = 0;
                dm.Rotary = 0;
                dm.Enhanced = c.enhanced ? 1 : 0;
                dm.DitherType = DitherErrorDiffusion;
            },
            &bits);
        const int32_t p = c.dpi / 10;  // pixels in a tenth of an inch
        PlayPage(*pdev, bits,
                 {{0x000000, p, p, 3 * p, 2 * p},
                  {0x808080, 2 * p, 3 * p, 4 * p, 6 * p},
                  {0x0000FF, p / 2, 7 * p, 4 * p, 8 * p}});
        ASSERT_TRUE(host.messages.empty());

        const std::string file = WriteTestFile("driver-page-execution.job", host.spooled);
        PJP job(file, nullptr, 0);
        job.UsePlanContext(&params_, &ramps_);
        job.UseBoostFile("no-such-folder/Boost.txt");
        ASSERT_TRUE(job.MapJobFile(0, 0));
        ASSERT_TRUE(job.ParseHeader());
        ASSERT_EQ(uint32_t(job.Settings().stepDpi), c.stepDpi);
        const Executed done = RecordRunner(16 * 12000).Run(job);
        // Black and grey in the black pen's pass, red in its own: a line per
        // pixel row of each.
        EXPECT_GE(done.lines, 5 * p);
        EXPECT_EQ(job.LinesPlanned(), uint32_t(done.lines));
        job.UnmapJobFile();
    }
}

}  // namespace
}  // namespace klv::test
