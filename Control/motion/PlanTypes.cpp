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

void PathRecordList::Free() {
    while (head) {
        PathRecord* record = head;
        head = record->next;
        while (record->vertices) {
            PathRecordVertex* v = record->vertices;
            record->vertices = v->next;
            delete v;
        }
        delete record;
    }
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
