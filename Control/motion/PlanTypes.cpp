/*
 * Manages the list of planned path records, the per-step arrays of a plan and the one lock
 * planners share. The list owns what is appended: DropHead deletes records and vertices, so both
 * must come from new.
 */
#include "Control/motion/PlanTypes.h"

namespace klv {

void PathRecordList::Append(PathRecord* record) {
    record->next = nullptr;
    if (tail)
        tail->next = record;
    else
        head = record;
    tail = record;
}

void PathRecordList::DropHead() {
    if (!head) return;
    PathRecord* record = head;
    head = record->next;
    // Otherwise the next Append would write through a deleted record.
    if (!head) tail = nullptr;
    while (record->vertices) {
        PathRecordVertex* v = record->vertices;
        record->vertices = v->next;
        delete v;
    }
    delete record;
}

void PathRecordList::Free() {
    while (head) DropHead();
    tail = nullptr;
}

void StepPlan::Resize(size_t n) {
    moveX.assign(n, 0);
    moveY.assign(n, 0);
    dwell.assign(n, 0);
}

void StepPlan::Clear() { Resize(0); }

CriticalSection& planner_lock() {
    static CriticalSection lock;
    return lock;
}

}  // namespace klv
