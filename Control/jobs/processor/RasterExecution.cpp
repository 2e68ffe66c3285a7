// Raster line execution: a SCAN record becomes a decoded line, the line a
// planned scan move with one pulse value per motor step.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "Control/jobs/processor/ExecutionLimits.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/RasterLevels.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/PlannerDumps.h"
#include "Control/motion/RasterLinePlanner.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv {
namespace {

using namespace raster;

// A raster step is one mil: 16 job units.
constexpr int64_t kUnitsPerRasterStep = 16;
// Above half speed the raster velocity follows its own line (in/s).
constexpr double kFastRasterBase = 30.0;
constexpr double kFastRasterSlope = 0.4;
// Overscan beyond this many steps comes only from damaged margin settings.
constexpr double kLongestOverscan = 1e9;

// |lead| as the step count the pulses skip.
uint32_t StepCount(int64_t lead) {
    const int64_t steps = lead < 0 ? -lead : lead;
    return steps > int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(steps);
}

int64_t Clamp64(int64_t value, int64_t low, int64_t high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

void PJP::BuildPowerLevels() {
    if (CarriesOwnPower(settings.printMode)) return;
    // Per mille; a pen can carry a power outside 0..100 % only when damaged.
    const double perMille = std::trunc(pen.powerPrcntg * 10);
    const int32_t a = perMille <= 0 ? 0 : (perMille >= 1e9 ? 1000000000 : static_cast<int32_t>(perMille));
    if (!settings.rasterEnhanced) {
        powerPerMille = static_cast<uint32_t>(a);
        powerTable[0] = 0;
        return;
    }
    const int32_t power = std::min(a, kFullPowerPerMille);
    // Level 1 is the pre-fire at full power; a pen without power fires nothing,
    // so 11..15 climb from the pen's power to level 1's, not to full power.
    const int32_t preFire = power > 0 ? kFullPowerPerMille : 0;
    powerTable[kOffLevel] = 0;
    powerTable[kPreFireLevel] = static_cast<uint32_t>(preFire);
    powerTable[kCutLevel] = 0;
    for (int k = 1; k <= kPartialLevels; ++k)
        powerTable[kCutLevel + k] = static_cast<uint32_t>(power * k / (kPartialLevels + 1));
    powerTable[kPlainBurnLevel] = static_cast<uint32_t>(power);
    for (int k = 1; k <= kClimbLevels; ++k)
        powerTable[kPlainBurnLevel + k] = static_cast<uint32_t>(power + (preFire - power) * k / kClimbLevels);
}

bool PJP::GetScanLine(uint8_t* buffer, uint32_t bufferSize, ScanLine& line) {
    if (buffer == nullptr || bufferSize < sizeof(JobRecordHead)) return false;
    JobRecordHead head;
    std::memcpy(&head, buffer, sizeof head);
    TokenView token;
    if (head.size > bufferSize || !ParseTokenRecord(buffer, head.size, token)) return false;
    uint8_t* data = buffer + (token.payload - buffer);
    ScanLine parsed = ParseScanHeader(token.text, data);
    if (parsed.data != nullptr) {
        // The line's bytes lie in the record, and its pixels in the buffer.
        const size_t capacity = static_cast<size_t>(buffer + bufferSize - data);
        if (parsed.codedLength > token.payloadLength || parsed.pixelCount > capacity) return false;
        if (parsed.direction == 'e' || parsed.direction == 'w') {
            if (!decodeRunLength(parsed, capacity)) return false;
        } else if ((parsed.direction == 'E' || parsed.direction == 'W') &&
                   parsed.pixelCount > parsed.codedLength) {
            return false;
        }
    }
    line = parsed;
    return true;
}

void PJP::OffsetLine(ScanLine& line) const {
    if (offsetX16 == 0 && offsetY16 == 0) return;
    line.x = static_cast<int32_t>(static_cast<uint32_t>(line.x) + static_cast<uint32_t>(offsetX16));
    line.y = static_cast<int32_t>(static_cast<uint32_t>(line.y) + static_cast<uint32_t>(offsetY16));
}

void PJP::RasterPulses(uint32_t n, uint32_t travel, uint32_t leadIn, uint32_t leadOut, const ScanLine& line,
                       double timeFactor, std::vector<int32_t>& out) const {
    out.assign(n, 0);
    const double ownPower = CarriesOwnPower(settings.printMode) ? pen.powerPrcntg / 100 : 1.0;
    const uint64_t first = uint64_t{travel} + leadIn;
    const uint64_t limit = leadOut < n ? n - leadOut : 0;
    const uint32_t stepsPerPixel = settings.stepDpi == 2 ? 2 : 1;
    const bool east = IsEastward(line.direction);
    uint64_t at = first;
    for (uint32_t k = 0; k < line.pixelCount && at < limit && line.data != nullptr; ++k) {
        const uint8_t level = line.data[east ? k : line.pixelCount - 1 - k];
        const int32_t pulse =
            level == 0
                ? 0
                : execution::PulseField(std::trunc(powerTable[level] / 10.0 * timeFactor * ownPower / 100));
        for (uint32_t s = 0; s < stepsPerPixel && at < limit; ++s) out[static_cast<size_t>(at++)] = pulse;
    }
}

bool PJP::ClearBeam2Pulses() {
    WaitWorker();
    try {
        steps.pulses2.assign(nNumMoves, 0);
    } catch (const std::bad_alloc&) {
        steps.pulses2 = {};
        return false;
    }
    return true;
}

uint32_t PJP::PrepareRasterLine(ScanLine& line, int32_t tweak, int32_t powerVariant, int32_t fieldLimit) {
    WaitWorker();
    const bool reuse = line.presetSteps != 0;
    // A line that is not planned sends nothing; a partner line that is not
    // planned leaves its first line to run alone.
    const auto notPrepared = [&]() -> uint32_t {
        if (!reuse) nNumMoves = 0;
        return reuse ? nNumMoves : 0;
    };
    const int32_t dpi = settings.stepDpi;
    if (dpi != 1 && dpi != 2) return notPrepared();
    ShapeRasterLine(&line);
    pen.currentMaxSpeedPrcntg = execution::ClampSpeedPercent(pen.currentMaxSpeedPrcntg);
    const double speed = pen.currentMaxSpeedPrcntg;
    const MotionParameters& params = *planning.params;

    const double overscan =
        double(params.MinRastMargin) + (double(params.MaxRastMargin) - params.MinRastMargin) * speed / 100;
    const int64_t margin =
        settings.marginEnable
            ? static_cast<int64_t>(std::clamp(overscan, -kLongestOverscan, kLongestOverscan))
            : 0;
    const int64_t x = line.x;
    const int64_t length = kUnitsPerRasterStep * int64_t{line.pixelCount} * dpi;
    const int64_t c = fieldLimit;
    const int64_t u = kUnitsPerRasterStep;
    // Overscan on each side, shorter where the field ends.
    const int64_t nearSide = x < u * margin ? x / u : margin;
    const int64_t farSide =
        x + length + u * margin <= c ? margin : std::max<int64_t>(0, (c - length - x) / u);
    int64_t leadIn, leadOut, start, end;
    if (IsEastward(line.direction)) {
        leadIn = nearSide;
        leadOut = farSide;
        start = x - u * leadIn;
        end = x + length + u * leadOut;
    } else if (line.direction == 'W' || line.direction == 'w') {
        leadIn = farSide;
        leadOut = nearSide;
        start = x + length + u * leadIn;
        end = x - u * leadOut;
    } else {
        return notPrepared();
    }
    // The mechanical tweak moves both ends outward and the pixels by about
    // half of it in the travel direction.
    const int64_t a = int64_t{tweak} + settings.mechTweak;
    const int64_t startShift = std::llabs(a) / 2;
    const int64_t endShift = std::llabs(a) - startShift;
    const int64_t outward = IsEastward(line.direction) ? -1 : 1;
    start += outward * u * startShift;
    end -= outward * u * endShift;
    if (a > 0) leadIn += a;
    if (a < 0) leadOut -= a;
    const int64_t fieldEnd = std::max<int64_t>(0, c);
    start = Clamp64(start, 0, fieldEnd);
    end = Clamp64(end, 0, fieldEnd);

    const double s = speed / 100;
    const double velocity = s < 0.5 ? s * params.MaxVelRast : speed * kFastRasterSlope + kFastRasterBase;
    savedRecordOffset = lastRecordOffset;
    pulseTimeFactor = 1000000.0 / velocity;

    try {
        uint32_t n = 0;
        if (!reuse) {
            const PlanPoint ends[2] = {{static_cast<int32_t>(start), line.y},
                                       {static_cast<int32_t>(end), line.y}};
            RasterLineRequest request;
            request.start = {headX16, headY16};
            request.points = ends;
            request.pointCount = 2;
            request.powerVariant = powerVariant;
            request.velocity = velocity;
            request.storePath = true;
            request.callerValue = savedRecordOffset;
            request.penColor = pen.currentPen;
            RasterLinePlan plan;
            n = RasterLinePlanner(planning, request, plan, &paths);
            steps = StepArrays{};
            if (n > 0) {
                steps.moveX = std::move(plan.steps.moveX);
                steps.moveY = std::move(plan.steps.moveY);
                steps.dwell = std::move(plan.steps.dwell);
                steps.motorPower = std::move(plan.powerBytes);
            }
            penUpIndex = plan.travelSteps;
        } else {
            // The partner line of a two-beam pass runs on the first line's motion.
            if (line.presetSteps > steps.moveX.size()) return notPrepared();
            n = line.presetSteps;
            penUpIndex = line.presetTravel;
        }
        nNumMoves = n;
        if (n == 0) return 0;
        if (!reuse && penUpIndex > 0 && penUpIndex <= n)
            steps.dwell[penUpIndex - 1] =
                execution::AddPenUpDelay(steps.dwell[penUpIndex - 1], params.PenUpDelayRast);
        RasterPulses(n, penUpIndex, StepCount(leadIn), StepCount(leadOut), line, pulseTimeFactor,
                     reuse ? steps.pulses2 : steps.pulses);
        if (!reuse) {
            headX16 = static_cast<int32_t>(end);
            headY16 = line.y;
        }
        ++linesPlanned;
        if (params.PrintToFile) DumpRasterLine(n, reuse ? steps.pulses2 : steps.pulses);
        return n;
    } catch (const std::bad_alloc&) {
        steps = StepArrays{};
        nNumMoves = 0;
        return 0;
    }
}

void PJP::DumpRasterLine(uint32_t n, const std::vector<int32_t>& pulses) const {
    // A partner line runs on the first line's motion, power bytes included.
    const bool pairs = steps.motorPower.size() >= 2 * size_t{n};
    // The pulses are never negative: the dump shows them unsigned.
    dump_raster_move_data(steps.moveX.data(), steps.moveY.data(), steps.dwell.data(),
                          pairs ? steps.motorPower.data() : nullptr,
                          reinterpret_cast<const uint32_t*>(pulses.data()), n);
}

uint64_t PJP::SeekPausedLine(uint8_t* buffer, uint32_t bufferSize) {
    WaitWorker();
    const int32_t paused = savedRecordOffset;
    if (!SeekRecord(paused)) return 0;
    FreePathList();
    uint64_t sum = 0;
    ScanLine line;
    if (ReadNextToken(buffer, bufferSize) == TokenScan && GetScanLine(buffer, bufferSize, line) &&
        line.data != nullptr) {
        for (uint32_t k = 0; k < line.pixelCount; ++k) sum += powerTable[line.data[k]];
    }
    SeekRecord(paused);
    return sum;
}

}  // namespace klv
