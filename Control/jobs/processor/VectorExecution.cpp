// Vector execution: a polyline becomes planned step arrays with one pulse and
// two motor power indexes per step, buffered as chunks for the job runner. A
// long path is cut into pieces; its first piece may be planned on a worker.
#include <algorithm>
#include <cmath>
#include <new>

#include "Control/jobs/processor/ExecutionLimits.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/PlannerDumps.h"
#include "Control/motion/VectorPathSplitter.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv {
namespace {

using execution::ClampSpeedPercent;
using execution::kRotaryFixture;

// Polyline points (job units) as the planner takes them.
void CopyPoints(const PolylinePoint* points, uint32_t count, std::vector<PlanPoint>& out) {
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = {points[i].x, points[i].y};
}

}  // namespace

VectorPen PJP::PenForVectors() const {
    return {pen.currentMaxSpeedPrcntg, pen.powerPrcntg, pen.ppi, pen.currentPen, savedRecordOffset};
}

uint32_t PJP::PlanVectors(const PlanPoint* points, int32_t count, bool withPulses, bool storePath,
                          bool keepPiece, double velocity, const VectorPen& vectorPen) {
    MotionParameters& params = *planning.params;
    pulseTimeFactor = 1000000.0 / (velocity / 100) * vectorPen.powerPercent / 100 / params.StepsPerMil;
    PathPlanRequest request;
    request.startX = headX16;
    request.startY = headY16;
    request.points = points;
    request.pointCount = count;
    request.velocity = velocity / 100;
    request.positioning = settings.fixtureType == kRotaryFixture;
    request.callerValue = vectorPen.callerValue;
    request.storePath = storePath;
    request.usePiece = withPulses;
    request.keepPiece = keepPiece;
    request.wantRampSummary = true;
    request.wantVelocityFactors = true;
    request.penColor = vectorPen.penColor;
    try {
        // The arrays of the last chunk streamed take this plan: the planner
        // and the pulse and power passes write over them.
        VectorChunk recycled = vectors.chunks.TakeSpare();
        PathPlan plan;
        plan.steps.moveX = std::move(recycled.moveX);
        plan.steps.moveY = std::move(recycled.moveY);
        plan.steps.dwell = std::move(recycled.dwell);
        const uint32_t n = pathPlanner(planning, request, plan, &paths);
        planner_trace("nNumMoves = %u, penUpIndex = %u\n", n, plan.penUpIndex);
        penUpIndex = plan.penUpIndex;
        steps = StepArrays{};
        if (n == 0 || plan.steps.dwell.size() < n) return 0;
        steps.moveX = std::move(plan.steps.moveX);
        steps.moveY = std::move(plan.steps.moveY);
        steps.dwell = std::move(plan.steps.dwell);
        steps.rampSummary = std::move(plan.rampSummary);
        steps.velocityFactors = std::move(plan.velocityFactors);
        steps.pulses = std::move(recycled.pulses);
        if (withPulses) {
            // Only a plan with pulses has per-axis power arrays.
            steps.xPower = std::move(recycled.xPower);
            steps.yPower = std::move(recycled.yPower);
            ReadBoostFile();
            ComputePulses(n, penUpIndex, vectorPen);
        } else {
            steps.pulses.assign(n, 0);
        }
        if (penUpIndex > 0 && penUpIndex <= n)
            steps.dwell[penUpIndex - 1] =
                execution::AddPenUpDelay(steps.dwell[penUpIndex - 1], params.PenUpDelayVect);
        if (SetMotorPower(withPulses, n) && count > 0) {
            headX16 = points[count - 1].x;
            headY16 = points[count - 1].y;
        }
        // The vector move dump comes with the planner's diagnostic files.
        if (params.PrintToFile && withPulses && vectors.firstPiece && !steps.xPower.empty()) {
            planner_trace("PRINT Vector Move Data\n");
            // The pulses are never negative: the dump shows them unsigned.
            dump_vector_move_data(steps.moveX.data(), steps.moveY.data(), steps.dwell.data(),
                                  steps.xPower.data(), steps.yPower.data(),
                                  reinterpret_cast<const uint32_t*>(steps.pulses.data()), n);
        }
        return n;
    } catch (const std::bad_alloc&) {
        steps = StepArrays{};
        return 0;
    }
}

bool PJP::SetMotorPower(bool withPulses, uint32_t n) {
    const MotionParameters& p = *planning.params;
    std::vector<RampSummary> summary = std::move(steps.rampSummary);
    steps.rampSummary = {};
    if (withPulses) {
        // The runs write every entry from the first on; what they leave
        // (the end, or all of it without a summary) cruises at CPVX/CPVY.
        // Recycled arrays are not filled first.
        steps.xPower.resize(size_t{n} + 1);
        steps.yPower.resize(size_t{n} + 1);
        const auto cruiseFrom = [&](size_t from) {
            std::fill(steps.xPower.begin() + ptrdiff_t(from), steps.xPower.end(), p.CPVX);
            std::fill(steps.yPower.begin() + ptrdiff_t(from), steps.yPower.end(), p.CPVY);
        };
        if (summary.empty()) {
            cruiseFrom(0);
            return false;
        }
        size_t at = 0;
        // A run of count steps from `at`, cut at the arrays' end (n + 1).
        const auto fill = [&](int32_t count, uint8_t x, uint8_t y) {
            if (count <= 0 || at > n) return;
            const size_t run = std::min<size_t>(size_t(count), size_t{n} + 1 - at);
            std::fill_n(steps.xPower.begin() + ptrdiff_t(at), run, x);
            std::fill_n(steps.yPower.begin() + ptrdiff_t(at), run, y);
            at += run;
        };
        for (const RampSummary& r : summary) {
            fill(r.rampUp, p.RPVX, p.RPVY);
            fill(r.constant, p.CPVX, p.CPVY);
            fill(r.rampDown, p.RPVX, p.RPVY);
        }
        cruiseFrom(at);
        return true;
    }
    // Positioning moves ramp at RPVX/RPVY throughout unless one segment tells
    // its ramps from its cruise.
    steps.motorPower.assign(2 * (size_t{n} + 1), 0);
    for (size_t k = 0; k <= n; ++k) {
        steps.motorPower[2 * k] = p.RPVX;
        steps.motorPower[2 * k + 1] = p.RPVY;
    }
    if (summary.empty()) return true;
    if (summary.size() != 1) return false;
    size_t at = 0;
    const auto fill = [&](int32_t count, uint8_t x, uint8_t y) {
        for (int32_t k = 0; k < count && at <= n; ++k, ++at) {
            steps.motorPower[2 * at] = x;
            steps.motorPower[2 * at + 1] = y;
        }
    };
    fill(summary[0].rampUp, p.RPVX, p.RPVY);
    fill(summary[0].constant, p.CPVX, p.CPVY);
    fill(summary[0].rampDown, p.RPVX, p.RPVY);
    return true;
}

bool PJP::StoreChunk(uint32_t n) {
    WaitWorker();
    return KeepChunk(n);
}

// StoreChunk without the wait: the worker's own way to store its piece.
bool PJP::KeepChunk(uint32_t n) {
    if (n > 0 && steps.moveX.size() >= n && steps.dwell.size() >= n) {
        VectorChunk chunk;
        chunk.moveX = std::move(steps.moveX);
        chunk.moveY = std::move(steps.moveY);
        chunk.dwell = std::move(steps.dwell);
        chunk.pulses = std::move(steps.pulses);
        chunk.xPower = std::move(steps.xPower);
        chunk.yPower = std::move(steps.yPower);
        chunk.count = static_cast<int32_t>(n);
        // Chunks are streamed in the order they were planned.
        vectors.chunks.Append(std::move(chunk));
        steps = StepArrays{};
        const VectorChunk* head = vectors.chunks.Head();
        const bool buffered = head != nullptr && head->count > 0;
        // The step count the runner streams is always the head chunk's.
        if (head != nullptr) nNumMoves = static_cast<uint32_t>(head->count);
        vectors.vectorBuffered.store(buffered, std::memory_order_release);
        return buffered;
    }
    steps = StepArrays{};
    return false;
}

bool PJP::NextChunk() {
    WaitWorker();
    if (vectors.vectorBuffered.load(std::memory_order_acquire) && vectors.chunkAdvance) {
        vectors.chunkAdvance = false;
        if (vectors.chunks.HeadHasSuccessor()) {
            vectors.chunks.PopHead();
            nNumMoves = static_cast<uint32_t>(vectors.chunks.Head()->count);
            return true;
        }
        vectors.chunks.Clear();
    }
    vectors.vectorBuffered.store(false, std::memory_order_release);
    return false;
}

void PJP::FreeVectorState(bool freePending) {
    WaitWorker();
    if (freePending) vectors.pendingPoints = {};
    vectors.chunks.Clear();
    vectors.vectorBuffered.store(false, std::memory_order_release);
    // A path cut short is not continued: its pieces go, and so does the
    // splitter, so the next path is analysed afresh.
    set_active_splitter(planning, nullptr);
    vectors.splitter.reset();
}

bool PJP::SplitterDone() const {
    // While the worker runs, the pieces of its path are still being handed out.
    if (WorkerBusy()) return false;
    return vectors.splitter == nullptr || vectors.splitter->IsDone();
}

void PJP::ReleaseSplitterWhenDone() {
    if (vectors.splitter != nullptr && vectors.splitter->IsDone()) {
        set_active_splitter(planning, nullptr);
        vectors.splitter.reset();
    }
}

bool PJP::BufferVectorData(const PolylinePoint* points, uint32_t count, bool noWorker) {
    if (WorkerBusy()) return true;
    WaitWorker();
    const bool piecesLeft = vectors.splitter != nullptr && !vectors.splitter->IsDone();
    if (vectors.vectorBuffered.load(std::memory_order_acquire) && !piecesLeft) return true;
    if (points == nullptr || count == 0) return false;
    MotionParameters& params = *planning.params;
    // A pen speed of 0 would make every dwell and pulse infinite: it runs at
    // the slowest speed a plan allows.
    pen.currentMaxSpeedPrcntg = ClampSpeedPercent(pen.currentMaxSpeedPrcntg);
    planner_trace("MaxVelVect: %lf, currentMaxSpeedPrcntg: %lf\n", params.MaxVelVect,
                  pen.currentMaxSpeedPrcntg);
    savedRecordOffset = lastRecordOffset;

    std::vector<PlanPoint> planPoints;
    try {
        CopyPoints(points, count, planPoints);
    } catch (const std::bad_alloc&) {
        planner_trace("Error: VC Buffered Vector Data\n");
        return false;
    }
    const int32_t pointCount = static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
    if (vectors.splitter == nullptr) {
        vectors.splitter.reset(new (std::nothrow) VectorPathSplitter);
        if (vectors.splitter != nullptr) {
            vectors.splitter->minimumLength = kSplitterMinimumLength;
            const bool cut = vectors.splitter->Analyse(headX16, headY16, planPoints.data(), pointCount);
            set_active_splitter(planning, vectors.splitter.get());
            vectors.firstPiece = true;
            if (cut && !noWorker && !params.PrintToFile) {
                // The worker releases the splitter itself once its last piece is out.
                return StartWorker(planPoints.data(), count);
            }
        }
    }
    const VectorPen vectorPen = PenForVectors();
    nNumMoves = PlanVectors(planPoints.data(), pointCount, true, true, false,
                            vectorPen.speedPercent * params.MaxVelVect, vectorPen);
    bool result;
    if (nNumMoves > 0) {
        vectors.vectorBuffered.store(true, std::memory_order_release);
        result = StoreChunk(nNumMoves);
    } else {
        vectors.vectorBuffered.store(false, std::memory_order_release);
        planner_trace("Error: VC Buffered Vector Data\n");
        result = false;
    }
    ReleaseSplitterWhenDone();
    if (params.PrintToFile) {
        // The plan was for the dump only; nothing is left to stream.
        vectors.chunks.Clear();
        vectors.vectorBuffered.store(false, std::memory_order_release);
    }
    return result;
}

bool PJP::StartWorker(const PlanPoint* points, uint32_t count) {
    if (WorkerBusy()) return true;
    WaitWorker();
    if (vectors.pendingPoints.empty()) {
        try {
            vectors.pendingPoints.assign(points, points + count);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    vectors.workerPen = PenForVectors();
    vectors.workerFailed.store(false, std::memory_order_release);
    // Busy before the thread exists, so that no second worker can start.
    vectors.workerBusy.store(true, std::memory_order_release);
    bool started = false;
    try {
        started = vectors.worker.Start([this] { VectorWorker(); });
    } catch (const std::bad_alloc&) {
    }
    // No thread to be had: the piece is planned here instead.
    if (!started) VectorWorker();
    return true;
}

void PJP::VectorWorker() {
    vectors.vectorBuffered.store(false, std::memory_order_release);
    if (!vectors.pendingPoints.empty()) {
        PlanPathPieces(vectors.pendingPoints.data(), static_cast<uint32_t>(vectors.pendingPoints.size()),
                       vectors.workerPen);
        vectors.pendingPoints = {};
    }
    const VectorChunk* head = vectors.chunks.Head();
    const bool buffered = head != nullptr && head->count > 0;
    vectors.workerFailed.store(!buffered, std::memory_order_release);
    ReleaseSplitterWhenDone();
    vectors.vectorBuffered.store(buffered, std::memory_order_release);
    vectors.workerBusy.store(false, std::memory_order_release);
}

void PJP::PlanPathPieces(const PlanPoint* points, uint32_t count, VectorPen vectorPen) {
    vectorPen.speedPercent = ClampSpeedPercent(vectorPen.speedPercent);
    PlanPiece(points, count, vectorPen);
}

void PJP::PlanPiece(const PlanPoint* points, uint32_t count, const VectorPen& vectorPen) {
    const int32_t pointCount = static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
    const uint32_t n = PlanVectors(points, pointCount, true, true, false,
                                   vectorPen.speedPercent * planning.params->MaxVelVect, vectorPen);
    if (vectors.firstPiece) nNumMoves = n;
    KeepChunk(n);
}

// Never called on the worker itself: its own path stores with KeepChunk.
void PJP::WaitWorker() const { vectors.worker.Join(); }

void PJP::processHomeVector(int32_t x16, int32_t y16) {
    WaitWorker();
    if (homeMoveDisabled) return;
    const PlanPoint point{x16, y16};
    nNumMoves = PlanVectors(&point, 1, false, false, false, planning.params->MaxVelVect, PenForVectors());
    headX16 = x16;
    headY16 = y16;
    planner_trace("Processed HomeXY Moves%d\n", static_cast<int>(nNumMoves));
}

uint32_t PJP::PlanVectorPath(const PolylinePoint* points, uint32_t count) {
    WaitWorker();
    pen.currentMaxSpeedPrcntg = ClampSpeedPercent(pen.currentMaxSpeedPrcntg);
    std::vector<PlanPoint> planPoints;
    try {
        CopyPoints(points, count, planPoints);
    } catch (const std::bad_alloc&) {
        return nNumMoves = 0;
    }
    const VectorPen vectorPen = PenForVectors();
    nNumMoves =
        PlanVectors(planPoints.data(), static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX)), true,
                    false, false, planning.params->MaxVelVect * vectorPen.speedPercent, vectorPen);
    return nNumMoves;
}

bool PJP::ResumePath(bool withinSegment, int32_t lastX16, int32_t lastY16) {
    WaitWorker();
    PathRecord* record = paths.head;
    if (record == nullptr || record->kind != kPathRecordPolyline || record->vertices == nullptr) return false;
    const uint32_t penIndex = static_cast<uint32_t>(record->penColor);
    if (penIndex >= kPenCount) return false;
    // Vertices are kept in motor steps of their plan; points go in job units.
    const int32_t stepsPerMil =
        settings.fixtureType == kRotaryFixture ? 1 : std::max(1, planning.params->StepsPerMil);
    std::vector<PlanPoint> points;
    try {
        if (withinSegment) points.push_back({lastX16, lastY16});
        for (const PathRecordVertex* v = record->vertices; v != nullptr; v = v->next)
            points.push_back({static_cast<int32_t>(int64_t{v->x} * 16 / stepsPerMil),
                              static_cast<int32_t>(int64_t{v->y} * 16 / stepsPerMil)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    pen.currentMaxSpeedPrcntg = ClampSpeedPercent(pens[penIndex].Speed / 10.0);
    const int32_t resumeRecord = record->callerValue;
    FreeVectorState(true);
    // The paused path's record is replaced by the record of its new plan.
    paths.DropHead();
    // The record loop goes on behind the paused polyline.
    if (SeekRecord(resumeRecord)) {
        JobRecordHead head;
        if (ReadRecordAt(filebase, ViewLength(), static_cast<size_t>(cursor - filebase), head) ==
            RecordRead::Ok)
            cursor += head.size;
    }
    savedRecordOffset = resumeRecord;
    const VectorPen vectorPen = PenForVectors();
    const uint32_t n = PlanVectors(points.data(), static_cast<int32_t>(points.size()), true, true, true,
                                   vectorPen.speedPercent * planning.params->MaxVelVect, vectorPen);
    if (n == 0) return false;
    nNumMoves = n;
    return StoreChunk(n);
}

}  // namespace klv
