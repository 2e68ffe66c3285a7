// Operations the homing, jog, Z and focus moves and the job runner provide. Until those are fitted into the
// session each one does nothing and reports failure, so no caller takes it for done.
#include "Control/session/win/MachineSession.h"

namespace klv {

bool MachineSession::HomeAll() { return false; }
bool MachineSession::HomeZ(int32_t) { return false; }
int32_t MachineSession::GetAxisPosition(int32_t axis) {
    return axis == 0 ? state_.position.posX * static_cast<int32_t>(kStepFactor) : 0;
}
bool MachineSession::MoveAxis(int32_t, int32_t, int32_t, int32_t) { return false; }
bool MachineSession::BuildJogRamps(int32_t, int32_t, int32_t) { return false; }
bool MachineSession::StepXY(int32_t, int32_t) { return false; }
bool MachineSession::StepZ(int32_t) { return false; }
bool MachineSession::JogMove(int32_t, int32_t, int32_t) { return false; }
bool MachineSession::GotoXY(int32_t, int32_t) { return false; }
bool MachineSession::GotoZ(int32_t) { return false; }
bool MachineSession::MoveZTo(uint32_t, uint32_t, int32_t) { return false; }
bool MachineSession::AutoFocus() { return false; }
bool MachineSession::LensCalibration() { return false; }
bool MachineSession::AutoFocusCalibration() { return false; }
bool MachineSession::AskLensParameter() { return false; }
int32_t MachineSession::RunJob(bool resume) {
    // No job can run until the job runner is fitted: it ends stopped.
    return jobRunner_ ? jobRunner_(resume) : kStateStopped;
}
int32_t MachineSession::MoveHomeAndStart(int32_t) { return 0; }
bool MachineSession::RunFirePulses(uint8_t) { return false; }
bool MachineSession::PlanEstimatePiece(int32_t, double&) { return false; }
bool MachineSession::RestoreJobAfterStop(bool&) { return false; }

}  // namespace klv
