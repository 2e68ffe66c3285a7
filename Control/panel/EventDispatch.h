#pragma once
// What ControlPanel::Run does with a woken notification event's index (also
// reached through WM_APP+14).
#include <cstdint>

namespace klv {

enum class PanelAction {
    kWake,           // the machine thread's general wake-up
    kFlashReceive,   // the status strip's receive light
    kFlashTransmit,  // the transmit light
    kDeviceStatus,   // the device's status changed
    kNoResponse,     // "No response from Engraver."
    kKeyStep,        // a front-panel step key
    kKeyMove,        // a front-panel move key
    kKeyHaltX,
    kKeyHaltY,
    kKeyHalt,
    kStartKey,  // the front panel's (or the view's) start
    kPauseKey,  // pause or resume
    kPowerKey,
    kPrintParamsChanged,
    kModelChanged,
    kJobComplete,
    kAutofocusTooTall,
    kAutofocusTooShort,
    kAutomationInput,
    kNothing,       // next and previous file keys
    kUnknownEvent,  // traced only
    kWaitFailed,    // traced only
};

// Directions of the jog keys, in the order of the step and move events.
enum class JogDirection {
    kNone,
    kLeft,
    kRight,
    kNorth,
    kSouth,
    kZUp,
    kZDown,
    kNorthLeft,
    kNorthRight,
    kSouthLeft,
    kSouthRight,
};

struct EventAction {
    PanelAction action;
    JogDirection direction;  // kKeyStep and kKeyMove only
};

// -1 is the failed wait; 0..36 the events; anything else is unknown.
EventAction ActionForEvent(int32_t index);

}  // namespace klv
