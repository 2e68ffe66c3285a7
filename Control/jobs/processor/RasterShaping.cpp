// The enhanced raster treatment of one line: every burnt stretch gets a
// pre-fire into the dark before it, a boost at its start, optional texture in
// its middle and a cut with a ramp at its end. Levels index the 16 raster
// power levels that PJP::BuildPowerLevels builds. Times are microseconds.
#include <algorithm>
#include <cmath>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/RasterLevels.h"
#include "Control/motion/MotionParameters.h"

namespace klv {
namespace {

using namespace raster;
constexpr int kBaseLevel = kPlainBurnLevel;
constexpr int kTextureLowest = 6;  // texture levels 6..15
constexpr int kTextureLevels = 10;

constexpr double kPixelTimeScale = 100000.0;  // pixel time = scale x stepDpi / (speed % x MaxVelRast)
constexpr double kSlowestShapedVelocity = 0.01;
constexpr double kDefinitionScale = 4500.0;  // pre-fire energy per microsecond of dark
constexpr double kDefinitionFade = 1800.0;
constexpr double kContrastScale = 10.0;  // boost time per contrast unit
constexpr double kDensityScale = 10.0;
constexpr uint32_t kFullDensity = 1000;
constexpr double kDarkBeforeLine = 1080.0;   // dark before the first pixel
constexpr double kPreFireThreshold = 180.0;  // dark needed before a pre-fire
constexpr double kLongestPreFireDark = 900.0;
constexpr double kShortestCutRun = 30.0;
constexpr double kShortestCutWalk = 60.0;
constexpr double kShortestRamp = 120.0;
constexpr double kShortestTexturedRun = 240.0;
constexpr double kTextureMargin = 120.0;
constexpr int kRampRise = 8;  // levels the ramp climbs from the cut level

}  // namespace

void PJP::ShapeRasterLine(ScanLine* line) {
    if (!settings.rasterEnhanced || line == nullptr || line->data == nullptr || settings.stepDpi == 0 ||
        line->pixelCount < 2 || CarriesOwnPower(settings.printMode))
        return;
    const double velocity = pen.currentMaxSpeedPrcntg * planning.params->MaxVelRast;
    if (!(velocity >= kSlowestShapedVelocity)) return;

    const double P = kPixelTimeScale * settings.stepDpi / velocity;
    const double D = settings.enhanceDefinition / kDefinitionScale;
    const double R = D / kDefinitionFade;
    const double C0 = settings.enhanceContrast / kContrastScale;
    const double H0 = (kFullDensity - std::min(settings.enhanceDensity, kFullDensity)) / kDensityScale;
    const uint32_t n = line->pixelCount;
    uint8_t* pixels = line->data;
    // A westward line is walked from its last pixel: "before" and "after"
    // follow the walk.
    const bool east = IsEastward(line->direction);
    const auto at = [&](int64_t k) -> uint8_t& { return pixels[east ? k : n - 1 - k]; };
    const auto levelBelow = [&](double t, int from) -> uint8_t {
        for (int m = from; m <= kFullPowerLevel; ++m)
            if (t < powerTable[m]) return static_cast<uint8_t>(m - 1);
        return kFullPowerLevel;
    };
    const auto duration = [&](uint32_t length) { return std::floor(length * P + 0.5); };

    const uint8_t burn = settings.texturize ? kTexturedBurnLevel : kBaseLevel;
    for (uint32_t k = 0; k < n; ++k)
        if (pixels[k] != 0) pixels[k] = burn;

    struct Run {
        int64_t start = 0;
        uint32_t length = 0;
        double duration = 0;
        bool burnt = false;
    };
    int64_t k = 0;
    while (k < n && at(k) == 0) ++k;
    Run previous{0, static_cast<uint32_t>(k), duration(static_cast<uint32_t>(k)) + kDarkBeforeLine, false};

    while (k < n) {
        const uint8_t value = at(k);
        uint32_t length = 1;
        while (k + length < n && at(k + length) == value) ++length;
        const Run run{k, length, duration(length), value != 0};

        if (run.burnt) {
            // Pre-fire: full power into the dark before the run, the rest of
            // the energy as a partial level on the next dark pixel.
            if (previous.duration > kPreFireThreshold) {
                const double g = std::min(previous.duration - kPreFireThreshold, kLongestPreFireDark);
                double energy = (D - R * g) * g;
                uint32_t back = 0;
                while (back < previous.length && energy >= P) {
                    at(k - 1 - back) = kPreFireLevel;
                    energy -= P;
                    ++back;
                }
                if (back < previous.length && energy > 0)
                    at(k - 1 - back) = levelBelow(std::floor(energy * 1000 / P + 0.5), kFirstPartialLevel);
            }
            // Leading boost: full power while the contrast budget covers a
            // pixel, the rest raised onto the next one.
            double budget = C0;
            uint32_t boosted = 0;
            while (boosted < length && budget >= P) {
                at(k + boosted) = kFullPowerLevel;
                budget -= P;
                ++boosted;
            }
            if (boosted < length && budget > 0) {
                const double raised = std::min(powerTable[kBaseLevel] * P / 1000 + budget, P);
                at(k + boosted) = levelBelow(std::floor(raised * 1000 / P + 0.5), kBaseLevel + 1);
            }
            // Texture in the middle of a long run, clear of both ends.
            if (settings.texturize && run.duration > kShortestTexturedRun) {
                const uint32_t h = 1 + static_cast<uint32_t>(std::min(kTextureMargin / P, double(n)));
                if (length > 2 * h) {
                    const int64_t first = k + boosted + h;
                    for (int64_t j = first; j < first + (length - 2 * h) && j < n; ++j)
                        at(j) = static_cast<uint8_t>(kTextureLowest + texture.Next() % kTextureLevels);
                }
            }
        } else if (previous.burnt && previous.length > 1 && previous.duration > kShortestCutRun &&
                   at(previous.start + previous.length - 1) <= kBaseLevel) {
            // Cut: the burnt run ends early by the density allowance, then
            // ramps back up from the cut level.
            const int64_t last = previous.start + previous.length - 1;
            double allowance = H0 - P;
            int64_t cursor = last;
            if (allowance >= 0) {
                at(cursor--) = kCutLevel;
                if (previous.duration > kShortestCutWalk) {
                    while (cursor >= previous.start && allowance >= P) {
                        if (at(cursor) <= kBaseLevel) at(cursor) = kCutLevel;
                        allowance -= P;
                        --cursor;
                    }
                }
            }
            if (previous.duration > kShortestRamp) {
                const double span = std::trunc((allowance + H0) / P);
                const uint32_t m = span < 1 ? 1 : static_cast<uint32_t>(std::min(span, double(n)));
                const int rise = kRampRise / static_cast<int>(std::min<uint32_t>(m, kRampRise + 1));
                for (uint32_t j = 0; j < m && cursor >= previous.start; ++j, --cursor) {
                    if (at(cursor) <= kBaseLevel)
                        at(cursor) = static_cast<uint8_t>(std::min(kFullPowerLevel, at(cursor + 1) + rise));
                }
            }
        }
        previous = run;
        k += length;
    }
}

}  // namespace klv
