#pragma once
// The two sets of named events between the control panel's user-interface
// thread and its machine thread. Events are addressed by index; signalling
// opens the event by name, so any thread can signal without holding the set.
#include <windows.h>

namespace klv {

enum CommandEvent : int {
    kCmdEvQuit = 0,
    kCmdEvStart,
    kCmdEvStop,
    kCmdEvResume,
    kCmdEvHomeXY,
    kCmdEvHomeZ,
    kCmdEvStepNorth,
    kCmdEvStepSouth,
    kCmdEvStepLeft,
    kCmdEvStepRight,
    kCmdEvStepZUp,
    kCmdEvStepZDown,
    kCmdEvMoveNorth,
    kCmdEvMoveSouth,
    kCmdEvMoveLeft,
    kCmdEvMoveRight,
    kCmdEvMoveNorthRight,
    kCmdEvMoveNorthLeft,
    kCmdEvMoveSouthLeft,
    kCmdEvMoveSouthRight,
    kCmdEvMoveZUp,
    kCmdEvMoveZDown,
    kCmdEvHaltX,
    kCmdEvHaltY,
    kCmdEvHalt,
    kCmdEvGotoXY,
    kCmdEvGotoZ,
    kCmdEvAutofocus,
    kCmdEvDataExchange,
    kCmdEvSendQueuedMsg,
    kCmdEvUpdateLcdMenu,
    kCmdEvUpdatePrintJob,
    kCmdEvLensCal,
    kCmdEvAfCal,
    kCmdEvFireLaser,
    kCmdEvRotaryOffset,
    kCmdEvPowerButton,
    kCmdEvFocusMode,
    kCmdEvJobEstimate,
    kCmdEvAlignmentModeOn,
    kCmdEvAlignmentModeOff,
    kCmdEvLimitZAxis,
    kCmdEvFreeZAxis,
    kCmdEvAfz1,
    kCmdEvAfz2,
    kCmdEvTimer,
    kCmdEvResetAutoOutputs,
    kCmdEvXYMenu,
    kCmdEvZMenu,
    kCmdEvMainMenu,
    kCommandEventCount
};

enum NotificationEvent : int {
    kNoteWakeParent = 0,
    kNoteRx,
    kNoteTx,
    kNoteDevice,
    kNoteHwCommError,
    kNoteKeyStepLeft,
    kNoteKeyStepRight,
    kNoteKeyStepNorth,
    kNoteKeyStepSouth,
    kNoteKeyStepZUp,
    kNoteKeyStepZDown,
    kNoteKeyMoveLeft,
    kNoteKeyMoveRight,
    kNoteKeyMoveNorth,
    kNoteKeyMoveSouth,
    kNoteKeyMoveZUp,
    kNoteKeyMoveZDown,
    kNoteKeyMoveNorthLeft,
    kNoteKeyMoveNorthRight,
    kNoteKeyMoveSouthLeft,
    kNoteKeyMoveSouthRight,
    kNoteKeyHaltX,
    kNoteKeyHaltY,
    kNoteKeyHalt,
    kNoteKeyStart,
    kNoteKeyPause,
    kNoteKeyAutofocus,
    kNoteKeyNextFile,
    kNoteKeyPrevFile,
    kNoteKeyPower,
    kNoteKeyMenuChange,
    kNoteUpdatePrntParms,
    kNoteModelChanged,
    kNoteJobComplete,
    kNoteAutofocusTooTall,
    kNoteAutofocusTooShort,
    kNoteAutoPortInput,
    kNotificationEventCount
};

static_assert(kCommandEventCount == 50, "fifty command events");
static_assert(kNotificationEventCount == 37, "thirty-seven notification events");

// Name of an event by index; null for an index outside the set.
const wchar_t* CommandEventName(int index);
const wchar_t* NotificationEventName(int index);

class CommandEvents {
public:
    CommandEvents() = default;
    ~CommandEvents() { Close(); }
    CommandEvents(const CommandEvents&) = delete;
    CommandEvents& operator=(const CommandEvents&) = delete;

    // Creates all 50; a failed creation leaves a null handle and goes on.
    void Create();
    void Close();
    // Alertable wait on all 50; a reported event is reset before returning.
    DWORD Wait(DWORD timeoutMs);
    static BOOL Signal(int index);
    HANDLE Handle(int index) const { return handles_[index]; }

private:
    HANDLE handles_[kCommandEventCount] = {};
};

class NotificationEvents {
public:
    NotificationEvents() = default;
    ~NotificationEvents() { Close(); }
    NotificationEvents(const NotificationEvents&) = delete;
    NotificationEvents& operator=(const NotificationEvents&) = delete;

    // Stops at the first failure (the handles created so far stay).
    bool Create();
    void Close();
    // Index 0..36 of the event that woke the wait, 37 for queued input.
    DWORD Wait();
    static BOOL Signal(int index);

private:
    HANDLE handles_[kNotificationEventCount] = {};
};

BOOL SignalCommandEvent(int index);
BOOL SignalCommandEventByName(const wchar_t* name);

}  // namespace klv
