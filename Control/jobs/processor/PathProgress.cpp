// The job's planned paths as the engraver works through them: where the
// progress display shows the head, and the raster line records it has done.
#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionParameters.h"

namespace klv {

namespace {

// The PRINTDIR letter of jobs printed from the bottom up.
constexpr int32_t kPrintDirUpwards = 'D';

void FreeVertex(PathRecord& record, PathRecordVertex* vertex) {
    record.vertices = vertex->next;
    if (record.vertexCount > 0) --record.vertexCount;
    delete vertex;
}

void DropHead(PathRecordList& paths) {
    PathRecord* record = paths.head;
    paths.head = record->next;
    if (paths.tail == record) paths.tail = nullptr;
    while (record->vertices != nullptr) FreeVertex(*record, record->vertices);
    delete record;
}

}  // namespace

PathPoint PJP::PathPosition(uint32_t executed) {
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
        if (vector) DropHead(paths);  // the next record becomes the head
        return PathPoint{};
    }
    // Vector records outside rotary mode keep motor steps; the rest mils.
    const double scale =
        vector && settings.fixtureType != 1 ? static_cast<double>(motion_parameters().StepsPerMil) : 1.0;
    return PathPoint{at->x / scale, at->y / scale};
}

void PJP::DropDonePaths(uint32_t progress, int32_t, int32_t headY, bool final) {
    if (paths.head == nullptr || progress == 0 || progress < penUpIndex) return;
    if (!final) {
        // During a run: the head record once the head stands on its end line.
        if (paths.head->endY == headY && headY != 0 && paths.head != paths.tail) DropHead(paths);
        return;
    }
    // Passed in the printing direction: Y counts grow to the south, so a job
    // printed downwards has done the lines north of the head (smaller Y), one
    // printed upwards (PRINTDIR "D") those south of it.
    const bool upwards = settings.printDir == kPrintDirUpwards;
    const auto passed = [&](const PathRecord& r) { return upwards ? r.endY > headY : r.endY < headY; };
    while (paths.head != nullptr && passed(*paths.head)) DropHead(paths);
    if (paths.head != nullptr && paths.head->endY == headY) DropHead(paths);
    if (paths.head != nullptr) savedRecordOffset = paths.head->callerValue;  // where a resume starts
}

}  // namespace klv
