// The session's lines in "InitialInfo.Log": a header at every connection,
// the engraver's calibration values, and the serial number and autofocus
// offset whenever the engraver reports them.
#include "Control/session/MachineLogs.h"
#include "Control/session/win/MachineLogFiles.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

void MachineSession::WriteSessionHeader() {
    AppendToLog(infoLogPath_, SessionHeaderText(LocalLogTimeText()));
}

void MachineSession::LogConnectValues() {
    const EngraverSettings& settings = state_.settings;
    AppendToLog(infoLogPath_,
                ConnectValuesText(settings.lensType, state_.report.focalReference, state_.position.rawZ,
                                  settings.manualFocusX, settings.manualFocusY, settings.machineTweak));
}

void MachineSession::LogSerialNumber() {
    AppendToLog(infoLogPath_, SerialNumberText(state_.identity.serialNumber));
}

void MachineSession::LogAutoFocusOffset(int32_t value) {
    AppendToLog(infoLogPath_, AutoFocusOffsetText(value));
}

}  // namespace klv
