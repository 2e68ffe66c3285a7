#pragma once
// Which status text the control panel shows: by the machine state, with the
// engraver's alarms and faults first where the state is a resting one.
#include <cstdint>

#include "Control/session/DisplayStatus.h"

namespace klv {

// A key press the panel refused, shown as the status text for as long as
// the machine stays in the state it was refused in and the queue in the mode
// it was refused in: an operator who looks up a moment later still reads why
// nothing happened.
struct ShownRefusal {
    uint32_t textId = 0;  // 0: none
    int32_t machineState = 0;
    int32_t queueMode = 0;
};

struct StatusInputs {
    bool machineThreadRunning = false;
    bool slowDeviceOpen = false;  // a session holds an open device that is not high speed
    int32_t machineState = 0;     // the machine session's state code
    int32_t queueMode = 0;        // the job queue's mode
    bool dualLaserModel = false;  // the model has a top and a bottom laser position
    DisplayStatus status = {};
    ShownRefusal refusal;
};

// Whether a shown refusal still stands.
bool RefusalStands(const StatusInputs& in);

// The first alarm or fault text that applies, 0 when none does.
uint32_t FaultTextId(const DisplayStatus& status, bool dualLaserModel);

// The status text's string id.
uint32_t StatusTextId(const StatusInputs& in);

}  // namespace klv
