/*
 * Forwards the port's fired inputs to the notification event and its opcodes to the command pipe.
 */
#include "Control/autoport/win/AutoPortSessionLink.h"

namespace klv {

void AutoPortSessionLink::SignalInputFired() { NotificationEvents::Signal(kNoteAutoPortInput); }

bool AutoPortSessionLink::SendCommand(uint8_t opcode) {
    return commands_.Send(opcode, 0, 0, 0, nullptr, 0, true);
}

}  // namespace klv
