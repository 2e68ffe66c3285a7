#pragma once
// The main view page's view of the control panel (ViewMachine) over the
// control panel's machine (its copy of the machine's state and the command
// events) and its window (messages sent with the program's voucher). The
// sheet's page factory makes one for the view page.
#include <windows.h>

#include "Control/panel/view/win/ViewMachine.h"
#include "Control/panel/win/MachineControl.h"
#include "Control/panel/win/UserMessages.h"

namespace klv {

class PanelViewMachine final : public ViewMachine {
public:
    // `messages`: the control panel's boxes, which tell whether its threaded
    // error box is shown; none reads as never shown.
    PanelViewMachine(MachineControl& machine, HWND panelWindow, const UserMessages* messages)
        : machine_(machine)
        , panel_(panelWindow)
        , messages_(messages) {}

    ViewMachineFacts Facts() const override;
    bool SignalCommand(int index) override { return machine_.SignalCommand(index); }
    LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    MachineControl& machine_;
    HWND panel_;
    const UserMessages* messages_;
};

}  // namespace klv
