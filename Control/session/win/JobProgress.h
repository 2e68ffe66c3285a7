#pragma once
// The job-progress record: where the job preview shows the head of the
// running job. The machine thread stores it from the engraver's progress
// replies; the user interface reads it. One per process, like the session.
#include "Control/jobs/processor/PJP.h"
#include "common/framework/CriticalSection.h"

namespace klv {

class JobProgressRecord {
public:
    void Store(const PathPoint& at) {
        const ScopedLock hold(lock_);
        at_ = at;
    }
    PathPoint Load() {
        const ScopedLock hold(lock_);
        return at_;
    }

private:
    CriticalSection lock_;  // the record is read whole, never half-written
    PathPoint at_;
};

JobProgressRecord& JobProgress();

}  // namespace klv
