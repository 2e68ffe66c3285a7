// Writing the lens calibration to the engraver: the focal position of the
// fitted lens (or of the cutting table or rotary fixture) and the auto-focus
// offset, each into the device parameter of the lens.
#include "Control/session/MoveDecisions.h"
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"

namespace klv {

namespace {

// The lens reference reply comes with the next reports; a silent engraver is
// given up on after this long, ms.
constexpr DWORD kLensValueLimitMs = 5000;

}  // namespace

bool MachineSession::ReadLensValue() {
    state_.settings.lensValueArrived = false;
    Command(kCmdReadLensReference);
    WaitForReply();
    const DWORD began = Now();
    MoveWait wait(quitting_, 0);
    while (!state_.settings.lensValueArrived && !quitting_ && Now() - began < kLensValueLimitMs) {
        const MoveEvent e = WaitMoveEvent(wait);
        if (e.kind == MoveEventKind::kQuit || e.kind == MoveEventKind::kFailed) break;
        if (e.kind == MoveEventKind::kTick || Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
    }
    return state_.settings.lensValueArrived;
}

bool MachineSession::LensCalibration() {
    const EngraverReport& rep = state_.report;
    if (rep.cuttingTable || rep.rotaryAttached) {
        if (!ReadLensValue()) return false;
        const uint32_t reference = rep.focalReference;
        const uint32_t value = state_.settings.lensValue;
        const uint32_t base = reference > value ? reference - value : 0;
        WriteParam(base, rep.cuttingTable ? kCuttingTableLensParameter : kRotaryLensParameter);
        WaitForReply();
        CommandWith(kCmdTableFocusValue, base);
        WaitForReply();
        return true;
    }
    const uint32_t parameter = LensFocusParameter(LensCodeForType(state_.settings.lensType));
    if (parameter == 0) return false;  // no lens this engraver can calibrate
    const uint32_t z = static_cast<uint32_t>(GetAxisPosition(2));
    WriteParam(z, parameter);
    WaitForReply();
    CommandWith(kCmdLensFocusValue, z);
    WaitForReply();
    return true;
}

bool MachineSession::AutoFocusCalibration() {
    const uint32_t parameter = LensAutoFocusParameter(LensCodeForType(state_.settings.lensType));
    if (parameter == 0) return false;
    // The reference is the Z count marked with the first auto-focus mark.
    const int32_t reference = state_.connect.afzCount1;
    const int64_t offset = int64_t(GetAxisPosition(2)) - reference;
    if (offset >= kLowestAutoFocusOffset && offset <= kHighestAutoFocusOffset)
        state_.report.autoFocusOffset = static_cast<int32_t>(offset);
    WriteParam(static_cast<uint32_t>(reference), kAutoFocusReferenceParameter);
    WaitForReply();
    WriteParam(static_cast<uint32_t>(state_.report.autoFocusOffset), parameter);
    WaitForReply();
    return true;
}

bool MachineSession::RequestLensParameter() {
    const uint32_t parameter = LensAutoFocusParameter(LensCodeForType(state_.settings.lensType));
    if (parameter == 0) return false;
    ReadParam(kReadingAutoFocusOffset, parameter);
    return true;
}

}  // namespace klv
