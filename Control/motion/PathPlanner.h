#pragma once
// Turns one vector polyline (or one piece of a cut path) into per-step moves
// and dwells: unit steps along the fitted path, velocity segments from the
// path's geometry and dwells along the ramps.
#include <cstdint>
#include <vector>

#include "Control/motion/PlanTypes.h"
#include "Control/motion/RampMemo.h"

namespace klv {

struct MotionParameters;
struct RampTable;
class VectorPathSplitter;

// What plans share between calls: the parameters and ramps they read, and the
// splitter through which piece plans take their piece.
struct PlanContext {
    PlanContext(MotionParameters* parameters, const RampTable* rampTable,
                VectorPathSplitter* splitter = nullptr)
        : params(parameters)
        , ramps(rampTable)
        , activeSplitter(splitter) {}

    MotionParameters* params;
    const RampTable* ramps;
    VectorPathSplitter* activeSplitter;
    // Work storage kept from plan to plan, so that no plan fetches fresh
    // memory (and faults it in page by page) for what the one before it had.
    // It grows to the longest path planned with the context, no further: a
    // job's context keeps its longest path's storage until the job ends, or
    // until release_work_storage.
    std::vector<PlanPoint> positions;
    // The vector ramps the context's plans have walked.
    RampMemo vectorRamps;
};

// The process-wide parameters and ramp table.
PlanContext default_plan_context();

// Plans with usePiece take their piece through this splitter; null clears it.
void set_active_splitter(PlanContext& context, VectorPathSplitter* splitter);

// Gives the context's work storage and kept ramps back (a long-lived context
// between jobs).
void release_work_storage(PlanContext& context);

struct PathPlanRequest {
    int32_t startX = 0;  // job units (1/16 mil)
    int32_t startY = 0;
    const PlanPoint* points = nullptr;
    int32_t pointCount = 0;
    double velocity = 0;       // requested path velocity, in/s
    bool positioning = false;  // one step per mil and the positioning ramp
    bool storePath = false;    // append a PathRecord
    bool usePiece = false;     // plan the active splitter's current piece
    bool keepPiece = false;    // do not advance the splitter
    bool wantRampSummary = false;
    bool wantVelocityFactors = false;  // only with usePiece
    int32_t callerValue = 0;
    int32_t penColor = 0;
};

struct PathPlan {
    StepPlan steps;
    uint32_t penUpIndex = 0;  // leading steps that travel with the pen up
    std::vector<RampSummary> rampSummary;
    std::vector<double> velocityFactors;  // entry 0: length; then factor, steps per segment
};

// Returns the number of steps (0: nothing to send, plan empty). The plan's
// earlier steps are replaced, their storage used again. A plan never
// hands out a zero dwell: a plan whose dwells could not all be written fails.
// So does a plan that cannot have the memory it needs; nothing is appended
// to paths then.
uint32_t PathPlanner(PlanContext& context, const PathPlanRequest& request, PathPlan& plan,
                     PathRecordList* paths);

// Scales each segment's target velocity by how far its steps fall short of its
// length and records the factors.
void scale_ramp_segments(int32_t stepsPerMil, RampSegmentList& list, std::vector<double>& factors);

}  // namespace klv
