// Operations the job estimate provides. Until it is fitted into the session
// each one does nothing and reports failure, so no caller takes it for done.
#include "Control/session/win/MachineSession.h"

namespace klv {

bool MachineSession::PlanEstimatePiece(int32_t, double&) { return false; }

}  // namespace klv
