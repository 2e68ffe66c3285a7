/*
 * Maps an event index to a panel action without performing it. The two ranges are tried first:
 * step and move events take their direction from a table by offset. Every other index goes through
 * the switch and comes back with direction kNone. An index with no entry yields kUnknownEvent, so
 * any integer is accepted.
 */
#include "Control/panel/EventDispatch.h"

namespace klv {
namespace {

// Events 5..10 step, 11..20 move, in these directions.
constexpr int32_t kFirstStepEvent = 5;
constexpr int32_t kFirstMoveEvent = 11;
// Position carries the meaning: entry i belongs to event 5 + i, so reordering or inserting an
// entry changes which key moves which way.
constexpr JogDirection kStepDirections[] = {JogDirection::kLeft,  JogDirection::kRight, JogDirection::kNorth,
                                            JogDirection::kSouth, JogDirection::kZUp,   JogDirection::kZDown};
constexpr JogDirection kMoveDirections[] = {
    JogDirection::kLeft,      JogDirection::kRight,     JogDirection::kNorth,     JogDirection::kSouth,
    JogDirection::kZUp,       JogDirection::kZDown,     JogDirection::kNorthLeft, JogDirection::kNorthRight,
    JogDirection::kSouthLeft, JogDirection::kSouthRight};
// Counted from the table, so the range test cannot index past its end. A seventh step entry would
// claim event 11, the first move.
constexpr int32_t kStepEvents = sizeof kStepDirections / sizeof kStepDirections[0];
constexpr int32_t kMoveEvents = sizeof kMoveDirections / sizeof kMoveDirections[0];

}  // namespace

EventAction ActionForEvent(int32_t index) {
    if (index >= kFirstStepEvent && index < kFirstStepEvent + kStepEvents)
        return {PanelAction::kKeyStep, kStepDirections[index - kFirstStepEvent]};
    // Event 18 is offset 7, kNorthRight; event 20 is offset 9, the last entry.
    if (index >= kFirstMoveEvent && index < kFirstMoveEvent + kMoveEvents)
        return {PanelAction::kKeyMove, kMoveDirections[index - kFirstMoveEvent]};
    PanelAction action = PanelAction::kUnknownEvent;
    switch (index) {
    case -1: action = PanelAction::kWaitFailed; break;
    case 0: action = PanelAction::kWake; break;
    case 1: action = PanelAction::kFlashReceive; break;
    case 2: action = PanelAction::kFlashTransmit; break;
    case 3: action = PanelAction::kDeviceStatus; break;
    case 4: action = PanelAction::kNoResponse; break;
    case 21: action = PanelAction::kKeyHaltX; break;
    case 22: action = PanelAction::kKeyHaltY; break;
    case 23: action = PanelAction::kKeyHalt; break;
    case 24: action = PanelAction::kStartKey; break;
    case 25: action = PanelAction::kPauseKey; break;
    // Recognised but without effect, unlike 26 and 30, which come out as unknown.
    case 27:
    case 28: action = PanelAction::kNothing; break;
    case 29: action = PanelAction::kPowerKey; break;
    case 31: action = PanelAction::kPrintParamsChanged; break;
    case 32: action = PanelAction::kModelChanged; break;
    case 33: action = PanelAction::kJobComplete; break;
    case 34: action = PanelAction::kAutofocusTooTall; break;
    case 35: action = PanelAction::kAutofocusTooShort; break;
    case 36: action = PanelAction::kAutomationInput; break;
    default: break;  // 26, 30 and anything else
    }
    return {action, JogDirection::kNone};
}

}  // namespace klv
