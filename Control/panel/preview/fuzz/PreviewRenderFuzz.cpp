// Fuzz target of the job preview: any bytes as the page of a job file (job
// files sit in a folder every signed-in user can write), drawn the way the
// preview draws it: a full render that measures the content, then a running
// job's progress drawn by a display reader of its own in two steps. The job's
// raster pixel width, relocation, fixture and shown rectangle come from the
// input's last bytes, so that lines land anywhere against the line buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/panel/preview/PreviewRender.h"
#include "Control/queue/PrintJob.h"

namespace {

using klv::JobPoint;
using klv::JobRect;

constexpr int32_t kCanvasWidth = 160, kCanvasHeight = 90;
constexpr size_t kKnobs = 6;
constexpr JobPoint kField = {24000, 12000};

const std::string& FuzzFile() {
    static const std::string name = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr ? folder : "/tmp") + "/preview_render_fuzz." +
               std::to_string(getpid()) + ".job";
    }();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace klv;
    if (FILE* file = std::fopen(FuzzFile().c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    uint8_t knobs[kKnobs] = {};
    for (size_t i = 0; i < kKnobs && i < size; ++i) knobs[i] = data[size - 1 - i];

    CriticalSection lock;
    PrintJob job(&lock);
    job.SetMaxZMils(1000);
    for (uint32_t pen = 0; pen < 8; ++pen) {
        PenParam param{};
        param.power = (knobs[5] & (1u << pen)) != 0 ? 0 : 1000;
        param.colorIndex = pen;
        job.SetPenParam(pen, param);
    }
    job.SetStepsPerPixelX(1 + knobs[0] % 8);
    job.SetRelocation({static_cast<int8_t>(knobs[1]) * 1000, static_cast<int8_t>(knobs[2]) * 500});
    if (knobs[3] % 4 == 1) {
        job.SetFixture(kFixtureRotary);
        job.SetRotaryCircumf(1000 + knobs[4] * 40);
    }
    job.UpdateMachineField();
    const JobRect shownChoices[] = {
        WholeField(kField),
        {1000, 500, 3000, 1500},
        {-5000, -5000, 130000, 70000},
        {20000, 100, 20050, 125},
    };
    const JobRect plot = PreviewPlotRect(kCanvasWidth, kCanvasHeight, kField);
    job.SetDisplayTransform(plot, shownChoices[knobs[4] % 4], kField);

    std::vector<uint32_t> pixels(static_cast<size_t>(kCanvasWidth) * kCanvasHeight, 0x707072);
    const PreviewCanvas canvas{pixels.data(), kCanvasWidth, kCanvasHeight, kCanvasWidth};
    static PreviewRenderer renderer;
    ContentExtents extents;
    renderer.RenderPage(canvas, FuzzFile(), job, nullptr, -1, &extents);
    const JobRect optimal = extents.OptimalZoom(job.GetStepsPerInchX(), job.GetStepsPerInchY(), kField);
    GrowToFieldProportions(optimal, kField);

    PJP display(FuzzFile(), nullptr, 0);
    if (display.MapJobFile(0, 0)) {
        uint32_t table[kRasterLevels] = {};
        for (int i = 0; i < kRasterLevels; ++i) table[i] = static_cast<uint32_t>(i * 1000 / 255);
        renderer.Restart();
        renderer.DrawProgress(canvas, display, job, table, static_cast<int64_t>(display.MappedLength() / 2));
        renderer.DrawProgress(canvas, display, job, table, INT64_MAX);
        display.UnmapJobFile();
    }
    std::remove(FuzzFile().c_str());
    return 0;
}
