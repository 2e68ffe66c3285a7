/*
 * Holds the process's one progress record, built on first use.
 */
#include "Control/session/win/JobProgress.h"

namespace klv {

JobProgressRecord& JobProgress() {
    static JobProgressRecord record;
    return record;
}

}  // namespace klv
