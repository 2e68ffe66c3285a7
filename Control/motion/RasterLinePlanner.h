#pragma once
// Raster scan lines and Z moves as per-step arrays: a raster line is a travel
// to the line's start followed by the line itself with a symmetric ramp, with
// an X and a Y motor power index byte per step.
#include <cstdint>
#include <vector>

#include "Control/motion/PathPlanner.h"
#include "Control/motion/PlanTypes.h"

namespace klv {

struct RasterLineRequest {
    PlanPoint start;                    // current position, job units
    const PlanPoint* points = nullptr;  // line start and line end, job units
    int32_t pointCount = 0;
    int32_t powerVariant = 0;  // 1 selects CPRXA/CPRYA as the constant power bytes
    double velocity = 0;       // requested raster velocity
    bool storePath = false;
    int32_t callerValue = 0;
    int32_t penColor = 0;
};

struct RasterLinePlan {
    StepPlan steps;
    std::vector<uint8_t> powerBytes;  // X and Y power index per step
    uint32_t travelSteps = 0;         // leading steps with the laser off
    uint32_t rampSteps = 0;           // length of the raster ramp
};

// Returns the number of steps, 0 when the line cannot be planned.
uint32_t RasterLinePlanner(PlanContext& context, const RasterLineRequest& request, RasterLinePlan& plan,
                           PathRecordList* paths);

// Positions of a raster line, one step apart; travelSteps receives the number
// of positions before the second point.
std::vector<PlanPoint> build_raster_steps(const std::vector<PlanPoint>& points, uint32_t& travelSteps);

struct ZMovePlan {
    std::vector<uint8_t> directions;  // 1 up the scale, 2 down
    std::vector<uint32_t> dwells;
};

// speed is tenths of a percent of MaxVelVect. Returns the number of steps.
uint32_t plan_z_move(PlanContext& context, int32_t target, int32_t current, ZMovePlan& plan, int32_t speed);

}  // namespace klv
