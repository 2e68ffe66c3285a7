#pragma once
// What the control panel hands its property sheet, and the sheet hands on to
// its pages: the control panel's state that the pages show and act on. The
// control panel keeps the values up to date on its own thread; the pages'
// threads (the progress refresh) read the atomics only.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace klv {

class EventSounds;
class JobQueue;
class JogControl;
class JogGate;
class PageThreads;
class PJP;
class ViewMachine;

// The control panel's copies of the machine's state, readable from any thread.
struct PanelState {
    std::atomic<bool> machineThreadRunning{false};
    std::atomic<bool> connected{false};  // a machine session exists and its thread runs
    std::atomic<int32_t> machineState{0};
    std::atomic<int32_t> modelCode{0};
    // Set while the control panel's threaded error box is shown.
    std::atomic<bool> errorBox{false};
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
    // The running job's display reader (the slot of its processor, null
    // while none) and the power table the preview shades it with: the view
    // page's preview draws the part already sent with them. Both outlive the sheet.
    PJP* const* displayProcessor = nullptr;
    const uint32_t* displayPowerTable = nullptr;
    // The machine position, limits, the settings and the automation port
    // join here as the pages that use them are built.
};

}  // namespace klv
