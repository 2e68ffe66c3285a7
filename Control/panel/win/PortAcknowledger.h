#pragma once
// Tells the port monitor that the control panel took a port's job: the
// "Acknowledge" command with the port number through the port's
// configuration channel (",XcvPort ZRV-<n>", opened for administration).
#include <windows.h>

namespace klv {

class PortAcknowledger {
public:
    // The monitor's answer is not looked at; a channel that cannot be opened
    // is skipped.
    virtual void Acknowledge(unsigned port) = 0;

protected:
    ~PortAcknowledger() = default;
};

// Through the spooler.
PortAcknowledger& SpoolerPortAcknowledger();

}  // namespace klv
