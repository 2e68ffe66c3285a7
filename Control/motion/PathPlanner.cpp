/*
 * Plans a polyline, or one piece of it, as unit moves with a dwell for each. Vertices in motor
 * steps become positions, positions become moves, plan_velocities lays velocity segments over
 * them, and VelocityProfiler turns the segments into dwells. PathPlanner holds the planner lock
 * throughout, because a plan reuses work storage in the context and writes to the shared
 * parameters. A plan that fails comes back empty with 0 steps, and a path record is appended only
 * after the last check has passed.
 */
#include "Control/motion/PathPlanner.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/PathGeometry.h"
#include "Control/motion/PlannerDumps.h"
#include "Control/motion/RampTable.h"
#include "Control/motion/VectorPathSplitter.h"
#include "Control/motion/VectorVelocityPlanner.h"
#include "Control/motion/VelocityProfiler.h"

namespace klv {
namespace {

constexpr int32_t kPositioningSlot = 2;

// Sixteen job units make one mil, and a fraction of a step is cut off toward zero: at 1 step per
// mil, 40 units are 2.5 and give 2 steps, -40 give -2.
int32_t to_steps(int32_t coordinate, int32_t stepsPerMil) {
    return static_cast<int32_t>(coordinate * 0.0625 * stepsPerMil);
}

// Null when the record or one of its vertices cannot be allocated.
PathRecord* make_path_record(const PathPlanRequest& request, const std::vector<PathVertex>& vertices,
                             uint32_t positions) {
    // The temporary list holds the half-built record, so one Free call releases it together with
    // the vertices linked so far.
    PathRecordList built;
    PathRecord* record = new (std::nothrow) PathRecord;
    if (!record) return nullptr;
    built.Append(record);
    record->kind = kPathRecordPolyline;
    record->stepCount = static_cast<int32_t>(positions);
    record->vertexCount = static_cast<uint32_t>(vertices.size());
    record->callerValue = request.callerValue;
    record->penColor = static_cast<int16_t>(request.penColor);
    PathRecordVertex** link = &record->vertices;
    for (const PathVertex& v : vertices) {
        *link = new (std::nothrow) PathRecordVertex{v.x, v.y, v.steps, nullptr};
        if (!*link) {
            built.Free();
            return nullptr;
        }
        link = &(*link)->next;
    }
    // Unhooks the finished record from the temporary list, as it now belongs to the caller.
    built.head = built.tail = nullptr;
    return record;
}

uint32_t plan_path(PlanContext& context, const PathPlanRequest& request, PathPlan& plan,
                   PathRecordList* paths);

}  // namespace

PlanContext default_plan_context() { return PlanContext(&motion_parameters(), &ramp_table()); }

void set_active_splitter(PlanContext& context, VectorPathSplitter* splitter) {
    context.activeSplitter = splitter;
}

void release_work_storage(PlanContext& context) {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<PlanPoint>().swap(context.positions);
    context.vectorRamps = RampMemo{};
}

void scale_ramp_segments(int32_t stepsPerMil, RampSegmentList& list, std::vector<double>& factors) {
    planner_trace("Index %d Seg %d\n", int(factors.size()), list.empty() ? 0 : list[0].LastIndex);
    for (size_t i = 0; i + 1 < list.size() && 2 * i + 2 < factors.size(); ++i) {
        RampSegment& s = list[i];
        const uint32_t moves = static_cast<uint32_t>(s.NumofMoves);
        double factor = 1;
        // The segment's length in steps over the moves it really has, above 1 where the moves fall
        // short; a segment without moves gives 0 and is not slowed.
        const double x = moves ? std::fabs(stepsPerMil * s.LengthMils / moves) : 0;
        if (x > 1) {
            factor = x;
            s.TargetVelocity /= x;
            // With x = 1.25 a target of 10 becomes 8. The recorded factor is 1.25, or 1.375 when
            // the segment starts or ends faster than 0.05.
            if (s.PreviousVelocity > 0.05 || list[i + 1].PreviousVelocity > 0.05) factor *= 1.1;
        }
        factors[1 + 2 * i] = factor;
        factors[2 + 2 * i] = double(s.NumofMoves);
        if (s.TargetVelocity < 0.05) s.TargetVelocity = 0.05;
    }
}

uint32_t PathPlanner(PlanContext& context, const PathPlanRequest& request, PathPlan& plan,
                     PathRecordList* paths) {
    ScopedLock hold(planner_lock());
    uint32_t n = 0;
    try {
        n = plan_path(context, request, plan, paths);
    } catch (const std::bad_alloc&) {
        // A path too long for the memory there is: the plan fails in order.
        plan = PathPlan{};
        n = 0;
    }
    return n;
}

namespace {

uint32_t plan_path(PlanContext& context, const PathPlanRequest& request, PathPlan& plan,
                   PathRecordList* paths) {
    // The plan's step storage is used again: a caller that plans path after
    // path into one plan fetches no fresh memory for each, nor faults it in.
    StepPlan steps = std::move(plan.steps);
    // Reset before the first check, so that each early return leaves an empty plan.
    plan = PathPlan{};
    MotionParameters& params = *context.params;
    const int32_t slot = request.positioning ? kPositioningSlot : params.VectorRampSlot;
    // Positioning moves count one step per mil; the parameters stay untouched.
    const int32_t stepsPerMil = request.positioning ? 1 : params.StepsPerMil;
    if (stepsPerMil <= 0 || !request.points || request.pointCount < 1) return 0;
    // The check above rules out a division by zero. The division is in whole numbers: 2 steps per
    // mil give 4, more than 8 give 0.
    params.gHAP = 8 / stepsPerMil;

    // Vertex 0 is the start and vertex k is points[k - 1], so 4 points make 5 vertices. A piece
    // with P = 2 and V = 3 then covers points[1] to points[3].
    int32_t V = request.pointCount + 1;
    int32_t P = 0;
    VectorPathSplitter* splitter = request.usePiece ? context.activeSplitter : nullptr;
    if (splitter) {
        P = splitter->PieceStart();
        V = splitter->PieceLength(request.pointCount + 1, P);
    }
    if (P < 0 || V < 1 || P + V > request.pointCount + 1) return 0;
    const bool cut = V < request.pointCount + 1;

    std::vector<PathVertex> vertices(V);
    if (P == 0) {
        vertices[0].x = to_steps(request.startX, stepsPerMil);
        vertices[0].y = to_steps(request.startY, stepsPerMil);
    } else {
        vertices[0].x = to_steps(request.points[P - 1].x, stepsPerMil);
        vertices[0].y = to_steps(request.points[P - 1].y, stepsPerMil);
    }
    for (int32_t k = 1; k < V; ++k) {
        vertices[k].x = to_steps(request.points[P + k - 1].x, stepsPerMil);
        vertices[k].y = to_steps(request.points[P + k - 1].y, stepsPerMil);
    }

    // Must come before path_positions, which groups the vertices by how far these directions turn.
    compute_segment_geometry(vertices);
    path_positions(vertices, context.positions);
    const std::vector<PlanPoint>& positions = context.positions;
    positions_to_moves(positions, steps.moveX, steps.moveY);
    const uint32_t M = static_cast<uint32_t>(steps.moveX.size());
    if (M == 0) return 0;

    RampSegmentList list;
    double firstDwellFactor = 1.0;
    const VelocityPlanInput input{&params, stepsPerMil, request.velocity, cut, request.keepPiece, splitter};
    const VelocityPlanResult velocities =
        plan_velocities(input, vertices, positions, M, firstDwellFactor, list);
    const uint32_t N = velocities.steps;
    planner_trace("\nPP: - Number of Moves %u \n", N);
    if (N == 0 || list.size() < 2) return 0;

    // Only a plan from the path's start has pen-up travel: the steps before the first position
    // that lies on vertex 1. The 1 % V keeps the index in range for a single vertex.
    uint32_t penUp = 0;
    if (P == 0) {
        penUp = N;
        for (uint32_t k = 0; k < N; ++k)
            if (positions[k].x == vertices[1 % V].x && positions[k].y == vertices[1 % V].y) {
                penUp = k;
                break;
            }
    }

    steps.moveX.resize(N);
    steps.moveY.resize(N);
    // A path that starts on its first point keeps its last step: dropping it
    // would leave the head one step short of where the next path starts.
    // Cleared first: a dwell the profile leaves out stays 0 and fails the
    // plan below rather than keeping an earlier plan's value.
    steps.dwell.assign(N, 0);

    const int32_t S = static_cast<int32_t>(list.size());
    if (request.usePiece && request.wantVelocityFactors) {
        // S = 3 makes 7 entries: the length, a pair for each of the first 2 list entries, and a
        // last pair that stays 0.
        plan.velocityFactors.assign(2 * size_t(S) + 1, 0.0);
        plan.velocityFactors[0] = double(plan.velocityFactors.size());
        // Done before the profiler runs, so that the dwells follow the scaled velocities.
        scale_ramp_segments(stepsPerMil, list, plan.velocityFactors);
    }
    if (request.wantRampSummary) plan.rampSummary.assign(size_t(S) - 1, RampSummary{});

    const bool profiled =
        VelocityProfiler(*context.ramps, slot, S, list.data(), steps.dwell.data(), steps.dwell.data() + N,
                         request.wantRampSummary ? plan.rampSummary.data() : nullptr, params.VectorCsvEnable,
                         &context.vectorRamps);
    // Every step needs a dwell: one pass counts the zeros (without a branch
    // per step), and the first of them is looked for only for the trace.
    uint32_t zeros = 0;
    const uint32_t* const dwell = steps.dwell.data();
    for (uint32_t i = 0; i < N; ++i) zeros += dwell[i] == 0 ? 1u : 0u;
    // Skipped when the profile succeeded without zeros; a failed profile ends the plan at step 0.
    for (uint32_t i = 0; i < N && (!profiled || zeros > 0); ++i) {
        if (!profiled || steps.dwell[i] == 0) {
            planner_trace(
                "\n PathPlanner Error Dwell or MoveX & MoveY  = 0  Index:%d Dwell:%u MoveX:%d MoveY:%d\n",
                int(i), steps.dwell[i], steps.moveX[i], steps.moveY[i]);
            plan = PathPlan{};
            return 0;
        }
    }
    // Only the first step's dwell carries a diagonal edge's scale.
    const double scaled = std::trunc(steps.dwell[0] * firstDwellFactor);
    // Capped because converting a double beyond the uint32_t range is undefined in C++.
    steps.dwell[0] = scaled >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(scaled);
    if (params.PrintToFile) dump_dwell_values(steps.dwell.data(), N);

    if (request.storePath && paths) {
        planner_trace("Storing pen color = %d\n", request.penColor);
        PathRecord* record = make_path_record(request, vertices, static_cast<uint32_t>(positions.size()));
        if (!record) {
            plan = PathPlan{};
            return 0;
        }
        paths->Append(record);
    }
    // When none of the first N positions lies on vertex 1, the index drops from N to N - 1 and
    // still names an existing step.
    if (penUp == N && penUp != 0) --penUp;
    plan.steps = std::move(steps);
    plan.penUpIndex = penUp;
    return N;
}

}  // namespace

}  // namespace klv
