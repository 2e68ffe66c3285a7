// The machine session's side of the front panel: the panel's key messages
// become notification events, its requests are answered with records
// (command 136), and pen values set on the panel go into the running job and
// its record. FrontPanelLink builds what is sent.
#include <cstring>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/ByteOrder.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

namespace {

// The portable link names the key events by their numbers in the set.
static_assert(kNoteKeyStepLeft == 5 && kNoteKeyHalt == 23,
              "the panel's key events are numbered as in the set");

constexpr uint8_t kStartKey = '6';  // the panel's start key
constexpr uint8_t kPauseKey = '0';  // the panel's pause key
constexpr uint8_t kNoMessage = 0;
constexpr int32_t kPanelLastPen = 7;

bool IdleOrStopped(int32_t state) { return state == kStateIdle || state == kStateStopped; }

int32_t PenOrZero(int32_t pen) { return pen >= 0 && pen <= kPanelLastPen ? pen : 0; }

}  // namespace

bool MachineSession::HandleDeviceMessage() {
    PanelFlags& flags = state_.panel;
    // A message is served once: the record's own reply wait handles further
    // reports, which must not start another.
    if (flags.inDeviceMessage) return false;
    flags.inDeviceMessage = true;
    bool served = false;
    uint8_t* message = statusReader_.status.message;
    {
        // The panel sender of a running job holds the lock: the engraver
        // reports a message once, so it is kept for the next report.
        TryScopedLock hold(lock_);
        if (hold.Held()) {
            if (flags.keptMessage[0] != kNoMessage) {
                // The kept one first; this report's own, if any, waits for the next.
                uint8_t own[sizeof flags.keptMessage];
                std::memcpy(own, message, sizeof own);
                std::memcpy(message, flags.keptMessage, sizeof own);
                std::memcpy(flags.keptMessage, own, sizeof own);
            }
            ServeDeviceMessage();
            served = true;
        } else if (message[0] != kNoMessage && flags.keptMessage[0] == kNoMessage) {
            std::memcpy(flags.keptMessage, message, sizeof flags.keptMessage);
        }
    }
    flags.inDeviceMessage = false;
    return served;
}

void MachineSession::ServeDeviceMessage() {
    uint8_t* message = statusReader_.status.message;
    const uint8_t code = message[0];
    const uint16_t value = GetLe16(message + 1);
    const int32_t state = machineState_;
    MotionRequests& requests = state_.requests;

    PanelFlags& flags = state_.panel;
    if (code == kNoMessage) {
        // The panel's requests end with its message; those of the user
        // interface (the same flags) stay until the main loop serves them.
        if (flags.raisedPark) requests.parkRequest = false;
        if (flags.raisedFocusGoto) requests.focusGotoRequest = false;
        if (flags.raisedAutoFocus) requests.autoFocusRequest = false;
        flags.raisedPark = flags.raisedFocusGoto = flags.raisedAutoFocus = false;
        return;
    }
    PanelKeyAction key;
    if (panelKeys_.OnMessage(code, value, state, state_.report.motionIdle, key)) {
        if (key.setCoarseZ) requests.zCoarseStep = key.coarseZ;
        if (key.event >= 0) NotificationEvents::Signal(key.event);
        return;
    }

    const char request = static_cast<char>(code);
    const char letter = panel_.Letter();
    if (request == 'J' && (letter == 'B' || letter == 'D') && IdleOrStopped(state))
        requests.parkRequest = flags.raisedPark = true;
    if (request == 'N' && IdleOrStopped(state)) requests.focusGotoRequest = flags.raisedFocusGoto = true;
    if (request == 'O' && IdleOrStopped(state)) requests.autoFocusRequest = flags.raisedAutoFocus = true;
    if (request == 'M' && letter == 'E' && state == kStateAutofocus) requests.autoFocusRequestPanel = true;

    uint8_t record[kPanelRecordCapacity] = {};
    bool changed = false;
    const size_t bytes = panel_.HandleRequest(request, value, record, changed, state);
    if (code == kStartKey) NotificationEvents::Signal(kNoteKeyStart);
    if (code == kPauseKey) {
        state_.watch.runTick = Now();
        NotificationEvents::Signal(kNoteKeyPause);
        Sleep(0);
    }
    if (bytes > 0 && code != kPauseKey) {
        if (commandPipe_.SendFrontPanelRecord(record, bytes, false) && IdleOrStopped(state)) WaitForReply();
    }
    if (request == 'U' || request == 'V' || request == 'W') ApplyPanelPenValue(request);
    if (request == 'Y' && !queue_.IsEmpty()) queue_.SaveInBackground(panel_.DisplayedPosition());
    if (changed) NotificationEvents::Signal(kNoteUpdatePrntParms);
    // Served: the same report is not taken for a new message.
    statusReader_.status.message[0] = kNoMessage;
}

void MachineSession::ApplyPanelPenValue(char request) {
    if (PJP* job = Job()) {
        // The pen the panel's record shows.
        const uint32_t pen = panel_.Record().penIndex;
        switch (request) {
        case 'U':
            job->SetPenPower(pen, panel_.Power());
            // The raster pulses take their power from the levels: the new
            // power burns from the next line on, not from the next pen change.
            job->BuildPowerLevels();
            break;
        case 'V': job->SetPenSpeed(pen, panel_.Speed()); break;
        default: job->SetPenRate(pen, panel_.Ppi()); break;
        }
    }
    panel_.ApplyPenChange();
    Sleep(0);
}

bool MachineSession::SendPanelRecord(bool useJobPen, bool quiet) {
    if (HasPowerButton(state_.identity.family)) return false;  // no front panel
    const ScopedLock hold(lock_);
    PJP* job = Job();
    if (useJobPen && job != nullptr) {
        panel_.SetPen(static_cast<uint8_t>(PenOrZero(job->Pen().currentPen)));
    } else if (state_.panel.panelReset) {
        panel_.SetLetter('D');
        state_.panel.panelReset = false;
    }
    uint8_t record[kPanelRecordCapacity] = {};
    const size_t bytes = panel_.BuildReply(record);
    if (bytes == 0) return false;
    if (!commandPipe_.SendFrontPanelRecord(record, bytes, quiet)) return false;
    const int32_t state = machineState_;
    if (!quiet && (IdleOrStopped(state) || state == kStateJobRun11)) WaitForReply();
    return true;
}

}  // namespace klv
