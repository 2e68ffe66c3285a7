/*
 * Turns one snapshot of the machine into the facts the view page shows, and passes the page's
 * messages to the panel window with a voucher. All machine values come from the same snapshot, so
 * they belong together.
 */
#include "Control/panel/win/PanelViewMachine.h"

#include "Control/panel/win/PanelMessageVouchers.h"

namespace klv {

ViewMachineFacts PanelViewMachine::Facts() const {
    const MachineSnapshot now = machine_.Snapshot();
    ViewMachineFacts facts;
    // The machine buttons act only when the engraver can take them.
    facts.connected = now.machineThreadRunning && now.machineReady;
    facts.machineThreadRunning = now.machineThreadRunning;
    facts.machineState = now.machineState;
    facts.modelCode = now.modelCode;
    facts.errorBox = messages_ != nullptr && messages_->ErrorBoxShown();
    facts.head = {now.position.x, now.position.y, now.position.z, now.position.r};
    facts.fieldWidth = now.limits.fieldXMils;
    facts.fieldHeight = now.limits.fieldYMils;
    facts.zTravel = now.limits.zTravelMils;
    facts.tableKind = now.tableKind;
    // Holds the fixture's Y position only while tableKind is 1, so readers must check the kind
    // first.
    facts.rotaryAxisY = now.tableValue;
    return facts;
}

LRESULT PanelViewMachine::SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendPanelMessage(panel_, message, wParam, lParam);
}

}  // namespace klv
