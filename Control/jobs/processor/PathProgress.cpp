// The job's planned paths as the engraver works through them: where the
// progress display shows the head, the raster line records it has done, and
// the first record not yet done, from which a paused job resumes.
#include "Control/jobs/processor/ExecutionLimits.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionParameters.h"

namespace klv {
namespace {

using execution::kRotaryFixture;
// The PRINTDIR letter of jobs printed from the top down ("U": bottom up). Y
// counts grow downwards, so a top-down job has done the lines above the head
// (smaller Y), a bottom-up one those below it.
constexpr int32_t kPrintTopDown = 'D';

void FreeVertex(PathRecord& record, PathRecordVertex* vertex) {
    record.vertices = vertex->next;
    if (record.vertexCount > 0) --record.vertexCount;
    delete vertex;
}

}  // namespace

void PJP::FreePathList() {
    WaitWorker();
    paths.Free();
}

void PJP::DropDonePaths(uint32_t progress, int32_t, int32_t headY, bool final) {
    // The worker may be appending; the display waits for the next report.
    if (WorkerBusy()) return;
    if (paths.head == nullptr || progress == 0 || progress < penUpIndex) return;
    // The record being executed is the tail: it stays until a later line
    // replaces it, so that a stop resumes it rather than skips it.
    const auto notTail = [&] { return paths.head != nullptr && paths.head != paths.tail; };
    if (!final) {
        // During a run: the head record once the head stands on its end line.
        if (notTail() && headY != 0 && paths.head->endY == headY) paths.DropHead();
        return;
    }
    const bool topDown = settings.printDir == kPrintTopDown;
    const auto passed = [&](const PathRecord& r) { return topDown ? r.endY < headY : r.endY > headY; };
    while (notTail() && passed(*paths.head)) paths.DropHead();
    if (notTail() && paths.head->endY == headY) paths.DropHead();
    if (paths.head != nullptr) savedRecordOffset = paths.head->callerValue;  // where a resume starts
}

PathPoint PJP::PathPosition(uint32_t executed) {
    // The worker may be appending; the display waits for the next report.
    if (WorkerBusy()) return PathPoint{};
    PathRecord* record = paths.head;
    if (executed == 0 || executed <= pathMoveCount || record == nullptr || record->vertices == nullptr)
        return PathPoint{};
    PathRecordVertex* at = record->vertices;
    while (at != nullptr && pathStepTotal < executed) {
        PathRecordVertex* next = at->next;
        FreeVertex(*record, at);  // passed
        if (next != nullptr) pathStepTotal += static_cast<uint32_t>(next->steps);
        at = next;  // none: the record is used up
    }
    pathMoveCount = executed;
    const bool vector = record->kind == kPathRecordPolyline;
    if (at == nullptr) {
        if (vector) paths.DropHead();  // the next record becomes the head
        return PathPoint{};
    }
    // Vector records outside rotary mode keep motor steps; the rest mils.
    const int32_t stepsPerMil = planning.params->StepsPerMil > 0 ? planning.params->StepsPerMil : 1;
    const double scale = vector && settings.fixtureType != kRotaryFixture ? double(stepsPerMil) : 1.0;
    return PathPoint{at->x / scale, at->y / scale};
}

}  // namespace klv
