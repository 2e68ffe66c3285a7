#pragma once
// What the control panel hands its property sheet, and the sheet hands on to
// its pages: the control panel's state that the pages show and act on. The
// control panel keeps the values up to date on its own thread; the pages'
// threads (the progress refresh) read the atomics only.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "Control/session/DisplayStatus.h"

namespace klv {

class AutomationPort;
class EventSounds;
class JobQueue;
class JogControl;
class JogGate;
class PageThreads;
class PJP;
class ServiceCodeStore;
class ViewMachine;

// The control panel's copies of the machine's state, readable from any thread.
struct PanelState {
    std::atomic<bool> machineThreadRunning{false};
    std::atomic<bool> connected{false};  // a machine session exists and its thread runs
    std::atomic<int32_t> machineState{0};
    std::atomic<int32_t> modelCode{0};
    // Set while the control panel's threaded error box is shown.
    std::atomic<bool> errorBox{false};

    // What the system and diagnostics pages show and change. The pages
    // write the engraver's values (tuning, lens type, model code) and then
    // announce them with WM_APP+9 to the control panel's window.
    std::atomic<bool> ready{false};        // the pages' keys that need the engraver may act
    std::atomic<int32_t> tableKind{-1};    // -1 none, 0 engraving table, 1 rotary, 2 cutting table
    std::atomic<int32_t> lensType{0};      // 0 none, 1..6
    std::atomic<int32_t> machineTweak{0};  // the mechanical tuning, -30..30
    std::atomic<int32_t> positionX{0}, positionY{0}, positionZ{0};  // mils
    std::atomic<int32_t> fieldWidthMils{0};                         // the working area's width
    std::atomic<int32_t> fieldHeightMils{0};                        // and its height
    std::atomic<int32_t> focusX{0}, focusY{0};                      // the manual focus position pair, mils
    // The two-beam deflection (steps): the deflection dialog writes it and then
    // asks for its push (WM_APP+9 code 9), which reads it on receipt.
    std::atomic<int32_t> twinbeamDeflection{0};
    std::atomic<uint32_t> serialNumber{0};
    std::atomic<int32_t> usbSpeed{-1};
    std::atomic<uint8_t> miscFlags{0};    // the status's miscFlags, for the automation port's threads
    std::atomic<uint8_t> sensorFlags{0};  // the status's kSensor* bits, for the focus dialogs' threads  // -1
                                          // no engraver device open, 0 full speed, 1 high speed
    // The engraver's status as last exchanged; read and written on the
    // user-interface thread only.
    DisplayStatus status{};
};

struct SheetContext {
    JobQueue* queue = nullptr;
    PanelState* state = nullptr;
    EventSounds* sounds = nullptr;
    HWND panelWindow = nullptr;  // the control panel's hidden window, where pages send its messages
    int32_t retailMode = 0;      // "RetailMode": bit 0 leaves the system page out
    // The sheet's registry of page threads (set by the sheet before the pages are built).
    PageThreads* pageThreads = nullptr;
    // The control panel's message pump, run while teardown waits for page
    // threads (none: the sheet pumps the thread's messages itself).
    std::function<void()> pump;
    // The control panel's one jog control, which the view page's jog buttons
    // press, and the view page's view of the machine; both outlive the sheet.
    JogControl* jog = nullptr;
    ViewMachine* viewMachine = nullptr;
    // Tells the control panel which view page gates its arrow keys: the page
    // once it is made, none before teardown deletes it.
    std::function<void(const JogGate*)> setJogGate;
    // The sheet's tab font, the view page's header font (set by the sheet).
    HFONT sheetFont = nullptr;
    // The service access code that guards the system page's service keys
    // (none: no code is set, the service keys say so).
    const ServiceCodeStore* serviceCode = nullptr;
    // The running job's display reader (the slot of its processor, null
    // while none) and the power table the preview shades it with: the view
    // page's preview draws the part already sent with them. Both outlive the sheet.
    PJP* const* displayProcessor = nullptr;
    const uint32_t* displayPowerTable = nullptr;
    // The control panel's automation port, which the system pages of the
    // families that have one edit (none: no section to show).
    AutomationPort* autoPort = nullptr;
};

}  // namespace klv
