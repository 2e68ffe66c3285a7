/*
 * Picks the string id of the panel's status line from one StatusInputs snapshot. StatusTextId asks
 * first whether the machine thread runs, then whether a refused key press still stands, and only
 * then looks at the machine state. Resting states pass through RestingText, where FaultTextId may
 * replace the plain text; busy states such as homing or engraving return their own text even while
 * an alarm flag is set. Nothing is stored between calls.
 */
#include "Control/panel/StatusText.h"

#include "Control/panel/PanelStrings.h"

namespace klv {
namespace {

// Machine states (the machine session's codes).
enum : int32_t {
    kIdle = 0,
    kInterrupted = 1,
    kInitialising = 2,
    kHoming = 3,
    kManualMotion = 4,
    kEngraving = 5,
    kOther6 = 6,
    kAlignment = 7,
    kOther8 = 8,
    kEstimating = 9,
    kProcessing = 10,
    kReady = 11,
};

// Queue modes in which an interrupted job counts as paused: running, paused, shown.
bool QueueHoldsJob(int32_t mode) { return mode >= 1 && mode <= 3; }

// A fault outranks the resting text: an interrupted job with the left door flag set shows
// kStrLeftDoor, not kStrPaused.
uint32_t RestingText(const StatusInputs& in, uint32_t otherwise) {
    const uint32_t fault = FaultTextId(in.status, in.dualLaserModel);
    return fault != 0 ? fault : otherwise;
}

}  // namespace

uint32_t FaultTextId(const DisplayStatus& s, bool dualLaserModel) {
    struct Rule {
        bool applies;
        uint32_t id;
    };
    // A laser's fault flag counts only together with its presence flag, so a laser not reported as
    // present raises no text.
    const bool topLaserFault = (s.faultFlags & kFaultLaser1) != 0 && (s.presenceFlags & kPresenceLaser1) != 0;
    const bool bottomLaserFault =
        (s.faultFlags & kFaultLaser2) != 0 && (s.presenceFlags & kPresenceLaser2) != 0;
    // Row order is the priority, as the first row that applies wins: with low battery and left
    // door both flagged, the battery text shows.
    const Rule rules[] = {
        {(s.alarmFlags & kAlarmOverTemperature) != 0, kStrOverTemperature},
        {(s.alarmFlags & kAlarmLowBattery) != 0, kStrLowBattery},
        {(s.faultFlags & kFaultLeftDoor) != 0, kStrLeftDoor},
        {(s.faultFlags & kFaultRightDoor) != 0, kStrRightDoor},
        {(s.alarmFlags & kAlarmFrontDoor) != 0, kStrFrontDoor},
        {(s.alarmFlags & kAlarmTopDoor) != 0, kStrTopDoor},
        {(s.alarmFlags & kAlarmRearDoor) != 0, kStrRearDoor},
        {topLaserFault, dualLaserModel ? static_cast<uint32_t>(kStrTopLaserFailed) : kStrLaserFault},
        {bottomLaserFault, kStrBottomLaserFailed},
    };
    for (const Rule& rule : rules)
        if (rule.applies) return rule.id;
    return 0;
}

bool RefusalStands(const StatusInputs& in) {
    // Nothing is cleared here, so a refusal stands again if mode and state both return to its
    // stored values.
    return in.refusal.textId != 0 && in.machineThreadRunning && in.queueMode == in.refusal.queueMode &&
           in.machineState == in.refusal.machineState;
}

uint32_t StatusTextId(const StatusInputs& in) {
    if (!in.machineThreadRunning) return in.slowDeviceOpen ? kStrRequiresHighSpeed : kStrDisconnected;
    if (RefusalStands(in)) return in.refusal.textId;
    switch (in.machineState) {
    case kInterrupted: return RestingText(in, QueueHoldsJob(in.queueMode) ? kStrPaused : kStrJobAborted);
    case kInitialising: return kStrInitializing;
    case kHoming: return kStrHoming;
    case kManualMotion: return kStrManualMotion;
    case kEngraving: return kStrEngravingFile;
    case kAlignment: return kStrAlignment;
    case kEstimating: return kStrEstimating;
    case kProcessing: return kStrProcessingFile;
    case kIdle:
    case kReady:
    case kOther6:
    case kOther8:
    default: return RestingText(in, kStrIdle);
    }
}

}  // namespace klv
