#pragma once
// What the main view page reads of the control panel and how it reaches it:
// the machine's state as the control panel last saw it, the machine
// thread's command events and the control panel's window. The sheet's page
// factory hands one to the page; tests fit a stand-in.
#include <windows.h>

#include <cstdint>

#include "Control/panel/view/BasicReadouts.h"

namespace klv {

struct ViewMachineFacts {
    bool connected = false;
    bool machineThreadRunning = false;
    int32_t machineState = 0;
    int32_t modelCode = 0;
    bool errorBox = false;                    // the control panel's threaded error box is shown
    ViewHeadPosition head;                    // mils
    int32_t fieldWidth = 0, fieldHeight = 0;  // the engraving field, steps
    int32_t zTravel = 0;                      // a Z target lies within -zTravel .. zTravel, mils
    // -1 none detected, 1 rotary fixture, 2 cutting table, others the engraving table.
    int32_t tableKind = -1;
    int32_t rotaryAxisY = 0;  // the rotary fixture's Y position, mils
};

class ViewMachine {
public:
    virtual ViewMachineFacts Facts() const = 0;
    // One of the machine thread's command events; false when none listens.
    virtual bool SignalCommand(int index) = 0;
    // An application message sent to the control panel's window (with the
    // voucher its window procedure asks of the program's own senders).
    virtual LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~ViewMachine() = default;
};

}  // namespace klv
