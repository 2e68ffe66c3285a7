// Operations the job runner provides. Until it is fitted into the session
// each one does nothing and reports failure, so no caller takes it for done.
#include "Control/session/win/MachineSession.h"

namespace klv {

int32_t MachineSession::RunJob(bool resume) {
    // No job can run until the job runner is fitted: it ends stopped.
    return jobRunner_ ? jobRunner_(resume) : kStateStopped;
}
int32_t MachineSession::MoveHomeAndStart(int32_t) { return 0; }
bool MachineSession::PlanEstimatePiece(int32_t, double&) { return false; }
bool MachineSession::RestoreJobAfterStop(bool&) { return false; }

}  // namespace klv
