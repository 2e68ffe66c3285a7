/*
 * Holds the commands the engraver knows and judges a decoded command by its row. The caller looks
 * up the row by opcode and passes it on, null included; CommandRefusal then returns the first
 * reason that applies. The power state is not tested here: needsPower is left for the caller to
 * apply.
 */
#include "simulator/EngraverCommandTable.h"

namespace klv {

namespace {

// Parameter numbers the table's rules single out.
constexpr uint32_t kSerialNumberParameter = 180;

// Length bits combine: 146 takes length 0 or 1, while 136 with no bits takes only the data form.
// Opcodes must not repeat, since the lookup stops at the first match.
const EngraverCommand kCommands[] = {
    {22, kLength0, false, "read a device parameter"},
    {32, kLength0, false, "read the info bytes"},
    {33, kLength2, false, "read the serial number"},
    {34, kLength0, false, "read the lens reference"},
    {129, kLength1, true, "start the queued moves"},
    {133, kLength0, false, "job mode on"},
    {134, kLength0, false, "idle"},
    {136, 0, false, "front-panel record"},
    {137, kLength1, true, "pen command byte"},
    {141, kLength0, true, "red-dot pointer on"},
    {142, kLength0, false, "red-dot pointer off"},
    {146, kLength0 | kLength1, true, "home X/Y or one homing stage"},
    {147, kLength0, true, "home Z"},
    {151, kLength2 | kLength4, false, "write a device parameter"},
    {152, kLength0, true, "air assist on"},
    {153, kLength0, false, "air assist off"},
    {155, kLength0, false, "manual moves over"},
    {156, kLength0, false, "output 1 active"},
    {157, kLength0, false, "output 1 inactive"},
    {158, kLength0, false, "output 2 active"},
    {159, kLength0, false, "output 2 inactive"},
    {160, kLength1, false, "set the model code"},
    {161, kLength1, false, "set the lens type"},
    {166, kLength4, false, "metric units"},
    {169, kLength0, false, "stop airflow monitoring"},
    {170, kLength4, true, "start airflow monitoring"},
    {171, kLength0, false, "after a job run"},
    {172, kLength1, true, "limit or free the Z axis"},
    {173, kLength1, false, "dual head"},
    {174, kLength4, true, "Z focus position"},
    {175, kLength4, false, "front-panel language"},
    {194, kLength0, false, "halt"},
    {202, kLength1, true, "before positioning moves"},
    {203, kLength0, false, "activate"},
    {204, kLength0, false, "deactivate"},
    {212, kLength0, false, "stop the move stream"},
    {214, kLength0, false, "end the move stream"},
    {215, kLength1, true, "stream mode"},
    {216, kLength0, false, "job ended in state 8"},
    {219, kLength0, false, "reset the EEPROM"},
    {221, kLength0, true, "AFZ1"},
    {222, kLength0, true, "AFZ2"},
    {223, kLength0, false, "progress counter 1"},
    {224, kLength0, false, "progress counter 2"},
    {226, kLength4, false, "lens focus value"},
    {227, kLength4, false, "table focus value"},
    {228, kLength0, true, "stream mode 1"},
};

}  // namespace

const EngraverCommand* FindEngraverCommand(uint8_t opcode) {
    for (const EngraverCommand& row : kCommands)
        if (row.opcode == opcode) return &row;
    return nullptr;
}

const char* CommandRefusal(const DecodedCommand& command, const EngraverCommand* row) {
    // Must stay first, because the later tests read the row.
    if (row == nullptr) return "unknown opcode";
    const bool dataForm = command.dataBytes != 0;
    if (row->lengths == 0) return dataForm ? nullptr : "a data record was expected";
    if (dataForm) return "no data record is taken";
    // The bound keeps the shift within the eight bits of lengths. For 151 the bits are 4 | 16 =
    // 20: length 2 tests bit value 4 and passes, length 1 tests 2 and is refused.
    if (command.length > 7 || (row->lengths & (1u << command.length)) == 0) return "wrong length byte";
    // Both sides must agree: parameter 180 needs length 2, and any other parameter needs 4, the
    // one other length this row takes.
    if (command.opcode == 151 && (command.length == 2) != (command.param2 == kSerialNumberParameter))
        return "wrong length byte for this parameter";
    return nullptr;
}

}  // namespace klv
