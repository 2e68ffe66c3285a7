#pragma once
// Binds the automation port to the machine session's command pipe and the
// input notification.
#include "Control/autoport/AutoPortIo.h"
#include "Control/link/win/CommandPipe.h"

namespace klv {

class AutoPortSessionLink final : public AutoPortLink {
public:
    explicit AutoPortSessionLink(CommandPipe& commands) : commands_(commands) {}
    void SignalInputFired() override;
    bool SendCommand(uint8_t opcode) override;

private:
    CommandPipe& commands_;
};

}  // namespace klv
