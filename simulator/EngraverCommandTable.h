#pragma once
// The stand-in engraver's own command table: which length bytes each command
// may carry and whether a switched-off engraver still takes it. Written from
// the engraver's side, apart from the link's table, so that a command the
// link builds wrongly is refused rather than taken on trust.
#include <cstdint>

#include "Control/link/Packets.h"

namespace klv {

// Length bytes a command may carry in its parameter form, as bits: bit n set
// means length n is taken.
enum LengthBits : uint8_t {
    kLength0 = 1 << 0,
    kLength1 = 1 << 1,
    kLength2 = 1 << 2,
    kLength4 = 1 << 4,
};

struct EngraverCommand {
    uint8_t opcode;
    uint8_t lengths;      // LengthBits of the parameter form; 0: data form only
    bool needsPower;      // refused while an engraver with a power button is switched off
    const char* purpose;  // what the engraver does with it, for refusal reasons
};

// The table's row of an opcode; null for an opcode the engraver does not know.
const EngraverCommand* FindEngraverCommand(uint8_t opcode);

// Why the engraver refuses a command as it arrived, or null when it takes it:
// an unknown opcode, a length byte the command does not carry, a data form
// where none is taken (or its absence where one is), the serial number
// parameter written with anything but 2 bytes.
const char* CommandRefusal(const DecodedCommand& command, const EngraverCommand* row);

}  // namespace klv
