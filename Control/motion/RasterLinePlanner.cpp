#include "Control/motion/RasterLinePlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "Control/motion/MotionParameters.h"
#include "Control/motion/PlannerDumps.h"
#include "Control/motion/RampTable.h"

namespace klv {
namespace {

constexpr int32_t kRasterSlot = 1;
constexpr int32_t kZSlot = 3;
constexpr int32_t kTravelSlot = 5;
constexpr uint32_t kShortTravel = 50;
constexpr uint8_t kRasterYPower = 5;
constexpr int32_t kFullZSpeed = 1000;  // per mille of MaxVelVect

struct Ramp {
    std::vector<uint32_t> dwells;
    std::vector<uint8_t> x, y;
};

// A ramp from vmin to top with its power bytes; empty when there is none.
Ramp make_ramp(const RampTable& ramps, const MotionParameters& params, int32_t slot, double vmin,
               double top) {
    Ramp r;
    const uint32_t n = numsteps_for_ramp(ramps, slot, vmin, top);
    if (n == 0) return r;
    // One entry more than the ramp needs: the ramp writer takes a destination
    // whose last entry lies beyond its first, also for a one-step ramp.
    r.dwells.assign(n + 1, 0);
    r.x.assign(n, 0);
    r.y.assign(n, 0);
    const bool written = apply_ramp(ramps, slot, vmin, top, r.dwells.data(), &r.dwells.back()) == n;
    r.dwells.pop_back();
    if (!written || !fill_ramp_power_indices(params, slot, n, r.dwells.data(), r.x.data(), r.y.data()))
        return Ramp{};
    return r;
}

// Index into a ramp for step j of a symmetric profile of count steps: up the
// ramp for the first half, down from its end for the rest.
size_t symmetric_index(size_t j, size_t count) { return j < count / 2 ? j : count - 1 - j; }

}  // namespace

std::vector<PlanPoint> build_raster_steps(const std::vector<PlanPoint>& points, uint32_t& travelSteps) {
    std::vector<PlanPoint> out;
    travelSteps = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        PlanPoint at = points[k];
        const PlanPoint to = points[k + 1];
        const int32_t dx = std::abs(to.x - at.x), dy = std::abs(to.y - at.y);
        const bool majorX = dx > dy;
        const int32_t major = majorX ? dx : dy, minor = majorX ? dy : dx;
        const int32_t sx = (to.x > at.x) - (to.x < at.x), sy = (to.y > at.y) - (to.y < at.y);
        double threshold = 1.0;
        int32_t usedMajor = 0, usedMinor = 0;
        for (int32_t iteration = 1; usedMajor < major || usedMinor < minor; ++iteration) {
            out.push_back(at);
            if (usedMajor < major) {
                (majorX ? at.x : at.y) += majorX ? sx : sy;
                ++usedMajor;
            }
            if (usedMinor < minor && iteration >= static_cast<int32_t>(threshold)) {
                (majorX ? at.y : at.x) += majorX ? sy : sx;
                ++usedMinor;
                threshold += double(major) / double(minor);
            }
        }
        if (k == 0) travelSteps = static_cast<uint32_t>(out.size());
    }
    if (!points.empty()) out.push_back(points.back());
    return out;
}

namespace {

uint32_t plan_raster_line(PlanContext& context, const RasterLineRequest& request, RasterLinePlan& plan,
                          PathRecordList* paths) {
    MotionParameters& params = *context.params;
    const RampTable& ramps = *context.ramps;
    params.gHAP = 8;
    if (!request.points || request.pointCount < 1 || params.DmaxRX <= 0 || params.DmaxVX <= 0) return 0;
    std::vector<PlanPoint> points;
    points.push_back(
        {static_cast<int32_t>(request.start.x * 0.0625), static_cast<int32_t>(request.start.y * 0.0625)});
    for (int32_t k = 0; k < request.pointCount; ++k)
        points.push_back({static_cast<int32_t>(request.points[k].x * 0.0625),
                          static_cast<int32_t>(request.points[k].y * 0.0625)});
    uint32_t T = 0;
    const std::vector<PlanPoint> positions = build_raster_steps(points, T);
    if (positions.size() < 2) return 0;
    const uint32_t N = static_cast<uint32_t>(positions.size() - 1);
    T = std::min(T, N);

    const double vmin = 1e6 / params.DmaxRX;
    const double reachable = maxvel_based_on_numsteps(ramps, kRasterSlot, vmin, (N - T) / 2);
    const double top = std::min(request.velocity, reachable);
    const Ramp raster = make_ramp(ramps, params, kRasterSlot, vmin, top);

    const double vmin5 = 1e6 / params.DmaxVX;
    const double reachable5 = maxvel_based_on_numsteps(ramps, kTravelSlot, vmin5, T / 2);
    const double top5 = std::min(reachable5, double(params.PenUpSpeedRast / 10) * params.MaxVelVect / 100);
    const Ramp travel = make_ramp(ramps, params, kTravelSlot, vmin5, top5);

    const bool variant = request.powerVariant == 1;
    const uint8_t constX = variant ? params.CPRXA : params.CPRX;
    const uint8_t constY = variant ? params.CPRYA : params.CPRY;

    RasterLinePlan out;
    out.steps.Resize(N);
    out.powerBytes.assign(2 * size_t(N), 0);
    for (uint32_t i = 0; i < N; ++i) {
        out.steps.moveX[i] = positions[i + 1].x - positions[i].x;
        out.steps.moveY[i] = positions[i + 1].y - positions[i].y;
    }
    // Travel: short ones at the raster pen-up dwell, longer ones ramped; a
    // travel too short for any ramp runs at the slowest vector dwell.
    for (uint32_t j = 0; j < T; ++j) {
        uint32_t dwell;
        uint8_t x = constX, y = constY;
        const size_t r = T < kShortTravel ? j : symmetric_index(j, T);
        if (r < travel.dwells.size()) {
            x = travel.x[r];
            y = travel.y[r];
        }
        if (T < kShortTravel)
            dwell = static_cast<uint32_t>(params.DmaxRP);
        else if (travel.dwells.empty())
            dwell = static_cast<uint32_t>(params.DmaxVX);
        else
            dwell = travel.dwells[std::min(r, travel.dwells.size() - 1)];
        out.steps.dwell[j] = dwell;
        out.powerBytes[2 * j] = x;
        out.powerBytes[2 * j + 1] = y;
    }
    // The line: a line too short for any ramp runs at the slowest raster dwell.
    const uint32_t lineSteps = N - T;
    uint32_t slowestDwell = 0;
    if (raster.dwells.empty() &&
        apply_const_vel(ramps, kRasterSlot, vmin, 1, &slowestDwell, &slowestDwell) != 1)
        return 0;
    for (uint32_t j = 0; j < lineSteps; ++j) {
        const size_t r = symmetric_index(j, lineSteps);
        const bool onRamp = r < raster.dwells.size();
        out.steps.dwell[T + j] =
            raster.dwells.empty() ? slowestDwell : raster.dwells[std::min(r, raster.dwells.size() - 1)];
        out.powerBytes[2 * (T + j)] = onRamp ? raster.x[r] : constX;
        out.powerBytes[2 * (T + j) + 1] = kRasterYPower;
    }
    for (uint32_t i = 0; i < N; ++i)
        if (out.steps.dwell[i] == 0 || (out.steps.moveX[i] == 0 && out.steps.moveY[i] == 0)) return 0;

    if (request.storePath && paths) {
        PathRecord* record = new (std::nothrow) PathRecord;
        if (!record) return 0;
        record->kind = kPathRecordLine;
        record->stepCount = static_cast<int32_t>(positions.size() - 1);
        record->vertexCount = 2;
        record->callerValue = request.callerValue;
        record->penColor = static_cast<int16_t>(request.penColor);
        const PlanPoint end = request.points[request.pointCount >= 2 ? 1 : 0];
        record->endX = static_cast<int32_t>(end.x * 0.0625);
        record->endY = static_cast<int32_t>(end.y * 0.0625);
        paths->Append(record);
    }
    out.travelSteps = T;
    out.rampSteps = static_cast<uint32_t>(raster.dwells.size());
    plan = std::move(out);
    return N;
}

uint32_t plan_z_steps(PlanContext& context, int32_t target, int32_t current, ZMovePlan& plan, int32_t speed);

}  // namespace

// Both planners fail in order (0 steps, nothing handed over) when a move needs
// more memory than there is.
uint32_t RasterLinePlanner(PlanContext& context, const RasterLineRequest& request, RasterLinePlan& plan,
                           PathRecordList* paths) {
    ScopedLock hold(planner_lock());
    plan = RasterLinePlan{};
    uint32_t steps = 0;
    try {
        steps = plan_raster_line(context, request, plan, paths);
    } catch (const std::bad_alloc&) {
        plan = RasterLinePlan{};
        steps = 0;
    }
    // A line that failed leaves an empty dump: the file always shows the last line.
    if (context.params->PrintToFile)
        dump_moves_dwells_indexes(plan.steps.moveX.data(), plan.steps.moveY.data(), plan.steps.dwell.data(),
                                  plan.powerBytes.data(), steps);
    return steps;
}

uint32_t plan_z_move(PlanContext& context, int32_t target, int32_t current, ZMovePlan& plan, int32_t speed) {
    ScopedLock hold(planner_lock());
    try {
        return plan_z_steps(context, target, current, plan, speed);
    } catch (const std::bad_alloc&) {
        plan = ZMovePlan{};
        return 0;
    }
}

namespace {

uint32_t plan_z_steps(PlanContext& context, int32_t target, int32_t current, ZMovePlan& plan, int32_t speed) {
    plan = ZMovePlan{};
    MotionParameters& params = *context.params;
    const RampTable& ramps = *context.ramps;
    params.gHAP = 1;
    const int64_t distance = std::llabs(int64_t(target) - current);
    if (distance == 0 || params.DmaxZ <= 0) return 0;
    const uint32_t steps = static_cast<uint32_t>(distance);
    const double vmin = 1e6 / params.DmaxZ;
    // A speed above full (1000 per mille) would ask the ramp for more than
    // MaxVelVect, which it refuses: the move runs at full speed instead.
    const double top = params.MaxVelVect * (std::min(speed, kFullZSpeed) / 10) / 100;
    std::vector<uint32_t> ramp(numsteps_for_ramp(ramps, kZSlot, vmin, top));
    if (!ramp.empty()) {
        // One spare entry: the ramp writer refuses a destination of one entry.
        const size_t n = ramp.size();
        ramp.push_back(0);
        if (apply_ramp(ramps, kZSlot, vmin, top, ramp.data(), &ramp.back()) != n) return 0;
        ramp.pop_back();
    }
    // Without a ramp (speed at or below the slowest) the move runs at the
    // slowest Z dwell throughout.
    if (ramp.empty()) {
        ramp.assign(1, 0);
        if (apply_const_vel(ramps, kZSlot, vmin, 1, ramp.data(), ramp.data()) != 1) return 0;
    }
    ZMovePlan out;
    out.directions.assign(steps, target > current ? 1 : 2);
    out.dwells.assign(steps, 0);
    for (uint32_t j = 0; j < steps; ++j)
        out.dwells[j] = ramp[std::min(symmetric_index(j, steps), ramp.size() - 1)];
    plan = std::move(out);
    return steps;
}

}  // namespace
}  // namespace klv
