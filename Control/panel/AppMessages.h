#pragma once
// The control panel window's own messages WM_APP+1 .. WM_APP+25 and the
// checks every one of them passes before it is handled: the values a message
// carries must be ones its sending dialog could send, and the messages that
// fire the laser, start a job or move the head are taken only from this
// program's own windows (win/PanelMessageVouchers.h says how a sender proves
// that).
#include <cstdint>

namespace klv {

constexpr uint32_t kWmApp = 0x8000;

enum AppMessage : uint32_t {
    kMsgJobArrived = kWmApp + 1,            // port / tag
    kMsgTrayNotify = kWmApp + 2,            // 0 / mouse message
    kMsgHomeXY = kWmApp + 3,                // the view's home button
    kMsgHomeZ = kWmApp + 4,                 // the view's Z home button: asks first
    kMsgPowerButton = kWmApp + 5,           // family 2's power control
    kMsgUnused = kWmApp + 6,                // nobody sends it
    kMsgStatusText = kWmApp + 7,            // status string id or 0
    kMsgRunningPens = kWmApp + 8,           // the running job's pens changed
    kMsgPush = kWmApp + 9,                  // pending-push code
    kMsgGotoXY = kWmApp + 10,               // X / Y in mils
    kMsgGotoZ = kWmApp + 11,                // 0 / Z in mils
    kMsgFireLaser = kWmApp + 12,            // power, frequency / time, laser
    kMsgPointer = kWmApp + 13,              // non-zero on
    kMsgRunEvent = kWmApp + 14,             // notification event index
    kMsgStartEstimate = kWmApp + 15,        // the estimate view mode
    kMsgExhaustAirflow = kWmApp + 16,       // "ExhaustAirflow" changed
    kMsgAutomationFunctions = kWmApp + 17,  // the automation settings changed
    kMsgTravelExhaust = kWmApp + 18,        // "TravelExhaust" changed
    kMsgDisableGoHome = kWmApp + 19,        // "DisableGoHome" changed
    kMsgDisableZHoming = kWmApp + 20,       // "DisableZHoming" changed
    kMsgReadPosition = kWmApp + 21,         // copy the head position
    kMsgReadFocus = kWmApp + 22,            // read the focus parameters
    kMsgReducedPerformance = kWmApp + 23,   // "ReducedPerformance" changed
    kMsgAlwaysHomeXy = kWmApp + 24,         // "AlwaysHomeXy" changed
    kMsgAutofocus = kWmApp + 25,            // the automation port's autofocus action
};
constexpr uint32_t kFirstAppMessage = kMsgJobArrived;
constexpr uint32_t kLastAppMessage = kMsgAutofocus;

// What the alignment dialog can send with WM_APP+12.
constexpr uint32_t kFirePowerMin = 9;       // tenths of a percent
constexpr uint32_t kFirePowerMax = 1000;    // tenths of a percent
constexpr uint32_t kFireTimeMinMs = 100;    // 0.1 s, the dialog's smallest step
constexpr uint32_t kFireTimeMaxMs = 25000;  // 25.0 s
constexpr uint32_t kFireFrequenciesKHz[] = {2, 5, 10};
constexpr uint32_t kFireLaserMax = 2;  // 0 both, 1 top, 2 bottom

// The English block of string ids that WM_APP+7 may name (0: redraw).
constexpr uint32_t kFirstStatusStringId = 2000;
constexpr uint32_t kEndStatusStringId = 4000;

// The notification events WM_APP+14 may name: 0 .. 36.
constexpr uint32_t kRunEventCount = 37;

// The fire request of WM_APP+12, split.
struct FireRequest {
    uint16_t timeMs;        // lParam low word
    uint16_t frequencyKHz;  // wParam high word
    uint16_t powerTenths;   // wParam low word
    uint16_t laser;         // lParam high word
};
FireRequest SplitFireRequest(uint64_t wParam, uint64_t lParam);

// The machine's extents that the go-to targets must keep within; 0 while
// the machine has not reported them.
struct MachineLimits {
    int32_t fieldXMils = 0;
    int32_t fieldYMils = 0;
    int32_t zTravelMils = 0;  // a Z target lies within -zTravel .. zTravel
    int32_t rotaryMils = 0;   // the rotary axis' reference length, carried for the pages
};

enum class MessageVerdict {
    kHandle,         // handle it
    kNotAppMessage,  // not one of WM_APP+1 .. WM_APP+25, or WM_APP+6: the default procedure's
    kForeignSender,  // fires, starts or moves, and did not come from this program's windows
    kBadValue,       // carries a value its sender could not have sent
};

// Fires the laser, starts a job or moves the head: only this program's own
// windows may send it.
bool NeedsOwnSender(uint32_t message);

// The check before a message is handled. wParam and lParam are the message's
// as received (64-bit in 64-bit builds; every value fits 32 bits).
MessageVerdict CheckAppMessage(uint32_t message, uint64_t wParam, uint64_t lParam, bool ownSender);

// The checks of the go-to targets against the machine's extents, made once
// the machine's limits have been read in the hand-shake.
bool GotoXYInRange(uint64_t x, uint64_t y, const MachineLimits& limits);
bool GotoZInRange(uint64_t z, const MachineLimits& limits);

}  // namespace klv
