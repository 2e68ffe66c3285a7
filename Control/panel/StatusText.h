#pragma once
// Which status text the control panel shows: by the machine state, with the
// engraver's alarms and faults first where the state is a resting one.
#include <cstdint>

#include "Control/session/DisplayStatus.h"

namespace klv {

struct StatusInputs {
    bool machineThreadRunning = false;
    bool slowDeviceOpen = false;  // a session holds an open device that is not high speed
    int32_t machineState = 0;     // the machine session's state code
    int32_t queueMode = 0;        // the job queue's mode
    bool dualLaserModel = false;  // the model has a top and a bottom laser position
    DisplayStatus status = {};
};

// The first alarm or fault text that applies, 0 when none does.
uint32_t FaultTextId(const DisplayStatus& status, bool dualLaserModel);

// The status text's string id.
uint32_t StatusTextId(const StatusInputs& in);

}  // namespace klv
