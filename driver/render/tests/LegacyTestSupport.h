/*
 * Make builds a device for the named model on a small page and drops whatever start-up spooled, so
 * a test sees just the output it causes itself. AddPath then fills the device's path cache, the
 * test calls the driver, and Bytes, Decoded or Commands takes the output as raw bytes, parsed
 * commands or text. These three drain the same stream: what one has taken, the next no longer
 * returns. Make must come first, since the others work on its device.
 */
#pragma once
// A device of an older engraver whose structures go through the driver's own
// legacy stage, with the stream it spools read back command by command.
#include <gtest/gtest.h>

#include "driver/render/DriverStages.h"
#include "driver/render/LegacyVectors.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/tests/RenderTestSupport.h"
#include "harness/legacy/LegacyStreamDecoder.h"

namespace klv::test {

class LegacyTest : public ::testing::Test {
protected:
    template <typename Configure>
    void Make(const char16_t* model, Configure configure) {
        pdev = MakeDevice(
            host, &stages, model,
            [&](EngraverDevMode& dm) {
                dm.dm.dmPaperLength = 254;  // 100 x 1000 pixels at 100 DPI
                dm.dm.dmPaperWidth = 2540;
                dm.DPI = dm.LPI = 100;
                dm.Compress = 0;
                dm.MechTweak = 0;
                // Runs after the settings above, so a test can override them.
                configure(dm);
            },
            &bits);
        host.spooled.clear();
    }
    void Make(const char16_t* model) {
        Make(model, [](EngraverDevMode&) {});
    }
    // Everything spooled since the last call.
    std::vector<uint8_t> Bytes() {
        // Commands still held in the driver's buffer must reach the host before the swap, or they
        // would turn up in the next call's result.
        FlushSpoolBuffer(pdev.get());
        std::vector<uint8_t> out;
        out.swap(host.spooled);
        return out;
    }
    std::vector<legacy::Command> Decoded() {
        const std::vector<uint8_t> bytes = Bytes();
        std::vector<legacy::Command> commands;
        std::string error;
        const int32_t gen = pdev->DevMode.Model.Generation;
        EXPECT_TRUE(legacy::Decode(bytes.data(), bytes.size(), gen == 5 || gen == 6, commands, error))
            << error;
        return commands;
    }
    std::vector<std::string> Commands() { return legacy::DescribeAll(Decoded()); }

    // Adds a path group of `pen` to the cache: records of up to 32 points,
    // the later ones linked to the first.
    void AddPath(int32_t pen, const std::vector<std::pair<int32_t, int32_t>>& points,
                 bool partialStop = false) {
        // Records start at index 1 and cPaths is one past the last: 40 points on an empty cache
        // fill records 1 and 2 and leave cPaths at 3.
        if (pdev->cPaths < 1) pdev->cPaths = 1;
        for (size_t start = 0; start < points.size(); start += CachedPath::kMaxPoints) {
            PathRecord& r = pdev->pKLVPath[pdev->cPaths];
            r = PathRecord{};
            r.iPenIndex = pen;
            r.bLinkWithPrevious = start > 0;
            r.bPartialStopOnly = partialStop;
            const size_t n = std::min<size_t>(CachedPath::kMaxPoints, points.size() - start);
            r.iPathCount = static_cast<int32_t>(n);
            for (size_t i = 0; i < n; ++i) {
                r.X[i] = points[start + i].first;
                r.Y[i] = points[start + i].second;
            }
            ++pdev->cPaths;
        }
    }

    RecordingHost host;
    DriverStages stages;
    std::vector<uint8_t> bits;
    // Declared last and so destroyed first, while the host, stages and bits given to MakeDevice
    // still exist.
    PdevPtr pdev;
};

inline std::vector<uint8_t> Esc(char letter, std::initializer_list<uint8_t> args = {}) {
    std::vector<uint8_t> out = {27, static_cast<uint8_t>(letter)};
    out.insert(out.end(), args);
    return out;
}

inline std::vector<uint8_t> Ascii(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace klv::test
