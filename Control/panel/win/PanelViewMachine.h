#pragma once
// The main view page's view of the control panel (ViewMachine) over the
// control panel's machine (its copy of the machine's state and the command
// events) and its window (messages sent with the program's voucher). The
// sheet's page factory makes one for the view page.
#include <windows.h>

#include "Control/panel/view/win/ViewMachine.h"
#include "Control/panel/win/MachineControl.h"

namespace klv {

class PanelViewMachine final : public ViewMachine {
public:
    // `errorBox`: the control panel's flag, non-zero while its threaded
    // error box is shown; none reads as never shown.
    PanelViewMachine(MachineControl& machine, HWND panelWindow, const volatile LONG* errorBox)
        : machine_(machine)
        , panel_(panelWindow)
        , errorBox_(errorBox) {}

    ViewMachineFacts Facts() const override;
    bool SignalCommand(int index) override { return machine_.SignalCommand(index); }
    LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    MachineControl& machine_;
    HWND panel_;
    const volatile LONG* errorBox_;
};

}  // namespace klv
